#include "platform/physics/Collider.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/TriangleBvh.h"
#include "platform/render/Mesh.h"

namespace fp {

const TriangleBvh* MeshCollider::currentTree() {
    if (!mesh) {
        m_tree.reset();
        m_treeMesh.reset();
        return nullptr;
    }
    bool upToDate = m_tree && m_treeMesh == mesh && m_treeVersion == mesh->version &&
                    m_treePositions == mesh->positions.size() && m_treeIndices == mesh->indices.size();
    if (upToDate) return m_tree.get();

    auto tree = std::make_shared<const TriangleBvh>(*mesh);
    if (tree->skippedTriangles() > 0 && scene())
        engine().log().write("mesh collider on " + node()->path() + ": mesh \"" + mesh->name + "\" has " +
                             std::to_string(tree->skippedTriangles()) +
                             " triangles with bad indices, bad corners or no area; rays pass through them");
    m_treeBounds = tree->bounds();
    m_tree = std::move(tree);
    m_treeMesh = mesh;
    m_treeVersion = mesh->version;
    m_treePositions = mesh->positions.size();
    m_treeIndices = mesh->indices.size();
    return m_tree.get();
}

size_t MeshCollider::hittableTriangles() {
    const TriangleBvh* tree = currentTree();
    return tree ? tree->triangleCount() : 0;
}

bool MeshCollider::localBounds(Bounds& out) {
    const TriangleBvh* tree = currentTree();
    if (!tree || tree->empty()) return false;
    out = m_treeBounds;
    return true;
}

bool MeshCollider::raycastLocal(const Vec3& origin, const Vec3& direction, float maxT, float& t, Vec3& normal) {
    const TriangleBvh* tree = currentTree();
    return tree && tree->raycast(origin, direction, maxT, t, normal);
}

}  // namespace fp
