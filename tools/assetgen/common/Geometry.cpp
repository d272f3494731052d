/*
 * Editing operations on indexed triangle meshes: joining, moving, cleaning and simplifying. They
 * change the mesh in place and keep normals and colours either empty or matched one to one with
 * the positions. simplifyMesh() builds on removeDegenerates(), and both end by compacting the
 * vertex arrays, so vertex indices held from before either call no longer apply.
 */
#include "common/Geometry.h"

#include <meshoptimizer.h>

#include "platform/assets/SmoothNormals.h"

namespace assetgen {

// Without positions the box stays in its inverted start state, for which empty() is true.
Box TriMesh::bounds() const {
    Box b;
    for (const glm::vec3& p : positions) b.add(p);
    return b;
}

// `part` must be another mesh than `into`, whose arrays grow while `part` is read. Both `base` and
// `wasEmpty` are taken before anything is added: with 4 vertices already there, index 0 of `part`
// becomes 4.
void appendMesh(TriMesh& into, const TriMesh& part, const glm::vec3& offset) {
    const auto base = static_cast<uint32_t>(into.positions.size());
    const bool wasEmpty = into.positions.empty();
    for (const glm::vec3& p : part.positions) into.positions.push_back(p + offset);
    if (wasEmpty || !into.normals.empty()) into.normals.insert(into.normals.end(), part.normals.begin(), part.normals.end());
    if (wasEmpty || !into.colors.empty()) into.colors.insert(into.colors.end(), part.colors.begin(), part.colors.end());
    for (uint32_t i : part.indices) into.indices.push_back(base + i);
    // An attribute that only one side carried no longer matches the positions and is dropped for
    // the whole mesh.
    if (into.normals.size() != into.positions.size()) into.normals.clear();
    if (into.colors.size() != into.positions.size()) into.colors.clear();
}

void translateMesh(TriMesh& mesh, const glm::vec3& by) {
    for (glm::vec3& p : mesh.positions) p += by;
}

void scaleAndMove(TriMesh& mesh, float scale, const glm::vec3& offset) {
    for (glm::vec3& p : mesh.positions) p = p * scale + offset;
}

namespace {

// Keeps only the vertices the triangles use, in the order they first use them; normals and
// colours follow their vertices.
void compactVertices(TriMesh& mesh) {
    // Taken before anything shrinks: follow() compares each array with the old count, and
    // positions are resized first.
    const size_t count = mesh.positions.size();
    std::vector<unsigned int> remap(count);
    const size_t kept = meshopt_optimizeVertexFetchRemap(remap.data(), mesh.indices.data(), mesh.indices.size(), count);
    meshopt_remapIndexBuffer(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(), remap.data());
    auto follow = [&](auto& values) {
        if (values.size() != count) return;
        meshopt_remapVertexBuffer(values.data(), values.data(), count, sizeof(values[0]), remap.data());
        values.resize(kept);
    };
    follow(mesh.positions);
    follow(mesh.normals);
    follow(mesh.colors);
}

}  // namespace

void removeDegenerates(TriMesh& mesh) {
    std::vector<uint32_t> kept;
    kept.reserve(mesh.indices.size());
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (a == b || b == c || a == c) continue;
        // The cross product's length is twice the area, and its square is compared to spare a
        // root: a right triangle with legs of 1e-6 gives about 1e-24 and is at the limit.
        glm::vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        if (glm::dot(n, n) <= 1e-24f) continue;
        kept.insert(kept.end(), {a, b, c});
    }
    mesh.indices = std::move(kept);
    compactVertices(mesh);
}

void simplifyMesh(TriMesh& mesh, size_t targetTriangles, float maxError) {
    if (mesh.indices.empty()) return;
    if (targetTriangles < mesh.triangleCount()) {
        // The simplifier may write up to the original number of indices, so the buffer starts at
        // full size and is cut to the returned count.
        std::vector<uint32_t> simplified(mesh.indices.size());
        float resultError = 0;
        // The target is counted in indices, three per triangle. Reaching maxError first stops the
        // reduction, so more triangles than asked for can remain. The new indices still refer to
        // the old vertices.
        size_t count = meshopt_simplify(simplified.data(), mesh.indices.data(), mesh.indices.size(),
                                        &mesh.positions[0].x, mesh.positions.size(), sizeof(glm::vec3),
                                        targetTriangles * 3, maxError, 0, &resultError);
        simplified.resize(count);
        mesh.indices = std::move(simplified);
    }
    removeDegenerates(mesh);
    // Reordering the triangles changes which vertex is used first, so the vertices are compacted
    // again afterwards, although removeDegenerates() has just done it.
    meshopt_optimizeVertexCache(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(), mesh.positions.size());
    compactVertices(mesh);
}

}  // namespace assetgen
