#pragma once
// Coarser copies of meshes that cover few pixels. On software GL every triangle costs time
// whether or not it is bigger than a pixel, and a piece that spans sixty pixels on screen
// looks the same with a quarter of its triangles. Copies are made by merging the vertices
// that fall into the same cell of a grid over the mesh, once per mesh version and level.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/Mesh.h"

namespace fp {

// The mesh with the vertices in each of `cells` x `cells` x `cells` grid cells (along its
// longest side; fewer along shorter ones) merged into one; triangles that lose a corner go.
std::shared_ptr<Mesh> clusterVertices(const Mesh& mesh, int cells);

class MeshLodCache {
public:
    // Grid cells along the longest side for each coarser level, finest first.
    static constexpr std::array<int, 3> kLevelCells{24, 12, 6};
    // A level may be used while each of its cells covers at most this many pixels.
    static constexpr float kPixelsPerCell = 4.0f;
    // A coarser copy is only worth drawing when it drops at least this share of triangles.
    static constexpr float kMinSaving = 0.3f;

    // The mesh to draw for `mesh` at `level` (see levelFor): the mesh itself, or a coarser copy
    // when that saves enough. Skinned meshes are always drawn whole.
    const std::shared_ptr<Mesh>& choose(const std::shared_ptr<Mesh>& mesh, int level, uint64_t frame);
    // Makes the copy of `mesh` at `level` that choose may give, ahead of its first drawing (as
    // if drawn at `frame`); the copy if it saves enough (for sending to the GPU too), else null.
    std::shared_ptr<Mesh> prepare(const std::shared_ptr<Mesh>& mesh, size_t level, uint64_t frame);
    void collect(uint64_t frame, uint64_t maxIdleFrames);
    size_t copies() const;

    // The coarsest level whose cells stay within kPixelsPerCell for a mesh `pixels` across on
    // the screen (-1: none, draw the mesh itself).
    static int levelFor(float pixels);

private:
    struct Entry {
        std::weak_ptr<Mesh> source;
        uint64_t version = 0;
        std::array<std::shared_ptr<Mesh>, kLevelCells.size()> levels;  // null: not made yet
        std::array<bool, kLevelCells.size()> made{};
        uint64_t lastUsed = 0;
    };
    Entry& entryFor(const std::shared_ptr<Mesh>& mesh, uint64_t frame);
    static void make(Entry& entry, const Mesh& mesh, size_t level);
    std::unordered_map<const Mesh*, Entry> m_entries;
};

}  // namespace fp
