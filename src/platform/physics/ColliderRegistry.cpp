/*
 * Keeps an engine's live colliders in one flat vector in which each collider remembers its own
 * slot, so joining and leaving need no search. The link a collider holds to the list doubles as
 * its sign-up mark, so adding it twice changes nothing.
 */
#include "platform/physics/ColliderRegistry.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace fp {

std::shared_ptr<ColliderRegistry> ColliderRegistry::of(Engine& engine) {
    if (ColliderRegistry* existing = engine.service<ColliderRegistry>()) return existing->shared_from_this();
    auto created = std::make_shared<ColliderRegistry>();
    engine.setService(created);
    return created;
}

const ColliderRegistry* ColliderRegistry::find(const Engine& engine) { return engine.service<ColliderRegistry>(); }

void ColliderRegistry::add(Collider& collider) {
    if (collider.m_registry) return;
    collider.m_registry = shared_from_this();
    collider.m_registryIndex = m_live.size();
    m_live.push_back(&collider);
}

// Swap-and-pop: the last collider takes the leaving one's slot.
void ColliderRegistry::remove(Collider& collider) {
    if (collider.m_registry.get() != this) return;
    const size_t index = collider.m_registryIndex;
    if (index < m_live.size() && m_live[index] == &collider) {
        // With A, B and C listed, removing A moves C into slot 0 and leaves C, B, so the list does
        // not keep sign-up order.
        Collider* last = m_live.back();
        m_live[index] = last;
        last->m_registryIndex = index;
        m_live.pop_back();
    }
    // Last: this may drop the final reference to the list itself.
    std::shared_ptr<ColliderRegistry> keep = std::move(collider.m_registry);
}

}  // namespace fp
