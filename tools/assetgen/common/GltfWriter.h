#pragma once
// Builds a glTF 2.0 binary file (one buffer in the GLB's binary chunk) with tinygltf. Indices
// given to the builder's calls come from its own add* calls.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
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

class GlbBuilder {
public:
    GlbBuilder();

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

    // The file's bytes; the same model always gives the same bytes.
    std::string bytes();
    bool writeFile(const std::string& path, std::string& error);

    const tinygltf::Model& model() const { return m_model; }

private:
    int addView(const void* data, size_t size, int target);
    int addAccessor(const void* data, size_t count, int componentType, int type, size_t elementSize, int target,
                    bool normalized = false);
    void setBounds(int accessor, const std::vector<double>& min, const std::vector<double>& max);

    tinygltf::Model m_model;
};

// Small helpers for extras.
tinygltf::Value extrasObject(std::initializer_list<std::pair<const char*, tinygltf::Value>> fields);
tinygltf::Value textValue(const std::string& text);
tinygltf::Value numberValue(double number);
tinygltf::Value jsonValue(const nlohmann::json& json);

}  // namespace assetgen
