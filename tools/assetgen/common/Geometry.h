#pragma once
// Triangle meshes and boxes as the generator builds them (glTF conventions: right-handed,
// +y up), with the few operations every model needs.
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/assets/SmoothNormals.h"

namespace assetgen {

struct Box {
    glm::vec3 min{1e30f};
    glm::vec3 max{-1e30f};

    bool empty() const { return min.x > max.x; }
    void add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void add(const Box& b) {
        if (b.empty()) return;
        add(b.min);
        add(b.max);
    }
    glm::vec3 size() const { return empty() ? glm::vec3(0) : max - min; }
    glm::vec3 centre() const { return empty() ? glm::vec3(0) : (min + max) * 0.5f; }
    float largestSide() const {
        glm::vec3 s = size();
        return glm::max(s.x, glm::max(s.y, s.z));
    }
    Box padded(float by) const {
        Box b = *this;
        b.min -= glm::vec3(by);
        b.max += glm::vec3(by);
        return b;
    }
    // Gap between two boxes; 0 when they touch or overlap.
    float gapTo(const Box& o) const {
        glm::vec3 d = glm::max(glm::vec3(0), glm::max(o.min - max, min - o.max));
        return glm::length(d);
    }
    float distanceTo(const glm::vec3& p) const {
        glm::vec3 d = glm::max(glm::vec3(0), glm::max(min - p, p - max));
        return glm::length(d);
    }
    bool contains(const Box& o, float tolerance = 0) const {
        return glm::all(glm::lessThanEqual(min - glm::vec3(tolerance), o.min)) &&
               glm::all(glm::greaterThanEqual(max + glm::vec3(tolerance), o.max));
    }
};

struct TriMesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;   // empty or one per position, unit length
    std::vector<glm::vec4> colors;    // empty or one per position
    std::vector<uint32_t> indices;    // three per triangle

    size_t triangleCount() const { return indices.size() / 3; }
    Box bounds() const;
};

// Appends `part` moved by `offset`; both must carry the same attributes (or `into` be empty).
void appendMesh(TriMesh& into, const TriMesh& part, const glm::vec3& offset = glm::vec3(0));
void translateMesh(TriMesh& mesh, const glm::vec3& by);
// Scales positions about the origin, then moves them.
void scaleAndMove(TriMesh& mesh, float scale, const glm::vec3& offset);
// Area-weighted vertex normals, the same the game works out for a mesh that comes without them.
using fp::smoothNormals;
// Drops triangles with a repeated corner or no area and vertices no triangle uses.
void removeDegenerates(TriMesh& mesh);
// Simplifies to about `targetTriangles` (never more than the mesh has) with meshoptimizer,
// keeping the error below `maxError` (relative to the mesh's size), and reorders for the
// vertex cache. Normals and colours follow their vertices.
void simplifyMesh(TriMesh& mesh, size_t targetTriangles, float maxError);

}  // namespace assetgen
