/*
 * Makes the Animator available to the component registry, with the fields content can set, and
 * turns its events, parameters, states and transitions into Json for display. A state's clip and
 * events go back through the registry's own display, so nested values are shown in the same way as
 * top-level ones.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace fp {

// How a dump of a loaded scene shows an animator's parameters, states and transitions (found by
// argument-dependent look-up from the registry's field display).
Json value(const AnimationEvent& e, const ComponentRegistry&) {
    Json shown = {{"time", e.time}, {"handler", e.handler}};
    // Shows just the argument the event carries, since the other value members hold unused
    // defaults.
    switch (e.argument) {
        case AnimationEvent::Argument::Int: shown["int"] = e.intValue; break;
        case AnimationEvent::Argument::Float: shown["float"] = e.floatValue; break;
        case AnimationEvent::Argument::String: shown["string"] = e.stringValue; break;
        case AnimationEvent::Argument::None: break;
    }
    return shown;
}
Json value(const AnimatorParameter& p, const ComponentRegistry&) { return {{"name", p.name}, {"value", p.value}}; }
Json value(const AnimatorState& s, const ComponentRegistry& registry) {
    // A loop of null means the state leaves looping to its clip, which differs from an explicit
    // false.
    return {{"name", s.name},   {"clip", show::any(s.clip, registry)}, {"loop", s.loop ? Json(*s.loop) : Json()},
            {"speed", s.speed}, {"events", show::any(s.events, registry)}};
}
Json value(const AnimatorTransition& t, const ComponentRegistry&) {
    return {{"from", t.from},         {"to", t.to},           {"parameter", t.parameter},
            {"value", t.value},       {"exitTime", t.exitTime}, {"duration", t.duration}};
}

// The field names here are the keys content has to use.
void registerAnimComponents(ComponentRegistry& registry) {
    registry.add<Animator>("Animator")
        .field("parameters", &Animator::parameters)
        .field("states", &Animator::states)
        .field("transitions", &Animator::transitions)
        .field("defaultState", &Animator::defaultState)
        .field("speed", &Animator::speed);
}

}  // namespace fp
