#pragma once
// The colliders that are live right now (enabled, on nodes active in the hierarchy), kept per
// engine as a service. Colliders add themselves when enabled and leave when disabled or
// destroyed; each keeps the list alive while it is on it, so teardown order does not matter.
#include <memory>
#include <vector>

namespace fp {

class Collider;
class Engine;

class ColliderRegistry : public std::enable_shared_from_this<ColliderRegistry> {
public:
    // The engine's list, created on first use.
    static std::shared_ptr<ColliderRegistry> of(Engine& engine);
    // The engine's list, or nullptr when no collider has ever been live in it.
    static const ColliderRegistry* find(const Engine& engine);

    void add(Collider& collider);
    void remove(Collider& collider);
    const std::vector<Collider*>& live() const { return m_live; }

private:
    std::vector<Collider*> m_live;
};

}  // namespace fp
