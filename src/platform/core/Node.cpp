/*
 * Implements the tree of named nodes, with their transforms and components. A parent owns its
 * children and a scene owns its roots, while m_parent and m_scene are plain back pointers that
 * must be updated with every move. World values are worked out on each call by walking up the
 * parents, so nothing has to be refreshed when an ancestor moves. Changes to the tree first relink
 * the nodes, then mark the layout, and tell the scene last.
 */
#include "platform/core/Node.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace fp {

Node::Node(std::string name) : m_name(std::move(name)) {}

Node::~Node() {
    // Children first, then our components (their destructors may still look at the node).
    m_children.clear();
    m_components.clear();
}

void Node::setTag(std::string tag) {
    if (m_tag == tag) return;
    m_tag = std::move(tag);
    if (m_scene) m_scene->structureChanged();
}

Node* Node::child(size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }

// A root takes its position from the scene's list of roots; a root without a scene reports 0.
int Node::siblingIndex() const {
    if (!m_parent) {
        if (!m_scene) return 0;
        for (size_t i = 0; i < m_scene->rootCount(); ++i)
            if (m_scene->root(i) == this) return static_cast<int>(i);
        return 0;
    }
    for (size_t i = 0; i < m_parent->m_children.size(); ++i)
        if (m_parent->m_children[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index counts positions after this node has been taken out. Moving B to 2 in A B C D leaves A
// C D and then gives A C B D. Values out of range are clamped, so 9 puts it last and -1 first.
// Roots are not moved.
void Node::setSiblingIndex(int index) {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    int current = siblingIndex();
    auto self = std::move(siblings[static_cast<size_t>(current)]);
    siblings.erase(siblings.begin() + current);
    size_t target = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(target), std::move(self));
    if (m_scene) m_scene->hierarchyChanged();
}

// A node counts as a child of itself; setParent() relies on this to refuse the node as its own
// parent.
bool Node::isChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->m_parent)
        if (n == ancestor) return true;
    return false;
}

Node* Node::root() {
    Node* n = this;
    while (n->m_parent) n = n->m_parent;
    return n;
}

void Node::setSceneRecursive(Scene* scene) {
    m_scene = scene;
    for (auto& c : m_children) c->setSceneRecursive(scene);
}

// Hands ownership to the caller, so dropping the result destroys the node. It returns null for a
// node without a parent, and m_scene is left as it was for the caller to update.
std::unique_ptr<Node> Node::detach() {
    std::unique_ptr<Node> self;
    auto take = [&](std::vector<std::unique_ptr<Node>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
        if (it != list.end()) {
            self = std::move(*it);
            list.erase(it);
        }
    };
    if (m_parent) take(m_parent->m_children);
    m_parent = nullptr;
    return self;
}

// The child must not be null, nor still be held by another parent, as it is not removed from
// there.
Node* Node::addChild(std::unique_ptr<Node> child) {
    Node* raw = child.get();
    // A tree that comes from outside the scene (a copy, a new node) was never active here.
    bool wasActive = raw->m_scene && raw->m_scene == m_scene && raw->activeInHierarchy();
    // Set only after wasActive is read, because activeInHierarchy() would otherwise already answer
    // for the new parent.
    raw->m_parent = this;
    raw->setSceneRecursive(m_scene);
    m_children.push_back(std::move(child));
    raw->markLayoutChanged();
    if (m_scene) m_scene->onNodeReparented(*raw, wasActive);
    return raw;
}

Node* Node::createChild(std::string name) { return addChild(std::make_unique<Node>(std::move(name))); }

void Node::setParent(Node* newParent, bool keepWorld) {
    if (newParent == m_parent) return;
    if (newParent && newParent->isChildOf(this)) return;  // would make a cycle
    // World values and the active state depend on the ancestors, so they are read before the node
    // is unlinked.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = activeInHierarchy();
    Scene* scene = m_scene;

    std::unique_ptr<Node> self = m_parent ? detach() : (scene ? scene->takeRoot(this) : nullptr);
    if (!self) return;  // a free template root: its owner keeps it

    if (newParent) {
        m_parent = newParent;
        setSceneRecursive(newParent->m_scene);
        newParent->m_children.push_back(std::move(self));
    } else {
        m_parent = nullptr;
        scene->pushRoot(std::move(self));
    }
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        // Parent scale is divided out per axis: world scale 6 under a parent scale of 2 gives
        // local 3. On an axis where the parent scale is about zero, the world scale is used
        // unchanged.
        Vec3 parentScale = m_parent ? m_parent->lossyScale() : Vec3(1);
        auto safeDiv = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
        m_localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                        safeDiv(worldScale.z, parentScale.z)};
    }
    markLayoutChanged();
    if (m_scene) m_scene->onNodeReparented(*this, wasActive);
}

// The walk stops at the first ancestor already flagged, which assumes that everything above it is
// flagged too. Code that clears these flags must not leave a flagged node under a cleared
// ancestor, or later changes below will not reach the root.
void Node::markLayoutChanged() {
    m_layoutChanged = true;
    for (Node* n = m_parent; n && !n->m_layoutChangedBelow; n = n->m_parent) n->m_layoutChangedBelow = true;
}

namespace {
// One observer for the whole process, shared by all trees; null means that misses go unreported.
Node::LookupMissObserver g_lookupMissObserver = nullptr;

void reportMiss(const Node& under, std::string_view nameOrPath) {
    if (g_lookupMissObserver) g_lookupMissObserver(under, nameOrPath);
}

// Looks at direct children only; among equal names the first in sibling order wins. It does not
// report a miss, so that find() can report the whole path once.
Node* childNamed(const Node& node, std::string_view name) {
    for (size_t i = 0; i < node.childCount(); ++i)
        if (node.child(i)->name() == name) return node.child(i);
    return nullptr;
}
}  // namespace

void Node::setLookupMissObserver(LookupMissObserver observer) { g_lookupMissObserver = observer; }

Node* Node::findChild(std::string_view name) const {
    Node* found = childNamed(*this, name);
    if (!found) reportMiss(*this, name);
    return found;
}

// Follows names separated by slashes, starting at this node's children. Empty parts are skipped,
// so "/a//b/" finds the same node as "a/b", and an empty path gives this node itself.
Node* Node::find(std::string_view path) const {
    const std::string_view whole = path;
    const Node* n = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) {
            n = childNamed(*n, part);
            if (!n) {
                reportMiss(*this, whole);
                return nullptr;
            }
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(n);
}

// The first match is kept, as later calls of the visitor leave it alone. Unlike find(), a miss is
// not reported.
Node* Node::findInSubtree(std::string_view name) {
    Node* found = nullptr;
    visit([&](Node& n) {
        if (found) return false;
        if (n.m_name == name) found = &n;
        return found == nullptr;
    });
    return found;
}

// The path starts with the root's own name, whereas find() called on the root expects it without
// that name.
std::string Node::path() const {
    std::string p = m_name;
    for (const Node* n = m_parent; n; n = n->m_parent) p = n->m_name + "/" + p;
    return p;
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_active) return false;
    return true;
}

void Node::setActive(bool active) {
    if (m_active == active) return;
    bool was = activeInHierarchy();
    m_active = active;
    markLayoutChanged();
    if (m_scene) m_scene->structureChanged();
    // Under an inactive ancestor both values are false, so the flag changes but the scene is not
    // told of an activation.
    bool now = activeInHierarchy();
    if (was != now && m_scene) m_scene->onActivationChanged(*this, now);
}

// Points are scaled first, then turned, then moved. With scale 2, a turn of 90 degrees about y and
// position (5, 0, 0), the point (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0), then (7, 0, 0).
Mat4 Node::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), m_localPosition);
    m *= glm::mat4_cast(m_localRotation);
    return glm::scale(m, m_localScale);
}

Mat4 Node::localToWorld() const {
    Mat4 m = localMatrix();
    for (const Node* n = m_parent; n; n = n->m_parent) m = n->localMatrix() * m;
    return m;
}

// Needs a scale other than zero on every axis up to the root, since a flattened matrix has no
// inverse.
Mat4 Node::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Node::position() const { return m_parent ? m_parent->transformPoint(m_localPosition) : m_localPosition; }

void Node::setPosition(const Vec3& world) {
    m_localPosition = m_parent ? m_parent->inverseTransformPoint(world) : world;
}

Quat Node::rotation() const {
    Quat q = m_localRotation;
    for (const Node* n = m_parent; n; n = n->m_parent) q = n->m_localRotation * q;
    return q;
}

void Node::setRotation(const Quat& world) {
    // Taking the parent's turn off first makes the product in rotation() come out as the requested
    // one.
    Quat q = m_parent ? glm::inverse(m_parent->rotation()) * world : world;
    m_localRotation = glm::normalize(q);
}

// Multiplies scales per axis and ignores rotations, so it is only approximate below a turned node.
// Under a parent stretched by 2 along x, a child turned 90 degrees about z still reports 2 for x,
// though its own x axis is not stretched.
Vec3 Node::lossyScale() const {
    Vec3 s = m_localScale;
    for (const Node* n = m_parent; n; n = n->m_parent) s *= n->m_localScale;
    return s;
}

// In Self space the step is turned with the node but not scaled: after a turn of 90 degrees about
// y, (0, 0, 1) moves it one world unit along +x.
void Node::translate(const Vec3& delta, Space space) {
    if (space == Space::World)
        setPosition(position() + delta);
    else
        setPosition(position() + transformDirection(delta));
}

void Node::rotate(const Vec3& axis, float degrees, Space space) {
    if (space == Space::World) {
        // Multiplying on the left turns about a world axis, on the right about the node's own. A
        // zero axis gives no turn at all.
        setRotation(angleAxis(degrees, axis) * rotation());
    } else {
        m_localRotation = glm::normalize(m_localRotation * angleAxis(degrees, axis));
    }
}

void Node::rotate(const Vec3& eulerDegrees, Space space) {
    Quat q = quatFromEuler(eulerDegrees);
    if (space == Space::World)
        setRotation(q * rotation());
    else
        m_localRotation = glm::normalize(m_localRotation * q);
}

// If the target is at the node's own position there is no direction to face, and the world
// rotation becomes identity.
void Node::lookAt(const Vec3& target, const Vec3& worldUp) { setRotation(lookRotation(target - position(), worldUp)); }

Vec3 Node::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Node::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }
// Directions are only rotated, so unlike points they keep their length and ignore position and
// scale.
Vec3 Node::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Node::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

Component* Node::attachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // The component is linked and stored before the scene hears of it, so node() already works in
    // anything the scene calls on it.
    raw->m_node = this;
    m_components.push_back(std::move(component));
    markLayoutChanged();
    if (m_scene) m_scene->onComponentAttached(*raw);
    return raw;
}

void Node::removeComponent(Component* component) {
    if (m_scene)
        m_scene->destroy(component);
    else {
        // Without a scene the component is deleted at once, with no onDisable() or onDestroy();
        // one that is not on this node is ignored.
        auto it = std::find_if(m_components.begin(), m_components.end(),
                               [component](auto& p) { return p.get() == component; });
        if (it != m_components.end()) m_components.erase(it);
    }
}

bool Node::isComponentRemoved(const Component* c) const {
    return std::find(m_removedComponents.begin(), m_removedComponents.end(), c) != m_removedComponents.end();
}

}  // namespace fp
