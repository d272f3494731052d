#pragma once
// A scene: the root nodes of one screen of the game and the lifecycle of their components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Node.h"

namespace fp {

class Engine;
class Component;

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    Engine& engine() const { return m_engine; }

    size_t rootCount() const { return m_roots.size(); }
    Node* root(size_t i) const { return m_roots.at(i).get(); }
    Node* createNode(std::string name, Node* parent = nullptr);
    // Adds a built tree as a root; its components are set up if it is active and the scene is live.
    Node* addRoot(std::unique_ptr<Node> node);

    // By name anywhere in the scene (inactive nodes too), first in hierarchy order.
    Node* find(std::string_view name) const;
    // A slash path whose first element is a root's name.
    Node* findPath(std::string_view path) const;
    std::vector<Node*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (auto& r : m_roots)
            if (T* t = r->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : m_roots) {
            auto part = r->getComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    // Copy of `original` with its components and their field values, named
    // original name + "(Clone)". With a parent it keeps the original's local transform under
    // that parent; without, it is a root at the original's local transform.
    Node* instantiate(const Node& original, Node* parent = nullptr);
    Node* instantiate(const Node& original, const Vec3& worldPosition, const Quat& worldRotation,
                      Node* parent = nullptr);

    // Destroyed at the end of the frame: detached and gone before the next one.
    void destroy(Node* node);
    void destroy(Component* component);
    // Counts the calls above that destroyed something: unchanged, every node and component
    // seen before is still there.
    uint64_t destroyRequests() const { return m_destroyRequests; }
    // Changes whenever a node joins, leaves or moves in the hierarchy, or a component is added
    // or removed: unchanged, lists of nodes or components found in the scene still hold. No two
    // scenes share a value, so a new scene at an old one's address is not taken for it.
    uint64_t hierarchyChanges() const { return m_hierarchyChanges; }
    // Changes with the hierarchy and also whenever a node is shown or hidden, a component is
    // enabled or disabled, a tag changes or something is marked for destruction: unchanged,
    // whatever was found by walking the scene is found again the same.
    uint64_t structureChanges() const { return m_structureChanges; }

    // findComponents<T>() of active nodes, kept between calls while the scene's structure is
    // unchanged: per-frame users (cameras, canvases) do not walk the whole scene each frame.
    template <class T>
    std::vector<T*> activeComponents() {
        FoundComponents& found = m_foundComponents[std::type_index(typeid(T))];
        if (!found.valid || found.at != m_structureChanges) {
            found.list.clear();
            for (T* t : findComponents<T>()) found.list.push_back(t);
            found.at = m_structureChanges;
            found.valid = true;
        }
        std::vector<T*> out;
        out.reserve(found.list.size());
        for (Component* c : found.list) out.push_back(static_cast<T*>(c));
        return out;
    }
    // findAllWithTag, kept the same way.
    const std::vector<Node*>& nodesWithTag(std::string_view tag);

    // Engine hooks.
    bool isLive() const { return m_live; }
    void goLive();                 // set up every active node of a freshly loaded scene
    void runPendingStarts();       // scene start of components before their first frame
    void runUpdates();             // per-frame routines in hierarchy order
    void flushDestroys();          // end-of-frame destruction
    void tearDown();               // the scene is being unloaded
    void onActivationChanged(Node& node, bool nowActive);
    void onComponentEnabledChanged(Component& c, bool nowEnabled);
    void onComponentAttached(Component& c);
    void onNodeReparented(Node& node, bool wasActive);

    // Builds a copy of a tree that is not part of any scene (used for templates, too).
    static std::unique_ptr<Node> cloneTree(const Node& original, const Engine& engine, bool addCloneSuffix);

private:
    friend class Node;
    std::unique_ptr<Node> takeRoot(Node* node);
    void pushRoot(std::unique_ptr<Node> node);
    void collectComponents(std::vector<Component*>& out) const;
    // collectComponents, made again only after the structure changed.
    const std::vector<Component*>& runnableComponents();
    // Those of them with an update of their own.
    const std::vector<Component*>& updatingComponents();
    void hierarchyChanged() {
        ++m_hierarchyChanges;
        ++m_structureChanges;
    }
    void structureChanged() { ++m_structureChanges; }
    void destroyNow(Node* node);
    void disableSubtree(Node& node);
    void destroyComponentNow(Node& node, Component* c);

    Engine& m_engine;
    std::string m_name;
    std::vector<std::unique_ptr<Node>> m_roots;
    std::vector<Node*> m_pendingDestroy;
    std::vector<std::pair<Node*, Component*>> m_pendingComponentRemoval;
    bool m_live = false;
    bool m_tearingDown = false;
    uint64_t m_destroyRequests = 0;
    uint64_t m_hierarchyChanges = 0;
    uint64_t m_structureChanges = 0;
    // What runPendingStarts and runUpdates go through, in hierarchy order, and the structure
    // it was collected for.
    std::vector<Component*> m_runnable, m_updating;
    uint64_t m_runnableAt = 0;
    bool m_haveRunnable = false;
    // The structure at which runPendingStarts last found nothing to start: none can be waiting
    // until it changes (every way a component becomes ready to start changes it).
    uint64_t m_nothingToStartAt = 0;
    bool m_nothingToStart = false;
    struct FoundComponents {
        std::vector<Component*> list;
        uint64_t at = 0;
        bool valid = false;
    };
    std::unordered_map<std::type_index, FoundComponents> m_foundComponents;
    struct FoundNodes {
        std::vector<Node*> list;
        uint64_t at = 0;
    };
    std::unordered_map<std::string, FoundNodes> m_taggedNodes;
};

}  // namespace fp
