#pragma once
// Base of every behaviour. The engine calls, in this order over a component's life:
//   awake()      set-up: once, the first time its node is active in the hierarchy
//   onEnable()   each time it becomes active (node shown, or component enabled)
//   start()      scene start: once, before its first frame
//   update()     per-frame routine, while active and enabled
//   onDisable()  each time it stops being active
//   onDestroy()  when it is destroyed (only if it was set up)
#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/Sequence.h"

namespace fp {

class Node;
class Scene;
class Engine;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;

    Node* node() const { return m_node; }
    Scene* scene() const;
    Engine& engine() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Enabled and on a node that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // A copy of this component with the same field values, not yet on any node.
    virtual std::unique_ptr<Component> clone() const = 0;
    // False when the class keeps Component's empty update(): the scene then leaves it out of
    // its per-frame walk.
    virtual bool hasUpdate() const { return true; }

    // Timed sequences owned by this component.
    SequenceId startSequence(Sequence sequence);
    void stopSequence(SequenceId id);
    void stopAllSequences();

    bool wasAwoken() const { return m_awoken; }
    bool wasStarted() const { return m_started; }

protected:
    Component(const Component& other) : m_enabled(other.m_enabled) {}
    Component& operator=(const Component&) = delete;

private:
    friend class Node;
    friend class Scene;
    friend class Engine;
    Node* m_node = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enableCalled = false;  // onEnable ran and onDisable has not yet
};

// Gives a component class its clone(): derive as `class Foo : public ComponentOf<Foo>`.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // `&Derived::update` names Component's own member unless some class on the way down
    // declares its own.
    bool hasUpdate() const override { return !std::is_same_v<decltype(&Derived::update), void (Component::*)()>; }
};

}  // namespace fp
