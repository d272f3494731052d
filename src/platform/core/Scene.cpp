/*
 * Owns the node trees of a scene and drives the callbacks of their components. Once goLive() has
 * run, onActivationChanged() calls awake() and onEnable() on what becomes active, and
 * disableSubtree() reverses the enabling. The per-frame passes, runPendingStarts() and
 * runUpdates(), work from lists that are collected again only when m_structureChanges differs from
 * the value they were made at, so a change that affects those lists has to raise that counter.
 * Destruction has two stages: destroy() marks and queues, then flushDestroys() runs the last
 * callbacks and frees the memory.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

namespace fp {

namespace {
// Gives each scene its own range of counter values: the first starts at 1 << 40, the second at 2
// << 40, so the ranges meet only after 2^40 changes in one scene. No start is 0, so a new
// FoundNodes, whose `at` is 0, counts as out of date.
uint64_t firstHierarchyValue() {
    static std::atomic<uint64_t> scenesMade{0};
    return ++scenesMade << 40;
}
}  // namespace

// m_structureChanges copies m_hierarchyChanges, which works because the class declares
// m_hierarchyChanges first.
Scene::Scene(Engine& engine, std::string name)
    : m_engine(engine), m_name(std::move(name)), m_hierarchyChanges(firstHierarchyValue()),
      m_structureChanges(m_hierarchyChanges) {}

Scene::~Scene() {
    if (m_live && !m_tearingDown) tearDown();
}

Node* Scene::createNode(std::string name, Node* parent) {
    auto node = std::make_unique<Node>(std::move(name));
    if (parent) return parent->addChild(std::move(node));
    return addRoot(std::move(node));
}

// Activation comes last, so awake() and onEnable() run when the node already knows its scene and
// is listed in m_roots.
Node* Scene::addRoot(std::unique_ptr<Node> node) {
    Node* raw = node.get();
    raw->m_parent = nullptr;
    raw->setSceneRecursive(this);
    m_roots.push_back(std::move(node));
    hierarchyChanged();
    raw->markLayoutChanged();
    if (m_live && raw->activeSelf()) onActivationChanged(*raw, true);
    return raw;
}

// Hands ownership to the caller without running callbacks; the result is null when `node` is not a
// root.
std::unique_ptr<Node> Scene::takeRoot(Node* node) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [node](auto& p) { return p.get() == node; });
    if (it == m_roots.end()) return nullptr;
    auto out = std::move(*it);
    m_roots.erase(it);
    hierarchyChanged();
    return out;
}

// Unlike addRoot(), this neither activates the tree nor marks its layout, so the caller has to
// deal with both.
void Scene::pushRoot(std::unique_ptr<Node> node) {
    node->setSceneRecursive(this);
    m_roots.push_back(std::move(node));
    hierarchyChanged();
}

Node* Scene::find(std::string_view name) const {
    for (auto& r : m_roots)
        if (Node* n = r->findInSubtree(name)) return n;
    return nullptr;
}

// For "a/b/c" the root must be named "a" and "b/c" is looked up below it. Roots may share a name:
// when the rest is not found under one, the next is tried.
Node* Scene::findPath(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : m_roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Node* n = r->find(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

std::vector<Node*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<Node*> out;
    for (auto& r : m_roots)
        r->visit([&](Node& n) {
            if (n.compareTag(tag)) out.push_back(&n);
            return true;
        });
    return out;
}

// The reference points at the kept list, which a later call with the same tag overwrites once the
// structure has changed. Copy it if the loop over it may change the scene and ask again.
const std::vector<Node*>& Scene::nodesWithTag(std::string_view tag) {
    auto it = m_taggedNodes.find(std::string(tag));
    if (it == m_taggedNodes.end()) it = m_taggedNodes.emplace(std::string(tag), FoundNodes{}).first;
    FoundNodes& found = it->second;
    if (found.at != m_structureChanges) {
        found.list = findAllWithTag(tag);
        found.at = m_structureChanges;
    }
    return found.list;
}

// Works in two phases. The first copies nodes and components and records which copy stands for
// which original; the second redirects references. They cannot be merged, because a component may
// refer to a node further down the tree that has no copy yet.
std::unique_ptr<Node> Scene::cloneTree(const Node& original, const Engine& engine, bool addCloneSuffix) {
    std::map<const Node*, Node*> nodeMap;
    std::map<const Component*, Component*> componentMap;
    std::vector<Component*> copies;

    auto copyNode = [&](auto& self, const Node& src) -> std::unique_ptr<Node> {
        auto dst = std::make_unique<Node>(src.m_name);
        dst->m_tag = src.m_tag;
        dst->m_layer = src.m_layer;
        dst->m_active = src.m_active;
        dst->m_localPosition = src.m_localPosition;
        dst->m_localRotation = src.m_localRotation;
        dst->m_localScale = src.m_localScale;
        nodeMap[&src] = dst.get();
        for (auto& c : src.m_components) {
            // A component already marked for removal is still in the list until the flush, but
            // must not come back to life in the copy.
            if (src.isComponentRemoved(c.get())) continue;
            auto copy = c->clone();
            copy->m_node = dst.get();
            componentMap[c.get()] = copy.get();
            copies.push_back(copy.get());
            dst->m_components.push_back(std::move(copy));
        }
        for (auto& ch : src.m_children) {
            auto child = self(self, *ch);
            child->m_parent = dst.get();
            dst->m_children.push_back(std::move(child));
        }
        return dst;
    };
    auto root = copyNode(copyNode, original);
    if (addCloneSuffix) root->m_name += "(Clone)";

    Remap remap;
    // A reference to something outside the copied tree, or a null one, is not in the map and stays
    // as it is.
    remap.node = [&](Node* n) -> Node* {
        auto it = nodeMap.find(n);
        return it == nodeMap.end() ? n : it->second;
    };
    remap.component = [&](Component* c) -> Component* {
        auto it = componentMap.find(c);
        return it == componentMap.end() ? c : it->second;
    };
    for (Component* c : copies) engine.registry().remapReferences(*c, remap);
    return root;
}

Node* Scene::instantiate(const Node& original, Node* parent) {
    auto copy = cloneTree(original, m_engine, true);
    if (parent) return parent->addChild(std::move(copy));
    return addRoot(std::move(copy));
}

// The transform is set before the copy joins the scene, so its first callbacks already see the
// final place. The local scale stays that of the original.
Node* Scene::instantiate(const Node& original, const Vec3& worldPosition, const Quat& worldRotation, Node* parent) {
    auto copy = cloneTree(original, m_engine, true);
    if (parent) {
        copy->m_localPosition = parent->inverseTransformPoint(worldPosition);
        // Removes the parent's rotation from the wanted one: under a parent turned 90 degrees
        // about Y, a world rotation of 90 degrees about Y becomes the identity. Normalizing
        // removes rounding drift.
        copy->m_localRotation = glm::normalize(glm::inverse(parent->rotation()) * worldRotation);
        return parent->addChild(std::move(copy));
    }
    copy->m_localPosition = worldPosition;
    copy->m_localRotation = worldRotation;
    return addRoot(std::move(copy));
}

// Marks the whole subtree at once but frees nothing, so pointers to it hold until flushDestroys().
// A node below one already marked is ignored; a child destroyed before its parent leaves both in
// the queue, which the flush sorts out.
void Scene::destroy(Node* node) {
    if (!node || node->m_destroyed) return;
    node->visit([](Node& n) {
        n.m_destroyed = true;
        return true;
    });
    m_pendingDestroy.push_back(node);
    ++m_destroyRequests;
    structureChanged();
}

// The component stays in its node's list until the flush; m_removedComponents is what hides it
// meanwhile and makes a second call do nothing.
void Scene::destroy(Component* component) {
    if (!component || !component->node()) return;
    Node* n = component->node();
    if (n->isComponentRemoved(component)) return;
    n->m_removedComponents.push_back(component);
    m_pendingComponentRemoval.emplace_back(n, component);
    ++m_destroyRequests;
    structureChanged();
}

// m_live has to be set first, since onActivationChanged() does nothing without it. The roots are
// copied because a callback may add another one, which addRoot() then activates itself.
void Scene::goLive() {
    m_live = true;
    structureChanged();
    std::vector<Node*> roots;
    for (auto& r : m_roots) roots.push_back(r.get());
    for (Node* r : roots)
        if (r->activeSelf()) onActivationChanged(*r, true);
}

void Scene::onActivationChanged(Node& node, bool nowActive) {
    if (!m_live || m_tearingDown) return;
    if (!nowActive) {
        disableSubtree(node);
        return;
    }
    // Nodes and components are gathered before any callback runs, as callbacks may change the
    // lists being walked. Returning false skips everything below a hidden node.
    std::vector<Node*> nodes;
    node.visit([&](Node& n) {
        if (!n.activeSelf()) return false;
        nodes.push_back(&n);
        return true;
    });
    for (Node* n : nodes) {
        // An earlier callback may have hidden this node, so its state is read again here and once
        // more after awake().
        if (!n->activeInHierarchy()) continue;
        std::vector<Component*> comps;
        for (auto& c : n->m_components) comps.push_back(c.get());
        for (Component* c : comps) {
            if (n->isComponentRemoved(c)) continue;
            if (!c->m_awoken) {
                // The flag is set before the call, so an activation triggered from within awake()
                // cannot run it twice. A disabled component is awoken too; only onEnable() waits
                // for m_enabled.
                c->m_awoken = true;
                c->awake();
            }
            if (n->activeInHierarchy() && c->m_enabled && !c->m_enableCalled) {
                c->m_enableCalled = true;
                c->onEnable();
            }
        }
    }
}

void Scene::disableSubtree(Node& node) {
    std::vector<Node*> nodes;
    node.visit([&](Node& n) {
        // The top node is exempt because it may already be switched off when this runs. Hidden
        // descendants are skipped, having been disabled when they were hidden.
        if (&n != &node && !n.activeSelf()) return false;
        nodes.push_back(&n);
        return true;
    });
    for (Node* n : nodes) {
        std::vector<Component*> comps;
        for (auto& c : n->m_components) comps.push_back(c.get());
        for (Component* c : comps) {
            if (c->m_enableCalled) {
                c->m_enableCalled = false;
                c->onDisable();
            }
            // Sequences end here even for a disabled component. Disabling just the component, in
            // onComponentEnabledChanged(), leaves them running.
            m_engine.scheduler().stopAll(c);
        }
    }
}

// m_enableCalled keeps onEnable() and onDisable() strictly paired. A component not yet awoken is
// left alone: onActivationChanged() enables it after its awake().
void Scene::onComponentEnabledChanged(Component& c, bool nowEnabled) {
    structureChanged();
    if (!m_live || m_tearingDown || !c.node()->activeInHierarchy() || !c.m_awoken) return;
    if (nowEnabled && !c.m_enableCalled) {
        c.m_enableCalled = true;
        c.onEnable();
    } else if (!nowEnabled && c.m_enableCalled) {
        c.m_enableCalled = false;
        c.onDisable();
    }
}

// On an inactive node nothing is called now; m_awoken stays false and the node's later activation
// does the work.
void Scene::onComponentAttached(Component& c) {
    hierarchyChanged();
    if (!m_live || m_tearingDown || !c.node()->activeInHierarchy()) return;
    c.m_awoken = true;
    c.awake();
    if (c.m_enabled && c.node()->activeInHierarchy() && !c.m_enableCalled) {
        c.m_enableCalled = true;
        c.onEnable();
    }
}

// `wasActive` must be read before the move. Callbacks run only if the new parent changes the
// effective state.
void Scene::onNodeReparented(Node& node, bool wasActive) {
    hierarchyChanged();
    bool now = node.activeInHierarchy();
    if (now != wasActive) onActivationChanged(node, now);
}

void Scene::collectComponents(std::vector<Component*>& out) const {
    for (auto& r : m_roots)
        r->visit([&](Node& n) {
            if (!n.activeSelf() || n.m_destroyed) return false;
            for (auto& c : n.m_components)
                if (c->m_enabled && !n.isComponentRemoved(c.get())) out.push_back(c.get());
            return true;
        });
}

const std::vector<Component*>& Scene::runnableComponents() {
    if (!m_haveRunnable || m_runnableAt != m_structureChanges) {
        m_runnable.clear();
        collectComponents(m_runnable);
        m_updating.clear();
        std::copy_if(m_runnable.begin(), m_runnable.end(), std::back_inserter(m_updating),
                     [](const Component* c) { return c->hasUpdate(); });
        m_runnableAt = m_structureChanges;
        m_haveRunnable = true;
    }
    return m_runnable;
}

const std::vector<Component*>& Scene::updatingComponents() {
    runnableComponents();
    return m_updating;
}

// Repeats because a start() may bring in components that need starting too. If A creates B, pass
// one starts A, pass two starts B and pass three finds nothing and records that. After eight
// passes the remainder waits for the next call.
void Scene::runPendingStarts() {
    if (m_nothingToStart && m_nothingToStartAt == m_structureChanges) return;
    for (int pass = 0; pass < 8; ++pass) {
        // A copy: a start may change the scene, and with it the kept list.
        const std::vector<Component*> comps = runnableComponents();
        bool any = false;
        for (Component* c : comps) {
            if (c->m_started || !c->m_awoken || !c->isActiveAndEnabled() || c->node()->m_destroyed) continue;
            c->m_started = true;
            any = true;
            c->start();
        }
        if (!any) {
            m_nothingToStart = true;
            m_nothingToStartAt = m_structureChanges;
            return;
        }
    }
}

void Scene::runUpdates() {
    // Walked in place: nothing an update does remakes the list before the next frame.
    const std::vector<Component*>& comps = updatingComponents();
    // The checks are repeated per component because an earlier update in this loop may have
    // disabled or destroyed a later one. Its pointer still holds, as destroy() only marks.
    for (Component* c : comps)
        if (c->m_started && c->isActiveAndEnabled() && !c->node()->m_destroyed && !c->node()->isComponentRemoved(c))
            c->update();
}

void Scene::destroyComponentNow(Node& node, Component* c) {
    if (c->m_enableCalled) {
        c->m_enableCalled = false;
        c->onDisable();
    }
    m_engine.scheduler().stopAll(c);
    if (c->m_awoken) c->onDestroy();
    auto it = std::find_if(node.m_components.begin(), node.m_components.end(), [c](auto& p) { return p.get() == c; });
    // Erasing frees the component. Below this line `c` is used only as a value to compare, never
    // dereferenced.
    if (it != node.m_components.end()) node.m_components.erase(it);
    hierarchyChanged();
    node.m_removedComponents.erase(std::remove(node.m_removedComponents.begin(), node.m_removedComponents.end(), c),
                                   node.m_removedComponents.end());
}

// The whole subtree is disabled before the first onDestroy(), so no component there is still
// enabled when its neighbours go.
void Scene::destroyNow(Node* node) {
    if (node->activeInHierarchy()) disableSubtree(*node);
    std::vector<Node*> nodes;
    node->visit([&](Node& n) {
        nodes.push_back(&n);
        return true;
    });
    for (Node* n : nodes)
        for (auto& c : n->m_components) {
            m_engine.scheduler().stopAll(c.get());
            if (c->m_awoken) {
                // Cleared first so that onDestroy() runs once at most.
                c->m_awoken = false;
                c->onDestroy();
            }
        }
    std::unique_ptr<Node> owned = node->m_parent ? node->detach() : takeRoot(node);
    hierarchyChanged();
    // `owned` goes out of scope here: the subtree is freed.
}

void Scene::flushDestroys() {
    // Callbacks may destroy more, which lands in the emptied queues and is handled in the next
    // round, up to 64 rounds.
    for (int guard = 0; guard < 64 && (!m_pendingDestroy.empty() || !m_pendingComponentRemoval.empty()); ++guard) {
        auto removals = std::move(m_pendingComponentRemoval);
        m_pendingComponentRemoval.clear();
        for (auto& [node, c] : removals)
            if (!node->m_destroyed) destroyComponentNow(*node, c);

        auto pending = std::move(m_pendingDestroy);
        m_pendingDestroy.clear();
        // A node whose ancestor is also pending goes with that ancestor.
        std::vector<Node*> tops;
        // With a child and its parent both queued, only the parent is kept. Destroying the child
        // as well could touch memory already freed with the parent.
        for (Node* n : pending) {
            bool covered = false;
            for (Node* other : pending)
                if (other != n && n->isChildOf(other)) covered = true;
            if (!covered && std::find(tops.begin(), tops.end(), n) == tops.end()) tops.push_back(n);
        }
        for (Node* n : tops) destroyNow(n);
    }
}

void Scene::tearDown() {
    std::vector<Node*> roots;
    for (auto& r : m_roots) roots.push_back(r.get());
    for (Node* r : roots)
        if (r->activeSelf()) disableSubtree(*r);
    // Set only after the disabling; from here on, changes made by onDestroy() no longer trigger
    // activation callbacks. Hidden nodes are visited too, since their components may have been
    // awoken earlier.
    m_tearingDown = true;
    for (Node* r : roots)
        r->visit([&](Node& n) {
            for (auto& c : n.m_components) {
                m_engine.scheduler().stopAll(c.get());
                if (c->m_awoken) {
                    c->m_awoken = false;
                    c->onDestroy();
                }
            }
            return true;
        });
    // The queues hold bare pointers into the trees, so they are emptied along with the roots.
    m_pendingDestroy.clear();
    m_pendingComponentRemoval.clear();
    m_roots.clear();
    m_live = false;
    hierarchyChanged();
}

}  // namespace fp
