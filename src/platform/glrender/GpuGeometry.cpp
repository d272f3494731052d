/*
 * Checks a mesh and appends its data to the interleaved arrays the GPU reads. whyMeshIsUndrawable
 * has to pass first: the other functions read weights alongside joints and copy indices without
 * testing them again. Several meshes can share one pair of arrays, each told apart by its slot,
 * and skin data is appended in the same vertex order.
 */
#include "platform/glrender/GpuGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/SmoothNormals.h"

namespace fp {

namespace {

constexpr size_t kMaxVertices = 1u << 24;

// Infinities and NaN become 0 here, since rounding them to an integer has no defined result.
// Otherwise 0.5 gives 127.5, which rounds to 128.
uint8_t toByte(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// An empty array means the mesh lacks that attribute, which is allowed; a partly filled one is
// not.
bool sizeFits(size_t arraySize, size_t vertexCount) { return arraySize == 0 || arraySize == vertexCount; }

}  // namespace

std::string whyMeshIsUndrawable(const Mesh& mesh) {
    const size_t count = mesh.positions.size();
    if (count == 0) return "it has no vertices";
    if (count > kMaxVertices) return "it has " + std::to_string(count) + " vertices, more than a mesh may have";
    if (mesh.indices.empty()) return "it has no triangles";
    if (mesh.indices.size() % 3 != 0) return std::to_string(mesh.indices.size()) + " indices do not make whole triangles";
    if (!sizeFits(mesh.normals.size(), count) || !sizeFits(mesh.uvs.size(), count) ||
        !sizeFits(mesh.colors.size(), count))
        return "its normals, uvs or colours do not match its " + std::to_string(count) + " vertices";
    // Weights must match joints exactly, so weights without joints are refused too.
    if (!sizeFits(mesh.joints.size(), count) || mesh.weights.size() != mesh.joints.size())
        return "its joints or weights do not match its " + std::to_string(count) + " vertices";
    // Needs at least one index, which the checks above ensure.
    auto largest = *std::max_element(mesh.indices.begin(), mesh.indices.end());
    if (largest >= count)
        return "index " + std::to_string(largest) + " is past its " + std::to_string(count) + " vertices";
    return {};
}

// Influences of weight 0 are skipped, so a stray joint number in an unused place does not raise
// the result.
int maxJointIndex(const Mesh& mesh) {
    int largest = -1;
    for (size_t i = 0; i < mesh.joints.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (mesh.weights[i][k] != 0.0f) largest = std::max(largest, static_cast<int>(mesh.joints[i][k]));
    return largest;
}

void appendMeshGeometry(const Mesh& mesh, float slot, std::vector<GpuVertex>& vertices,
                        std::vector<uint32_t>& indices) {
    // Taken before any vertex is added: with 100 vertices already there, the mesh's index 2
    // becomes 102.
    const auto base = static_cast<uint32_t>(vertices.size());
    const size_t count = mesh.positions.size();
    std::vector<Vec3> computed;
    const std::vector<Vec3>* normals = &mesh.normals;
    if (mesh.normals.size() != count) {
        computed = smoothNormals(mesh.positions, mesh.indices);
        normals = &computed;
    }
    const bool hasUv = mesh.uvs.size() == count;
    const bool hasColor = mesh.colors.size() == count;
    vertices.reserve(vertices.size() + count);
    for (size_t i = 0; i < count; ++i) {
        GpuVertex v{};
        const Vec3& p = mesh.positions[i];
        const Vec3& n = (*normals)[i];
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        if (hasUv) v.uv[0] = mesh.uvs[i].x, v.uv[1] = mesh.uvs[i].y;
        Vec4 c = hasColor ? mesh.colors[i] : Vec4(1);
        v.color[0] = toByte(c.x), v.color[1] = toByte(c.y), v.color[2] = toByte(c.z), v.color[3] = toByte(c.w);
        v.slot = slot;
        vertices.push_back(v);
    }
    indices.reserve(indices.size() + mesh.indices.size());
    for (uint32_t index : mesh.indices) indices.push_back(base + index);
}

// Adds one entry per position even without skinning data (all zeros then), so entries stay in step
// with the vertices of appendMeshGeometry.
void appendSkinData(const Mesh& mesh, std::vector<GpuSkinVertex>& out) {
    out.reserve(out.size() + mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        GpuSkinVertex s{};
        if (i < mesh.joints.size()) {
            for (int k = 0; k < 4; ++k) {
                s.joints[k] = mesh.joints[i][k];
                float w = mesh.weights[i][k];
                // Negative or non-finite weights count as no influence; the rest are not rescaled
                // to sum to 1.
                s.weights[k] = std::isfinite(w) ? std::max(w, 0.0f) : 0.0f;
            }
        }
        out.push_back(s);
    }
}

}  // namespace fp
