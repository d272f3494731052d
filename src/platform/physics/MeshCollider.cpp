#include "platform/physics/Collider.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/TriangleBvh.h"
#include "platform/render/Mesh.h"

namespace fp {

namespace {

// One tree per mesh and version, shared while any collider holds it.
class SharedTrees {
public:
    std::shared_ptr<const TriangleBvh> treeOf(const std::shared_ptr<Mesh>& mesh, bool& built) {
        built = false;
        Entry& e = m_entries[mesh.get()];
        std::shared_ptr<Mesh> owner = e.mesh.lock();
        std::shared_ptr<const TriangleBvh> tree = e.tree.lock();
        if (tree && owner == mesh && e.version == mesh->version && e.positions == mesh->positions.size() &&
            e.indices == mesh->indices.size())
            return tree;
        tree = std::make_shared<const TriangleBvh>(*mesh);
        built = true;
        e = {mesh, tree, mesh->version, mesh->positions.size(), mesh->indices.size()};
        if (++m_sinceSweep > 256) sweep();
        return tree;
    }

private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        std::weak_ptr<const TriangleBvh> tree;
        uint64_t version = 0;
        size_t positions = 0, indices = 0;
    };
    void sweep() {
        m_sinceSweep = 0;
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->second.mesh.expired() || it->second.tree.expired() ? m_entries.erase(it) : std::next(it);
    }
    std::unordered_map<const Mesh*, Entry> m_entries;
    int m_sinceSweep = 0;
};

SharedTrees& sharedTrees() {
    static SharedTrees trees;
    return trees;
}

}  // namespace

void MeshCollider::onEnable() {
    Collider::onEnable();
    if (scene()) currentTree();
}

const TriangleBvh* MeshCollider::currentTree() {
    if (!mesh) {
        m_tree.reset();
        m_treeMesh.reset();
        return nullptr;
    }
    bool upToDate = m_tree && m_treeMesh == mesh && m_treeVersion == mesh->version &&
                    m_treePositions == mesh->positions.size() && m_treeIndices == mesh->indices.size();
    if (upToDate) return m_tree.get();

    bool built = false;
    auto tree = sharedTrees().treeOf(mesh, built);
    if (built && tree->skippedTriangles() > 0 && scene())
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
    if (!mesh || mesh->indices.size() < 3) return false;
    if (!m_tree) return cornerBounds(out);  // asking for the box builds no tree
    const TriangleBvh* tree = currentTree();
    if (!tree || tree->empty()) return false;
    out = m_treeBounds;
    return true;
}

// The box around the mesh's corners, worked out once per version of the mesh.
bool MeshCollider::cornerBounds(Bounds& out) {
    const std::shared_ptr<Mesh> shape = mesh;
    if (!shape) return false;
    const bool known = m_cornersMesh.lock() == shape && m_cornersVersion == shape->version &&
                       m_cornersCount == shape->positions.size();
    if (!known) {
        m_cornersMesh = shape;
        m_cornersVersion = shape->version;
        m_cornersCount = shape->positions.size();
        m_hasCorners = false;
        for (const Vec3& p : shape->positions) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
            if (!m_hasCorners) m_corners = {p, p};
            m_corners.encapsulate(p);
            m_hasCorners = true;
        }
    }
    if (m_hasCorners) out = m_corners;
    return m_hasCorners;
}

bool MeshCollider::raycastLocal(const Vec3& origin, const Vec3& direction, float maxT, float& t, Vec3& normal) {
    const TriangleBvh* tree = currentTree();
    return tree && tree->raycast(origin, direction, maxT, t, normal);
}

}  // namespace fp
