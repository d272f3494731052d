/*
 * Decides which material a renderer draws with, and works out its world box and joint matrices. An
 * own material outranks the shared one: material() and setMaterial() create it,
 * setSharedMaterial() drops it, and drawMaterial() picks between them without creating anything.
 * Boxes and matrices are computed afresh on each call, with identity standing in when there is no
 * node.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Node.h"

namespace fp {

Renderer::Renderer(const Renderer& other)
    : Component(other), mesh(other.mesh), m_sharedMaterial(other.m_sharedMaterial) {
    if (other.m_ownMaterial) m_ownMaterial = std::make_shared<Material>(*other.m_ownMaterial);
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    m_sharedMaterial = std::move(material);
    m_ownMaterial.reset();
}

Material& Renderer::material() {
    if (!m_ownMaterial) m_ownMaterial = std::make_shared<Material>(m_sharedMaterial ? *m_sharedMaterial : Material{});
    return *m_ownMaterial;
}

// Makes a new object each time, so a reference got earlier from material() must not be used after
// this call.
void Renderer::setMaterial(const Material& material) { m_ownMaterial = std::make_shared<Material>(material); }

const Material& Renderer::drawMaterial() const {
    static const Material plain;
    if (m_ownMaterial) return *m_ownMaterial;
    if (m_sharedMaterial) return *m_sharedMaterial;
    return plain;
}

Bounds Renderer::worldBounds() const {
    Mat4 world = node() ? node()->localToWorld() : Mat4(1.0f);
    if (!mesh) {
        // Column 3 of the matrix is its translation, the node's world position.
        Vec3 at(world[3]);
        return {at, at};
    }
    return mesh->bounds.transformed(world);
}

void SkinnedMeshRenderer::computeJointMatrices(std::vector<Mat4>& out) const {
    out.resize(joints.size());
    Mat4 toNode = node() ? node()->worldToLocal() : Mat4(1.0f);
    for (size_t i = 0; i < joints.size(); ++i) {
        if (!joints[i]) {
            out[i] = Mat4(1.0f);
            continue;
        }
        // A joint past the end of inverseBindMatrices uses identity: with 3 joints and 2 matrices,
        // joint 2 does.
        Mat4 inverseBind = i < inverseBindMatrices.size() ? inverseBindMatrices[i] : Mat4(1.0f);
        out[i] = toNode * joints[i]->localToWorld() * inverseBind;
    }
}

std::vector<Mat4> SkinnedMeshRenderer::jointMatrices() const {
    std::vector<Mat4> out;
    computeJointMatrices(out);
    return out;
}

}  // namespace fp
