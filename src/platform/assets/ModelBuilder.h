/*
 * Declares the builder that turns a parsed tinygltf model into one shared Prefab. Nodes are built
 * into an owning tree, while plain pointers to them are kept by glTF index so that later steps can
 * find a node again. Meshes, materials and textures sit in maps keyed by glTF index and are held
 * by shared pointer, so several nodes can use the same object.
 */
#pragma once
// Turns a parsed glTF model into a node tree template (see ModelLoader.h for the rules),
// checking every reference and every number on the way. Faults throw ModelError.
#include <map>
#include <memory>
#include <string>
#include <tiny_gltf.h>
#include <utility>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Assets.h"
#include "platform/render/Mesh.h"

namespace fp {

// Named here only through pointers, references and unique_ptr, so a forward declaration is enough;
// code that destroys a built node needs the full type.
class Node;
class SkinnedMeshRenderer;

constexpr size_t kMaxModelNodes = 65536;
constexpr size_t kMaxModelVertices = size_t(1) << 22;  // per primitive
constexpr size_t kMaxModelJoints = 1024;
constexpr int kMaxModelDepth = 128;
constexpr size_t kMaxClipEvents = 4096;  // per animation

class ModelBuilder {
public:
    ModelBuilder(const tinygltf::Model& model, std::string rootName);
    std::shared_ptr<Prefab> build();

private:
    enum class ColliderKind { Mesh, Box };
    // The renderer pointer does not own anything: the node tree must stay alive for as long as an
    // entry is used.
    struct SkinnedUse {
        SkinnedMeshRenderer* renderer;
        int nodeIndex;
        int skinIndex;
    };

    void checkRequiredExtensions() const;
    const std::vector<int>& sceneRoots() const;
    void checkParents();
    std::unique_ptr<Node> buildNode(int index, int depth);
    void applyTransform(Node& node, int index) const;
    void applyExtras(Node& node, int index);
    void attachMesh(Node& node, int index);
    std::shared_ptr<Mesh> primitiveMesh(int meshIndex, int primitiveIndex);
    std::shared_ptr<Mesh> colliderMesh(int meshIndex);
    std::shared_ptr<Material> materialAt(int index);
    std::shared_ptr<Texture> textureAt(int index, const std::string& user);
    void attachSkins();
    void attachColliders();
    void attachAnimations(Node& root);
    std::shared_ptr<AnimationClip> buildClip(Node& root, int index);
    std::vector<AnimationEvent> readClipEvents(const tinygltf::Value& list, const std::string& what) const;
    // Also returns the interpolation and the value stride through its references. glTF stores one
    // output value per key for step and linear samplers but three for cubic splines, so 10 keys
    // come with 10 or 30 values.
    std::vector<float> keyTimes(const tinygltf::AnimationSampler& sampler, const std::string& where,
                                Interpolation& interpolation, size_t& valueStride) const;
    void readVec3Curve(const tinygltf::AnimationSampler& sampler, const std::string& where, bool mirror,
                       Curve<Vec3>& curve) const;
    void readRotationCurve(const tinygltf::AnimationSampler& sampler, const std::string& where,
                           Curve<Quat>& curve) const;
    std::string pathBelow(const Node& root, const Node& node) const;
    Node* builtNode(int index, const std::string& user) const;

    // Never returns, so a caller needs no return value after it.
    [[noreturn]] void failAtNode(int index, const std::string& fault) const;

    // A reference, not a copy: the model must outlive the builder.
    const tinygltf::Model& m_model;
    std::string m_rootName;
    std::vector<Node*> m_built;  // by glTF node index; nullptr when not in the scene
    // Keyed by mesh index, then primitive index.
    std::map<std::pair<int, int>, std::shared_ptr<Mesh>> m_primitiveMeshes;
    std::map<int, std::shared_ptr<Mesh>> m_colliderMeshes;
    std::map<int, std::shared_ptr<Material>> m_materials;
    std::map<int, std::shared_ptr<Texture>> m_textures;
    std::vector<SkinnedUse> m_skinned;
    std::vector<std::pair<int, ColliderKind>> m_colliders;
};

}  // namespace fp
