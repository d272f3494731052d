#include "common/Geometry.h"

#include <meshoptimizer.h>

namespace assetgen {

Box TriMesh::bounds() const {
    Box b;
    for (const glm::vec3& p : positions) b.add(p);
    return b;
}

void appendMesh(TriMesh& into, const TriMesh& part, const glm::vec3& offset) {
    const auto base = static_cast<uint32_t>(into.positions.size());
    const bool wasEmpty = into.positions.empty();
    for (const glm::vec3& p : part.positions) into.positions.push_back(p + offset);
    if (wasEmpty || !into.normals.empty()) into.normals.insert(into.normals.end(), part.normals.begin(), part.normals.end());
    if (wasEmpty || !into.colors.empty()) into.colors.insert(into.colors.end(), part.colors.begin(), part.colors.end());
    for (uint32_t i : part.indices) into.indices.push_back(base + i);
    if (into.normals.size() != into.positions.size()) into.normals.clear();
    if (into.colors.size() != into.positions.size()) into.colors.clear();
}

void translateMesh(TriMesh& mesh, const glm::vec3& by) {
    for (glm::vec3& p : mesh.positions) p += by;
}

void scaleAndMove(TriMesh& mesh, float scale, const glm::vec3& offset) {
    for (glm::vec3& p : mesh.positions) p = p * scale + offset;
}

void computeFaceNormals(TriMesh& mesh) {
    mesh.normals.assign(mesh.positions.size(), glm::vec3(0));
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const glm::vec3& a = mesh.positions[mesh.indices[t]];
        const glm::vec3& b = mesh.positions[mesh.indices[t + 1]];
        const glm::vec3& c = mesh.positions[mesh.indices[t + 2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) mesh.normals[mesh.indices[t + static_cast<size_t>(k)]] += n;
    }
    for (glm::vec3& n : mesh.normals) {
        float len = glm::length(n);
        n = len > 1e-20f ? n / len : glm::vec3(0, 1, 0);
    }
}

void removeDegenerates(TriMesh& mesh) {
    std::vector<uint32_t> kept;
    kept.reserve(mesh.indices.size());
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (a == b || b == c || a == c) continue;
        glm::vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        if (glm::dot(n, n) <= 1e-24f) continue;
        kept.insert(kept.end(), {a, b, c});
    }
    // Compact the vertices in first-use order.
    std::vector<uint32_t> remap(mesh.positions.size(), UINT32_MAX);
    TriMesh out;
    for (uint32_t& i : kept) {
        if (remap[i] == UINT32_MAX) {
            remap[i] = static_cast<uint32_t>(out.positions.size());
            out.positions.push_back(mesh.positions[i]);
            if (!mesh.normals.empty()) out.normals.push_back(mesh.normals[i]);
            if (!mesh.colors.empty()) out.colors.push_back(mesh.colors[i]);
        }
        i = remap[i];
    }
    out.indices = std::move(kept);
    mesh = std::move(out);
}

void simplifyMesh(TriMesh& mesh, size_t targetTriangles, float maxError) {
    if (mesh.indices.empty()) return;
    if (targetTriangles < mesh.triangleCount()) {
        std::vector<uint32_t> simplified(mesh.indices.size());
        float resultError = 0;
        size_t count = meshopt_simplify(simplified.data(), mesh.indices.data(), mesh.indices.size(),
                                        &mesh.positions[0].x, mesh.positions.size(), sizeof(glm::vec3),
                                        targetTriangles * 3, maxError, 0, &resultError);
        simplified.resize(count);
        mesh.indices = std::move(simplified);
    }
    removeDegenerates(mesh);
    meshopt_optimizeVertexCache(mesh.indices.data(), mesh.indices.data(), mesh.indices.size(), mesh.positions.size());
    // Vertices in the order the triangles first use them.
    std::vector<uint32_t> remap(mesh.positions.size(), UINT32_MAX);
    TriMesh out;
    out.indices = mesh.indices;
    for (uint32_t& i : out.indices) {
        if (remap[i] == UINT32_MAX) {
            remap[i] = static_cast<uint32_t>(out.positions.size());
            out.positions.push_back(mesh.positions[i]);
            if (!mesh.normals.empty()) out.normals.push_back(mesh.normals[i]);
            if (!mesh.colors.empty()) out.colors.push_back(mesh.colors[i]);
        }
        i = remap[i];
    }
    mesh = std::move(out);
}

}  // namespace assetgen
