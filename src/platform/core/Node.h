#pragma once
// A scene node: name, parent, ordered children, active flag, tag, layer, transform and
// components. Nodes are owned by their parent (roots by their scene).
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Math.h"

namespace fp {

class Component;
class Scene;

class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }

    // Hierarchy.
    Node* parent() const { return m_parent; }
    Scene* scene() const { return m_scene; }
    size_t childCount() const { return m_children.size(); }
    Node* child(size_t index) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // Moves this node under `parent` (nullptr: a root of its scene). With keepWorld the world
    // position, rotation and scale stay as they are.
    void setParent(Node* parent, bool keepWorld = true);
    Node* addChild(std::unique_ptr<Node> child);  // appends, local transform kept
    Node* createChild(std::string name);
    bool isChildOf(const Node* ancestor) const;  // true also for the node itself
    Node* root();
    // Direct child by name, or nullptr.
    Node* findChild(std::string_view name) const;
    // Slash-separated path of child names below this node ("Panel_Right/Btn_Hint").
    Node* find(std::string_view path) const;
    // Depth-first search of the subtree (this node included) by name.
    Node* findInSubtree(std::string_view name);
    std::string path() const;  // slash path from the root, for messages
    // Tests watch what findChild and find looked for and did not find (nullptr: nobody).
    using LookupMissObserver = void (*)(const Node& under, std::string_view nameOrPath);
    static void setLookupMissObserver(LookupMissObserver observer);

    // Active state.
    bool activeSelf() const { return m_active; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Local transform.
    const Vec3& localPosition() const { return m_localPosition; }
    void setLocalPosition(const Vec3& p) { m_localPosition = p; }
    const Quat& localRotation() const { return m_localRotation; }
    void setLocalRotation(const Quat& q) { m_localRotation = glm::normalize(q); }
    Vec3 localEulerAngles() const { return eulerFromQuat(m_localRotation); }
    void setLocalEulerAngles(const Vec3& e) { m_localRotation = quatFromEuler(e); }
    const Vec3& localScale() const { return m_localScale; }
    void setLocalScale(const Vec3& s) { m_localScale = s; }

    // World transform.
    Mat4 localMatrix() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }
    Vec3 lossyScale() const;
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    void translate(const Vec3& delta, Space space = Space::Self);
    // Turns by `degrees` about `axis`; the axis is in world space or in this node's own space.
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    // Turns by Euler degrees (z, x, y order) in world or own space.
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;
    Vec3 inverseTransformDirection(const Vec3& d) const;

    // Components.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        attachComponent(std::move(component));
        return raw;
    }
    Component* attachComponent(std::unique_ptr<Component> component);
    // Removal is deferred to the end of the frame, as for nodes.
    void removeComponent(Component* component);
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    template <class T>
    T* getComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !isComponentRemoved(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        visit([&](Node& n) {
            if (found) return false;
            if (!includeInactive && !n.activeInHierarchy()) return false;
            found = n.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        visit([&](Node& n) {
            if (!includeInactive && !n.activeInHierarchy()) return false;
            for (auto& c : n.m_components)
                if (auto* t = dynamic_cast<T*>(c.get()); t && !n.isComponentRemoved(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }

    // Depth-first walk in hierarchy order; the visitor returns false to skip a subtree.
    template <class F>
    void visit(F&& visitor) {
        if (!visitor(*this)) return;
        for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->visit(visitor);
    }

    bool isDestroyed() const { return m_destroyed; }

    // Change flags for the UI's layout: a node is marked when its place in its parent's
    // rectangle has to be worked out again (re-parented, shown or hidden, a component added, a
    // rectangle's setter), and every node above it learns that something below changed, so a
    // layout pass goes straight to the changes and skips the rest. Only layout passes clear them.
    void markLayoutChanged();
    bool layoutChanged() const { return m_layoutChanged; }
    bool layoutChangedBelow() const { return m_layoutChangedBelow; }
    void clearLayoutChanges() { m_layoutChanged = m_layoutChangedBelow = false; }

private:
    friend class Scene;
    friend class Engine;

    bool isComponentRemoved(const Component* c) const;
    void setSceneRecursive(Scene* scene);
    std::unique_ptr<Node> detach();
    void propagateActivation(bool wasActive);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_active = true;
    bool m_destroyed = false;
    bool m_layoutChanged = false;
    bool m_layoutChangedBelow = false;
    Node* m_parent = nullptr;
    Scene* m_scene = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<const Component*> m_removedComponents;
    Vec3 m_localPosition{0, 0, 0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1, 1, 1};
};

}  // namespace fp
