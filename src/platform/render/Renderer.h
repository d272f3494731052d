#pragma once
// Mesh renderers: what the renderer draws for a node. Plain data plus the joint matrices of
// skinned meshes, so that everything here works headless.
//
// Materials: a renderer starts out drawing its shared material (often one material of a model
// that many renderers use). The first call to material() gives the renderer its own copy, and
// from then on it draws that copy; changing it changes no other renderer. Copies of a node tree
// (Scene::instantiate) copy an own material too, so a copy's colour is its own as well.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace fp {

class Renderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;

    const std::shared_ptr<Material>& sharedMaterial() const { return m_sharedMaterial; }
    // Draws `material` from now on (as it changes); any own copy is dropped.
    void setSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material, copied from the shared one on first use.
    Material& material();
    // Swaps the material: from now on this renderer draws its own copy of `material`.
    void setMaterial(const Material& material);
    bool hasOwnMaterial() const { return m_ownMaterial != nullptr; }
    // What to draw with: the own copy, else the shared material, else plain white.
    const Material& drawMaterial() const;

    // The world-space box around the mesh (a point at the node when there is no mesh).
    Bounds worldBounds() const;

protected:
    Renderer() = default;
    Renderer(const Renderer& other);

private:
    friend void registerRenderComponents(ComponentRegistry& registry);
    std::shared_ptr<Material> m_sharedMaterial;
    std::shared_ptr<Material> m_ownMaterial;
};

class MeshRenderer : public ComponentOf<MeshRenderer, Renderer> {};

// A mesh bent by joints: the mesh's joint indices name entries of `joints`, and vertex
// positions are in the space the inverse bind matrices expect.
class SkinnedMeshRenderer : public ComponentOf<SkinnedMeshRenderer, Renderer> {
public:
    std::vector<Node*> joints;  // nodes of the same tree; nullptr entries stay in bind pose
    std::vector<Mat4> inverseBindMatrices;
    Node* rootBone = nullptr;

    // One matrix per joint, from bind-pose mesh space to this renderer's node space:
    // inverse(node world) * joint world * inverse bind. The shader applies the node's world
    // matrix after them.
    void computeJointMatrices(std::vector<Mat4>& out) const;
    std::vector<Mat4> jointMatrices() const;
};

}  // namespace fp
