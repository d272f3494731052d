#pragma once
// Render data: meshes, textures and materials. Drawn by the renderer, but plain data here so
// that colliders, tools and tests use them headless.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/render/Geometry.h"

namespace fp {

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;           // empty or one per position
    std::vector<Vec2> uvs;               // empty or one per position; v = 0 is the texture's first (top) row
    std::vector<Vec4> colors;            // empty or one per position
    std::vector<glm::u16vec4> joints;    // skinning: empty or one per position
    std::vector<Vec4> weights;           // skinning: empty or one per position
    // Triangles, three indices each. Seen from the front a triangle turns clockwise, so
    // cross(b - a, c - a) points out of its front face.
    std::vector<uint32_t> indices;
    Bounds bounds;
    uint64_t version = 0;                // bump after changing the data (the GPU copy follows)

    size_t triangleCount() const { return indices.size() / 3; }
    void recalculateBounds();
    // Smooth normals: the area-weighted face normals around each vertex.
    void recalculateNormals();
    bool isSkinned() const { return !joints.empty() && joints.size() == positions.size(); }
};

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, first row at the top
    uint64_t version = 0;
};

enum class BlendMode { Opaque, Transparent, Additive };
enum class Shading { Lit, Unlit };

struct Material {
    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture> texture;
    BlendMode blend = BlendMode::Opaque;
    Shading shading = Shading::Lit;
    float rim = 0.25f;  // strength of the rim light that helps bone shapes read
    bool doubleSided = false;
};

template <>
struct IsAsset<Mesh> : std::true_type {};
template <>
struct IsAsset<Texture> : std::true_type {};
template <>
struct IsAsset<Material> : std::true_type {};

template <>
struct FieldTraits<BlendMode> {
    static void read(BlendMode& v, const Json& j, FieldContext&);
};
template <>
struct FieldTraits<Shading> {
    static void read(Shading& v, const Json& j, FieldContext&);
};
// A material in content: an asset path, or written out in place, optionally on top of an asset:
//   {"color": [1, 1, 1, 0.5], "blend": "transparent", "shading": "unlit", "texture": "UI/dot",
//    "rim": 0.25, "doubleSided": false, "name": "Glass", "asset": "Materials/Bone"}
template <>
struct FieldTraits<std::shared_ptr<Material>> {
    static void read(std::shared_ptr<Material>& v, const Json& j, FieldContext& ctx);
};

}  // namespace fp
