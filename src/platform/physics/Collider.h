#pragma once
// Colliders: shapes that ray casts can hit, placed by their node's world transform at the
// moment of the query (moved, turned, scaled in any way, re-parented). Only enabled colliders
// on nodes active in the hierarchy count; they sign up with the engine's collider list while
// they are active, so a query never walks the scene.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Geometry.h"

namespace fp {

struct Mesh;
struct RaycastHit;
class ColliderRegistry;
class TriangleBvh;
class Engine;
class PendingTrees;

class Collider : public Component {
public:
    ~Collider() override;

    void onEnable() override;
    void onDisable() override;

    // Nearest point of this collider on `ray` (unit direction) within maxDistance. Fills the
    // hit's collider, node, point, normal and distance (not the tag).
    bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit);
    // The world-space box around the collider where its node is now; false when it has no shape.
    bool worldBounds(Bounds& out);

protected:
    Collider() = default;
    // A copy is not signed up anywhere until its own node activates it.
    Collider(const Collider& other) : Component(other) {}

    // The shape in its node's space; false when there is nothing to hit.
    virtual bool localBounds(Bounds& out) = 0;
    // Nearest hit of origin + t * direction, 0 <= t <= maxT, in the node's space. The direction
    // is the world ray's carried into that space, so t is the world distance. `normal` is any
    // vector along the surface normal there.
    virtual bool raycastLocal(const Vec3& origin, const Vec3& direction, float maxT, float& t, Vec3& normal) = 0;

private:
    friend class ColliderRegistry;
    std::shared_ptr<ColliderRegistry> m_registry;
    size_t m_registryIndex = 0;
};

// Hits the triangles of a mesh from either side. Its triangle tree is built soon after it is
// first shown, a few trees a frame (PendingTrees below: a stage of 48 pieces does not build
// them all in the frame it appears), or at once by the first ray that needs it, so a touch
// never waits for a frame; one tree is shared by every collider of the same mesh: the place
// and the loose piece of a fossil, every copy of a model. Its box is the mesh's own, worked out
// from its corners without a tree.
class MeshCollider : public ComponentOf<MeshCollider, Collider> {
public:
    std::shared_ptr<Mesh> mesh;

    ~MeshCollider() override;

    void onEnable() override;
    void onDisable() override;
    // Whether the tree for the current mesh is built (tests watch trees being spread over frames).
    bool hasTree() const;

    // Triangles the collider can hit (bad or flat ones are left out); 0 without a mesh.
    size_t hittableTriangles();

protected:
    bool localBounds(Bounds& out) override;
    bool raycastLocal(const Vec3& origin, const Vec3& direction, float maxT, float& t, Vec3& normal) override;

private:
    friend class PendingTrees;
    // The triangle tree of `mesh`, rebuilt when the mesh is swapped or its version changes.
    const TriangleBvh* currentTree();
    void leavePending();

    // The list this collider waits on, if any; a copy starts on none.
    struct PendingLink {
        std::shared_ptr<PendingTrees> list;
        PendingLink() = default;
        PendingLink(const PendingLink&) {}
        PendingLink& operator=(const PendingLink&) { return *this; }
    };
    PendingLink m_pending;
    bool cornerBounds(Bounds& out);

    std::shared_ptr<const TriangleBvh> m_tree;
    Bounds m_treeBounds;  // a copy kept here: the first test of every ray reads it
    // Held so that its address cannot be reused by another mesh while the tree refers to it.
    std::shared_ptr<Mesh> m_treeMesh;
    uint64_t m_treeVersion = 0;
    size_t m_treePositions = 0;
    size_t m_treeIndices = 0;
    // The box around the corners, for the version of the mesh it was worked out for.
    Bounds m_corners;
    std::weak_ptr<Mesh> m_cornersMesh;
    uint64_t m_cornersVersion = 0;
    size_t m_cornersCount = 0;
    bool m_hasCorners = false;
};

// The mesh colliders of an engine shown without their tree yet: after each frame, trees are
// built for them in the order they were shown until kFrameBudgetSeconds have gone (at least
// one a frame), from the frame after they were shown on (the frame that shows many, a stage
// being built, has done enough).
class PendingTrees : public std::enable_shared_from_this<PendingTrees> {
public:
    static constexpr double kFrameBudgetSeconds = 0.002;

    // The engine's list, made (and hooked into the end of the frame) on first use.
    static std::shared_ptr<PendingTrees> of(Engine& engine);
    void add(MeshCollider& collider);
    // A collider not shown yet whose tree will be wanted (in a model read ahead of its showing):
    // built the same way, in frames in which no shown one waits. Copies made of it later take
    // its tree with them.
    void addAhead(MeshCollider& collider);
    void remove(MeshCollider& collider);
    size_t waiting() const { return m_waiting.size() + m_ahead.size(); }
    void buildSome(double budgetSeconds);

private:
    std::vector<MeshCollider*> m_waiting, m_ahead;
    size_t m_shownThisFrame = 0;  // how many of the last in m_waiting were shown this frame
};

// A box given by its centre and size in its node's space. A ray that starts inside the box
// does not hit it.
class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

protected:
    bool localBounds(Bounds& out) override;
    bool raycastLocal(const Vec3& origin, const Vec3& direction, float maxT, float& t, Vec3& normal) override;
};

}  // namespace fp
