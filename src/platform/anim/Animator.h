#pragma once
// An animation controller on a node: named boolean parameters, states that each play a clip
// on the nodes below the animator's node, and transitions between states that follow the
// parameters. All of it can come from content:
//
//   {"type": "Animator",
//    "parameters": [{"name": "isWalk"}, {"name": "isBite"}],
//    "states": [{"name": "Idle", "clip": "Dinos/Triceratops#idle", "loop": true},
//               {"name": "Walk", "clip": "Dinos/Triceratops#walk"},
//               {"name": "Bite", "clip": "Dinos/Triceratops#bite", "loop": false,
//                "events": [{"time": 0.2, "handler": "Play_Audio", "int": 1}]}],
//    "transitions": [{"from": "Idle", "to": "Walk", "parameter": "isWalk", "value": true},
//                    {"from": "*", "to": "Bite", "parameter": "isBite", "value": true, "duration": 0.1},
//                    {"from": "Bite", "to": "Idle", "exitTime": 1.0}]}
//
// Each frame the animator first takes at most one transition, then advances the current
// state, poses the nodes and calls the clip events whose time it passed. An event calls the
// handler of that name on the nearest component that has it: on the animator's node, below
// it, then on each ancestor and below that ancestor, up to the top of the model. Every event
// fires once per pass through its time: also when a long frame steps over it, and again on
// every loop.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace fp {

struct AnimatorParameter {
    std::string name;
    bool value = false;  // the value before anything sets it
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // none: the state holds the pose it finds
    std::optional<bool> loop;             // unset: the clip's own loop flag
    float speed = 1;
    std::vector<AnimationEvent> events;   // fired as if they were the clip's own
};

struct AnimatorTransition {
    static constexpr const char* kAnyState = "*";

    std::string from;       // a state name, or "*" for any other state
    std::string to;
    std::string parameter;  // empty: no parameter condition
    bool value = true;      // taken when the parameter has this value
    float exitTime = -1;    // >= 0: only once the state has played this many passes (1 = one whole pass)
    float duration = 0;     // seconds of cross-fade from the old pose
};

class Animator : public ComponentOf<Animator> {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // empty: the first state
    float speed = 1;

    Animator() = default;
    // A copy has the same controller and starts afresh in the default state.
    Animator(const Animator& other);

    // Parameters that are neither declared nor used by a transition are refused with a log line.
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    bool hasParameter(const std::string& name) const;

    // Enters the state at once, from its start; false (and a log line) if there is none.
    bool play(const std::string& state);
    // "" until the animator first runs.
    const std::string& currentState() const;
    // Seconds into the current pass of the current state.
    float stateTime() const { return m_time; }
    // Passes played in the current state (1.5: one and a half); at most 1 for a state that does not loop.
    float normalizedTime() const;
    bool isFading() const { return m_fade.has_value(); }

    void awake() override;
    void update() override;
    // One step of `seconds`: what update() does with the frame time.
    void advance(float seconds);

    // While a handler runs for a clip event: that event (its float or text argument), else nullptr.
    static const AnimationEvent* currentEvent();

private:
    struct Fade {
        size_t fromState;
        float fromTime;
        float elapsed;
        float duration;
    };
    struct PendingEvent {
        AnimationEvent event;  // a copy: a handler may change the controller
        std::string clipName;
    };

    const AnimatorState* state(size_t index) const;
    const AnimatorState* current() const { return m_current ? state(*m_current) : nullptr; }
    std::optional<size_t> findState(const std::string& name) const;
    void enterDefaultState();
    void enter(size_t index, float fadeSeconds);
    void takeTransition();
    bool transitionApplies(const AnimatorTransition& t, const AnimatorState& now) const;
    float passLength(const AnimatorState& s) const;
    bool loops(const AnimatorState& s) const;
    // Moves the current state on by `seconds` and collects the events passed on the way.
    void advanceTime(float seconds, std::vector<PendingEvent>& passed);
    void collectEvents(const AnimatorState& s, float from, float to, bool includeFrom,
                       std::vector<PendingEvent>& passed) const;
    void pose();
    // Poses the nodes of `s` at `time`; with a weight below 1 blends from the nodes' poses.
    void applyClip(const AnimatorState& s, float time, float weight, std::vector<Node*>* touched);
    void fire(const PendingEvent& pending);
    void reportOnce(const std::string& what);
    void checkController();

    std::vector<std::pair<std::string, bool>> m_values;
    std::optional<size_t> m_current;
    float m_time = 0;
    int m_passes = 0;
    bool m_freshPass = false;  // the next advance includes the pass's very start
    std::optional<Fade> m_fade;
    std::vector<std::string> m_reported;
};

template <>
struct FieldTraits<AnimationEvent> {
    static void read(AnimationEvent& v, const Json& j, FieldContext& ctx);
};
template <>
struct FieldTraits<AnimatorParameter> {
    static void read(AnimatorParameter& v, const Json& j, FieldContext& ctx);
};
template <>
struct FieldTraits<AnimatorState> {
    static void read(AnimatorState& v, const Json& j, FieldContext& ctx);
};
template <>
struct FieldTraits<AnimatorTransition> {
    static void read(AnimatorTransition& v, const Json& j, FieldContext& ctx);
};

}  // namespace fp
