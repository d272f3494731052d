#pragma once
// Builds a glTF 2.0 binary file (one buffer in the GLB's binary chunk) with tinygltf. Indices
// given to the builder's calls come from its own add* calls.
//
// By default the file is small: vertex attributes are quantized (KHR_mesh_quantization:
// positions 16-bit, normals 8-bit octahedral, colours and weights 8-bit normalized, joints 8-bit
// where they fit) and every buffer view is compressed with meshoptimizer
// (EXT_meshopt_compression, the uncompressed layout in a fallback buffer that has no data).
// Quantized positions are whole steps above the mesh's lowest corner; the step and the corner
// travel in the POSITION accessor's extras {"dequantize": {"offset": [x, y, z], "scale": s}} and,
// as the quantization extension asks, in the transform of every node that draws the mesh (the
// inverse bind matrices of its skin when the node is skinned). The game's loader takes them back
// out of the nodes, so its meshes hold the same coordinates as an unquantized file gives.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/Geometry.h"
#include "common/TinyGltf.h"

namespace assetgen {

struct SkinWeights {
    std::vector<glm::u16vec4> joints;  // one per vertex, indices into the skin's joint list
    std::vector<glm::vec4> weights;    // one per vertex, summing to 1
};

struct AnimationTrack {
    int node = -1;
    enum class Path { Translation, Rotation, Scale } path = Path::Rotation;
    bool step = false;                 // STEP instead of LINEAR
    std::vector<float> times;          // seconds, increasing
    std::vector<glm::vec4> values;     // xyz(w): one per time; rotations are (x, y, z, w) quaternions
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    int argument = 0;
};

struct GlbMaterial {
    std::string name;
    glm::vec4 color{1};
    double roughness = 0.9;
    bool doubleSided = false;
    bool transparent = false;
    bool unlit = false;  // drawn in its colours as they are (KHR_materials_unlit): light baked in
};

struct GlbEncoding {
    bool quantize = true;
    bool compress = true;
};

// How a buffer view is compressed (EXT_meshopt_compression's mode and filter).
struct GlbViewCoding {
    enum class Mode { None, Attributes, Triangles } mode = Mode::None;
    const char* filter = "NONE";
    size_t stride = 0;
    size_t count = 0;
    std::vector<unsigned char> filtered;  // the filter's input to the encoder, when there is a filter
};

// Stored position = (position - offset) / scale, in whole steps.
struct GlbDequantization {
    glm::dvec3 offset{0};
    double scale = 1;
};

class GlbBuilder {
public:
    explicit GlbBuilder(GlbEncoding encoding = {});

    int addMaterial(const std::string& name, const glm::vec4& rgba, bool transparent);
    int addMaterial(const GlbMaterial& material);
    int addMesh(const std::string& name, const TriMesh& mesh, int material, const SkinWeights* skin = nullptr);
    int addNode(const std::string& name, const glm::vec3& translation = glm::vec3(0),
                const glm::quat& rotation = glm::quat(1, 0, 0, 0), const glm::vec3& scale = glm::vec3(1));
    void addChild(int parent, int child);
    void setMesh(int node, int mesh);
    void setSkin(int node, int skin);
    void setExtras(int node, tinygltf::Value extras);
    int addSkin(const std::string& name, const std::vector<int>& joints, const std::vector<glm::mat4>& inverseBinds,
                int skeletonRoot);
    int addAnimation(const std::string& name, const std::vector<AnimationTrack>& tracks,
                     const std::vector<AnimationEvent>& events);
    void setSceneRoots(const std::vector<int>& roots);

    // The file's bytes; the same model always gives the same bytes. Empty, with `error` set,
    // when the model cannot be written (a skin shared by meshes quantized differently).
    std::string bytes(std::string& error) const;
    bool writeFile(const std::string& path, std::string& error);

    // The model as built: buffer views uncompressed, quantized meshes' nodes without their
    // dequantization transforms.
    const tinygltf::Model& model() const { return m_model; }

private:
    using ViewCoding = GlbViewCoding;
    using Dequantization = GlbDequantization;

    int addView(const void* data, size_t size, int target, ViewCoding coding = {});
    int pushAccessor(int view, int componentType, int type, size_t count, bool normalized);
    int addAccessor(const void* data, size_t count, int componentType, int type, size_t elementSize, int target,
                    bool normalized = false);
    int addVertexAccessor(const void* data, size_t count, int componentType, int type, size_t stride,
                          bool normalized, ViewCoding coding = {});
    void setBounds(int accessor, const std::vector<double>& min, const std::vector<double>& max);
    int addQuantizedPositions(const TriMesh& mesh, Dequantization& dequantization);
    int addQuantizedNormals(const std::vector<glm::vec3>& normals);
    int addQuantizedSkin(const SkinWeights& skin, int& weights);
    int addIndices(const std::vector<uint32_t>& indices, size_t vertexCount);
    void markAnimationView(int accessor, size_t stride);

    bool foldDequantization(tinygltf::Model& model, std::string& error) const;
    std::string compressedGlb(const tinygltf::Model& model) const;

    GlbEncoding m_encoding;
    tinygltf::Model m_model;
    std::vector<ViewCoding> m_coding;                // by buffer view
    std::vector<std::optional<Dequantization>> m_meshDequantization;  // by mesh
};

// Small helpers for extras.
tinygltf::Value extrasObject(std::initializer_list<std::pair<const char*, tinygltf::Value>> fields);
tinygltf::Value textValue(const std::string& text);
tinygltf::Value numberValue(double number);
tinygltf::Value jsonValue(const nlohmann::json& json);

}  // namespace assetgen
