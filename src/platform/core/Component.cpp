/*
 * Connects a component to its scene through its node, looking the scene up anew on each call and
 * passing sequences to the engine's scheduler. Without a scene, setEnabled only changes the flag,
 * sequence calls do nothing and engine() aborts.
 */
#include "platform/core/Component.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace fp {

Scene* Component::scene() const { return m_node ? m_node->scene() : nullptr; }

Engine& Component::engine() const {
    Scene* s = scene();
    if (!s) {
        // Only components of a live scene reach the engine; templates never run.
        std::fprintf(stderr, "fossil-puzzle: a component outside any scene asked for the engine\n");
        std::abort();
    }
    return s->engine();
}

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The flag is already changed here, so isActiveAndEnabled() gives the new state during this
    // call.
    if (Scene* s = scene()) s->onComponentEnabledChanged(*this, enabled);
}

bool Component::isActiveAndEnabled() const { return m_enabled && m_node && m_node->activeInHierarchy(); }

SequenceId Component::startSequence(Sequence sequence) {
    Scene* s = scene();
    // A non-null scene implies a non-null m_node. m_enabled is not tested, so a disabled component
    // on an active node can still start a sequence.
    if (!s || !m_node->activeInHierarchy()) {
        if (s) s->engine().log().write("sequence not started: node " + m_node->path() + " is inactive");
        return {};
    }
    return s->engine().scheduler().start(this, std::move(sequence));
}

void Component::stopSequence(SequenceId id) {
    if (Scene* s = scene()) s->engine().scheduler().stop(id);
}

void Component::stopAllSequences() {
    if (Scene* s = scene()) s->engine().scheduler().stopAll(this);
}

}  // namespace fp
