#pragma once
// Vertex layouts on the GPU and the conversion of a mesh into them. Meshes come from files,
// so a mesh is checked before it is drawn: indices past its vertices, a triangle list that
// does not divide by three, or per-vertex arrays of the wrong length.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace fp {

struct GpuVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
    float slot;  // which per-draw entry (world matrix, colour) applies
};
static_assert(sizeof(GpuVertex) == 40, "tightly packed");

struct GpuSkinVertex {
    uint16_t joints[4];
    float weights[4];
};
static_assert(sizeof(GpuSkinVertex) == 24, "tightly packed");

// Why the mesh cannot be drawn, or "" when it can.
std::string whyMeshIsUndrawable(const Mesh& mesh);
// Largest joint index the mesh uses (-1 without skinning data).
int maxJointIndex(const Mesh& mesh);

// Appends the mesh's vertices (with `slot`) and its indices offset by the vertices already in
// `vertices`. Missing normals are computed smooth; missing uvs are 0 and colours white.
void appendMeshGeometry(const Mesh& mesh, float slot, std::vector<GpuVertex>& vertices, std::vector<uint32_t>& indices);
void appendSkinData(const Mesh& mesh, std::vector<GpuSkinVertex>& out);

}  // namespace fp
