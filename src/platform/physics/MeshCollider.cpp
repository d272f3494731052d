/*
 * Decides when a mesh's triangle tree is built and who shares it. A collider being enabled takes a
 * tree that another one already holds, or else joins PendingTrees, whose after-frame hook builds
 * trees within a time budget. A ray goes through currentTree and builds at once if it has to.
 * SharedTrees serves the whole process but holds only weak references, so a tree lives as long as
 * some collider keeps it. Nothing here locks, so these calls must not overlap on several threads.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <chrono>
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
    // The tree some collider already holds for this mesh as it is now, or nullptr.
    std::shared_ptr<const TriangleBvh> existing(const std::shared_ptr<Mesh>& mesh) {
        const Mesh* shape = mesh.get();
        auto it = shape ? m_entries.find(shape) : m_entries.end();
        if (it == m_entries.end()) return nullptr;
        const Entry& e = it->second;
        std::shared_ptr<const TriangleBvh> tree = e.tree.lock();
        // The map is keyed by address, and a new mesh can land on the address of a destroyed one;
        // the old weak pointer has then expired and fails the comparison. The two counts also
        // catch arrays that were resized without a new version.
        if (tree && e.mesh.lock() == mesh && e.version == shape->version && e.positions == shape->positions.size() &&
            e.indices == shape->indices.size())
            return tree;
        return nullptr;
    }
    // `built` tells the caller whether this call did the work or only found a tree that was
    // already there.
    std::shared_ptr<const TriangleBvh> treeOf(const std::shared_ptr<Mesh>& mesh, bool& built) {
        built = false;
        if (auto tree = existing(mesh)) return tree;
        Entry& e = m_entries[mesh.get()];
        auto tree = std::make_shared<const TriangleBvh>(*mesh);
        built = true;
        e = {mesh, tree, mesh->version, mesh->positions.size(), mesh->indices.size()};
        // The 257th build since the last sweep starts another. The entry just written survives it,
        // because `mesh` and `tree` are still held here.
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

// PendingTrees keeps raw pointers, so a collider that is still waiting must come off the list
// before its memory goes.
MeshCollider::~MeshCollider() { leavePending(); }

void MeshCollider::onEnable() {
    Collider::onEnable();
    // hasTree() is also true without a mesh, so a collider with nothing to build is not queued.
    if (!scene() || hasTree()) return;
    // A tree another collider holds for the same mesh costs nothing to take.
    if (mesh && sharedTrees().existing(mesh)) {
        currentTree();
        return;
    }
    // One that addAhead has already listed keeps its place there; adding it again would list it
    // twice.
    if (!m_pending.list) PendingTrees::of(engine())->add(*this);
}

void MeshCollider::onDisable() {
    leavePending();
    Collider::onDisable();
}

void MeshCollider::leavePending() {
    if (!m_pending.list) return;
    std::shared_ptr<PendingTrees> list = m_pending.list;  // may hold the last reference
    list->remove(*this);
}

bool MeshCollider::hasTree() const {
    return !mesh || (m_tree && m_treeMesh == mesh && m_treeVersion == mesh->version &&
                     m_treePositions == mesh->positions.size() && m_treeIndices == mesh->indices.size());
}

const TriangleBvh* MeshCollider::currentTree() {
    if (!mesh) {
        m_tree.reset();
        m_treeMesh.reset();
        return nullptr;
    }
    if (hasTree()) return m_tree.get();

    bool built = false;
    auto tree = sharedTrees().treeOf(mesh, built);
    // Only the call that built the tree reports, so colliders sharing it do not repeat the
    // message. Without a scene there is no engine to log through.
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
    // Once a tree is held, a mesh that has changed since is rebuilt here, so the box agrees with
    // what rays can hit.
    const TriangleBvh* tree = currentTree();
    if (!tree || tree->empty()) return false;
    out = m_treeBounds;
    return true;
}

// The box around the mesh's corners, worked out once per version of the mesh.
bool MeshCollider::cornerBounds(Bounds& out) {
    const std::shared_ptr<Mesh> shape = mesh;
    if (!shape) return false;
    // Finding no finite corner is remembered as well: m_hasCorners stays false and the scan is not
    // repeated until the mesh, its version or its corner count changes.
    const bool known = m_cornersMesh.lock() == shape && m_cornersVersion == shape->version &&
                       m_cornersCount == shape->positions.size();
    if (!known) {
        m_cornersMesh = shape;
        m_cornersVersion = shape->version;
        m_cornersCount = shape->positions.size();
        m_hasCorners = false;
        // Corners count whether or not a triangle uses them, so this box can be larger than the
        // tree's, which covers only the kept triangles.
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

std::shared_ptr<PendingTrees> PendingTrees::of(Engine& engine) {
    if (PendingTrees* existing = engine.service<PendingTrees>()) return existing->shared_from_this();
    auto created = std::make_shared<PendingTrees>();
    engine.setService(created);
    // The hook holds the list weakly, so it does not keep the list alive and does nothing once the
    // list is gone.
    std::weak_ptr<PendingTrees> weak = created;
    engine.addFrameHook(Engine::Phase::AfterFrame, [weak] {
        if (auto list = weak.lock()) list->buildSome(kFrameBudgetSeconds);
    });
    return created;
}

// The caller must make sure the collider is on no list yet. New ones go to the end, which is what
// lets m_shownThisFrame describe the tail of m_waiting.
void PendingTrees::add(MeshCollider& collider) {
    collider.m_pending.list = shared_from_this();
    m_waiting.push_back(&collider);
    ++m_shownThisFrame;
}

void PendingTrees::addAhead(MeshCollider& collider) {
    if (collider.m_pending.list || collider.hasTree()) return;
    collider.m_pending.list = shared_from_this();
    m_ahead.push_back(&collider);
}

void PendingTrees::remove(MeshCollider& collider) {
    if (collider.m_pending.list.get() != this) return;
    const auto shown = std::find(m_waiting.begin(), m_waiting.end(), &collider);
    // Counts back from the end. With five waiting and two shown this frame, index 3 is two from
    // the end and lowers the count, while index 2 is three from the end and does not.
    if (shown != m_waiting.end() && m_waiting.end() - shown <= static_cast<std::ptrdiff_t>(m_shownThisFrame))
        --m_shownThisFrame;
    for (auto* list : {&m_waiting, &m_ahead}) list->erase(std::remove(list->begin(), list->end(), &collider), list->end());
    collider.m_pending.list.reset();
}

void PendingTrees::buildSome(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // With 50 waiting, 48 of them shown this frame, only the first 2 may be built now. Clearing
    // the count makes the rest ready for the next call.
    const size_t shownBefore = m_waiting.size() - m_shownThisFrame;
    m_shownThisFrame = 0;
    // Those read ahead only while no shown one waits.
    std::vector<MeshCollider*>& list = m_waiting.empty() ? m_ahead : m_waiting;
    const size_t ready = m_waiting.empty() ? m_ahead.size() : shownBefore;
    size_t done = 0;
    while (done < ready) {
        MeshCollider& collider = *list[done++];
        // The link goes now but the slot is erased only after the loop, so nothing may join or
        // leave this list during a build: `done` counts slots from the front.
        collider.m_pending.list.reset();
        collider.currentTree();
        // The clock is read after a build, so one tree is built even when it alone exceeds the
        // budget. A collider whose tree a ray has already built passes through almost for free.
        if (std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds) break;
    }
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace fp
