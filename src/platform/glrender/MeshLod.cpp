/*
 * Builds coarser copies of meshes by merging vertices that share a grid cell, and keeps them per
 * mesh and level. A caller turns a size on screen into a level with levelFor, then choose returns
 * the coarsest worthwhile copy or the mesh itself. prepare does the same work early for one level,
 * through the same entries, so choose finds it done. collect has to be called now and then to drop
 * entries of dead or idle meshes.
 */
#include "platform/glrender/MeshLod.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace fp {

namespace {

// The cap is 2^20 - 1, so an index fits the 21 bits it gets in the cell key. Negative and
// non-finite values fall into cell 0.
uint64_t cellIndex(float v) { return std::isfinite(v) && v > 0 ? static_cast<uint64_t>(std::min(v, 1048575.0f)) : 0; }

// Position, normal and colour are sums over the merged vertices; uv and firstNormal come from the
// first vertex alone.
struct Cluster {
    Vec3 position{0};
    Vec3 normal{0};
    Vec4 color{0};
    Vec2 uv{0};
    Vec3 firstNormal{0, 1, 0};
    int count = 0;
};

}  // namespace

std::shared_ptr<Mesh> clusterVertices(const Mesh& mesh, int cells) {
    const size_t n = mesh.positions.size();
    Bounds b{mesh.positions.empty() ? Vec3(0) : mesh.positions[0], mesh.positions.empty() ? Vec3(0) : mesh.positions[0]};
    for (const Vec3& p : mesh.positions) b.encapsulate(p);
    const Vec3 size = b.size();
    const float longest = std::max({size.x, size.y, size.z});
    // Cells are cubes sized by the longest side: 12 units in 24 cells gives 0.5. A mesh with no
    // extent gets 1, which avoids dividing by zero.
    const float cell = longest > 0 && cells > 0 ? longest / static_cast<float>(cells) : 1.0f;
    const bool hasNormals = mesh.normals.size() == n, hasUv = mesh.uvs.size() == n, hasColor = mesh.colors.size() == n;

    std::unordered_map<uint64_t, uint32_t> clusterOf;
    std::vector<Cluster> clusters;
    std::vector<uint32_t> remap(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 g = (mesh.positions[i] - b.min) / cell;
        const uint64_t key = (cellIndex(g.x) << 42) | (cellIndex(g.y) << 21) | cellIndex(g.z);
        // The value offered is the index the next cluster would get; it is stored only if the cell
        // is new, so it matches the emplace_back below.
        auto [it, added] = clusterOf.emplace(key, static_cast<uint32_t>(clusters.size()));
        if (added) {
            clusters.emplace_back();
            // Not averaged: the mean of uvs from both sides of a texture seam would point at an
            // unrelated part of the picture.
            if (hasUv) clusters.back().uv = mesh.uvs[i];
            if (hasNormals) clusters.back().firstNormal = mesh.normals[i];
        }
        Cluster& c = clusters[it->second];
        c.position += mesh.positions[i];
        if (hasNormals) c.normal += mesh.normals[i];
        c.color += hasColor ? mesh.colors[i] : Vec4(1);
        ++c.count;
        remap[i] = it->second;
    }

    auto out = std::make_shared<Mesh>();
    out->name = mesh.name;
    for (const Cluster& c : clusters) {
        const float k = 1.0f / static_cast<float>(c.count);
        out->positions.push_back(c.position * k);
        if (hasNormals) {
            float len = glm::length(c.normal);
            // Opposite normals, as on the two faces of a thin plate, can cancel to almost nothing;
            // the first one then stands in.
            out->normals.push_back(len > 1e-6f ? c.normal / len : c.firstNormal);
        }
        if (hasUv) out->uvs.push_back(c.uv);
        if (hasColor) out->colors.push_back(c.color * k);
    }
    // Many triangles of a cell's neighbourhood land on the same three clusters: keep one of each
    // (the same way round; the other way round is the far side of a thin part).
    std::unordered_set<uint64_t> kept;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t a = remap[mesh.indices[t]], bb = remap[mesh.indices[t + 1]], c = remap[mesh.indices[t + 2]];
        if (a == bb || bb == c || a == c) continue;
        // Rotating keeps the winding: (7, 2, 5) becomes (2, 5, 7), while the reverse (7, 5, 2)
        // becomes (2, 7, 5) and gets another key. It ends because the three indices differ.
        while (a > bb || a > c) {  // turn the triangle so that its lowest index comes first
            const uint32_t first = a;
            a = bb, bb = c, c = first;
        }
        const uint64_t key = (static_cast<uint64_t>(a) << 42) ^ (static_cast<uint64_t>(bb) << 21) ^ c;
        if (kept.insert(key).second) out->indices.insert(out->indices.end(), {a, bb, c});
    }
    out->recalculateBounds();
    return out;
}

// Fewer cells mean more pixels per cell, so the last level that passes is the coarsest. At 40
// pixels, 24 cells give 1.7 and 12 give 3.3, but 6 give 6.7: level 1. At 100 pixels even 24 cells
// give 4.2: -1.
int MeshLodCache::levelFor(float pixels) {
    if (!std::isfinite(pixels) || pixels <= 0) return -1;
    int level = -1;
    for (size_t i = 0; i < kLevelCells.size(); ++i)
        if (pixels / static_cast<float>(kLevelCells[i]) <= kPixelsPerCell) level = static_cast<int>(i);
    return level;
}

MeshLodCache::Entry& MeshLodCache::entryFor(const std::shared_ptr<Mesh>& mesh, uint64_t frame) {
    Entry& entry = m_entries[mesh.get()];
    // The key is a bare address, which a new mesh may get after an old one is freed; comparing the
    // weak pointer catches that, and the version catches edits.
    if (entry.version != mesh->version || entry.source.lock() != mesh) {
        entry = Entry{};
        entry.source = mesh;
        entry.version = mesh->version;
    }
    entry.lastUsed = frame;
    return entry;
}

void MeshLodCache::make(Entry& entry, const Mesh& mesh, size_t level) {
    if (entry.made[level]) return;
    // Set even if the copy is then rejected, so a null level with this flag means "not worth it"
    // and is not tried again.
    entry.made[level] = true;
    auto copy = clusterVertices(mesh, kLevelCells[level]);
    // Callers must have ruled out a mesh without indices. Going from 3000 to 2160 keeps 0.72,
    // above the 0.7 allowed, so that copy is dropped.
    const float kept = static_cast<float>(copy->indices.size()) / static_cast<float>(mesh.indices.size());
    if (kept <= 1.0f - kMinSaving && !copy->indices.empty()) entry.levels[level] = std::move(copy);
}

// The result refers either to the caller's own pointer or into the cache entry, so copy it if it
// must outlive a collect or a change of the mesh.
const std::shared_ptr<Mesh>& MeshLodCache::choose(const std::shared_ptr<Mesh>& mesh, int level, uint64_t frame) {
    level = std::min(level, static_cast<int>(kLevelCells.size()) - 1);
    if (level < 0 || !mesh || mesh->isSkinned() || mesh->indices.empty()) return mesh;
    Entry& entry = entryFor(mesh, frame);
    // From the coarsest level the size allows towards finer ones: the first that saves enough.
    for (auto l = static_cast<size_t>(level); l < kLevelCells.size(); --l) {
        make(entry, *mesh, l);
        if (entry.levels[l]) return entry.levels[l];
        if (l == 0) break;
    }
    return mesh;
}

// Unlike choose, this does not fall back to a finer level when the copy saves too little.
std::shared_ptr<Mesh> MeshLodCache::prepare(const std::shared_ptr<Mesh>& mesh, size_t level, uint64_t frame) {
    if (!mesh || mesh->isSkinned() || mesh->indices.empty() || level >= kLevelCells.size()) return nullptr;
    Entry& entry = entryFor(mesh, frame);
    make(entry, *mesh, level);
    return entry.levels[level];
}

void MeshLodCache::collect(uint64_t frame, uint64_t maxIdleFrames) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // With lastUsed 100 and maxIdleFrames 60, the entry goes at frame 161.
        if (it->second.source.expired() || it->second.lastUsed + maxIdleFrames < frame)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

size_t MeshLodCache::copies() const {
    size_t n = 0;
    for (auto& [key, entry] : m_entries)
        for (auto& level : entry.levels) n += level ? 1 : 0;
    return n;
}

}  // namespace fp
