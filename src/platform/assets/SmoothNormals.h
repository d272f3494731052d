#pragma once
// Smooth vertex normals for a triangle mesh that comes without them: each vertex takes the sum
// of the face normals of the triangles around it, each as long as its triangle is large, made
// unit length. Triangles that name a missing vertex are passed over; a vertex that no triangle
// (or only triangles without area) touches points up. Header-only: the asset tool uses it too.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace fp {

inline std::vector<glm::vec3> smoothNormals(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices) {
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0));
    const size_t count = positions.size();
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= count || b >= count || c >= count) continue;
        const glm::vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (glm::vec3& n : normals) {
        const float length = glm::length(n);
        n = length > 1e-20f ? n / length : glm::vec3(0, 1, 0);
    }
    return normals;
}

}  // namespace fp
