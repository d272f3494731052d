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
    std::vector<Vec2> uvs;               // empty or one per position
    std::vector<Vec4> colors;            // empty or one per position
    std::vector<glm::u16vec4> joints;    // skinning: empty or one per position
    std::vector<Vec4> weights;           // skinning: empty or one per position
    std::vector<uint32_t> indices;       // triangles
    Bounds bounds;
    uint64_t version = 0;                // bump after changing the data (the GPU copy follows)

    size_t triangleCount() const { return indices.size() / 3; }
    void recalculateBounds();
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

}  // namespace fp
