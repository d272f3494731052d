/*
 * Plays a small state machine of animation clips on the nodes below the animator and calls the
 * handlers of the events it passes. Each advance enters the default state if none is playing,
 * takes at most one transition, moves the fade and the clock, poses the nodes and then fires the
 * collected events. Parameters set through setBool steer the transitions, and m_time, m_passes and
 * m_freshPass describe the position in the current state. The last part reads events, parameters,
 * states and transitions from Json and throws ContentError for bad settings.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace fp {

namespace {

constexpr float kShortestPass = 1e-4f;  // shorter states count as having no length
constexpr int kMaxPassesPerStep = 64;   // a huge step over a tiny loop skips the rest

// The event being delivered, set by fire for the length of its handler calls and null outside
// them. It points into fire's argument, so a handler must not keep the pointer.
const AnimationEvent* g_currentEvent = nullptr;

// A rate that is zero, negative, infinite or NaN stops the clock, so time in a state does not run
// backwards.
float sanitizeRate(float r) { return std::isfinite(r) && r > 0 ? r : 0.0f; }

// The start is normally left out so that neighbouring steps do not both deliver an event on their
// border: at 0.5 it belongs to the step from 0.3 to 0.5, not to the one from 0.5 to 0.7. A fresh
// pass includes its start, or events at time 0 would be lost.
bool inWindow(float t, float from, float to, bool includeFrom) {
    return (includeFrom ? t >= from : t > from) && t <= to;
}

}  // namespace

// Copies the content settings only. The current state, clock, fade, set parameter values and
// reported messages are left out, so a copy starts playing from its own default state.
Animator::Animator(const Animator& other)
    : ComponentOf<Animator>(other),
      parameters(other.parameters),
      states(other.states),
      transitions(other.transitions),
      defaultState(other.defaultState),
      speed(other.speed) {}

const AnimationEvent* Animator::currentEvent() { return g_currentEvent; }

// Remembers each message, because the same content mistake can come up again on every frame.
void Animator::reportOnce(const std::string& what) {
    if (std::find(m_reported.begin(), m_reported.end(), what) != m_reported.end()) return;
    m_reported.push_back(what);
    if (Scene* s = scene()) s->engine().log().write("Animator on " + node()->path() + ": " + what);
}

// ---- parameters ----

bool Animator::hasParameter(const std::string& name) const {
    // A parameter that is merely named by a transition counts as well, so it can be set without
    // being declared; it reads false until then.
    return std::any_of(parameters.begin(), parameters.end(), [&](const AnimatorParameter& p) { return p.name == name; }) ||
           std::any_of(transitions.begin(), transitions.end(),
                       [&](const AnimatorTransition& t) { return t.parameter == name; });
}

// Set values go into m_values and leave the declared defaults in parameters untouched. An unknown
// name is reported and ignored.
void Animator::setBool(const std::string& name, bool value) {
    if (name.empty() || !hasParameter(name)) {
        reportOnce("no parameter \"" + name + "\"");
        return;
    }
    for (auto& [n, v] : m_values)
        if (n == name) {
            v = value;
            return;
        }
    m_values.emplace_back(name, value);
}

// A value that was set wins over the declared default, and a name found in neither is false.
bool Animator::getBool(const std::string& name) const {
    for (auto& [n, v] : m_values)
        if (n == name) return v;
    for (auto& p : parameters)
        if (p.name == name) return p.value;
    return false;
}

// ---- states ----

const AnimatorState* Animator::state(size_t index) const { return index < states.size() ? &states[index] : nullptr; }

std::optional<size_t> Animator::findState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return i;
    return std::nullopt;
}

const std::string& Animator::currentState() const {
    static const std::string none;
    const AnimatorState* s = current();
    return s ? s->name : none;
}

// The state's own loop setting overrides the clip's, even when it is false; a state with neither
// does not loop.
bool Animator::loops(const AnimatorState& s) const { return s.loop.value_or(s.clip && s.clip->loop); }

// A clip without a positive length lasts until its last key or event. No clip, or a length that is
// not finite, counts as 0.
float Animator::passLength(const AnimatorState& s) const {
    if (!s.clip) return 0;
    float length = s.clip->length > 0 ? s.clip->length : s.clip->lastKeyTime();
    return std::isfinite(length) ? length : 0.0f;
}

// Counts in passes, as exitTime does. A looping clip of 2 s that is 0.5 s into its fourth pass
// gives 3 + 0.25 = 3.25, while a state that does not loop stops at 1.
float Animator::normalizedTime() const {
    const AnimatorState* s = current();
    if (!s) return 0;
    float length = passLength(*s);
    if (length < kShortestPass) return 1;  // nothing to play: done at once
    if (!loops(*s)) return std::min(1.0f, m_time / length);
    return static_cast<float>(m_passes) + m_time / length;
}

// Switches state and restarts its clock. With a fade, the state being left and its time are kept
// so that pose can go on showing it; a fade already running is replaced. The fresh-pass mark lets
// events at time 0 of the new state be delivered.
void Animator::enter(size_t index, float fadeSeconds) {
    if (m_current && fadeSeconds > 0 && std::isfinite(fadeSeconds))
        m_fade = Fade{*m_current, m_time, 0, fadeSeconds};
    else
        m_fade.reset();
    m_current = index;
    m_time = 0;
    m_passes = 0;
    m_freshPass = true;
}

// Starts the state from its beginning without a fade, even if it is already playing. An unknown
// name returns false and leaves the current state as it is.
bool Animator::play(const std::string& name) {
    auto index = findState(name);
    if (!index) {
        reportOnce("no state \"" + name + "\"");
        return false;
    }
    enter(*index, 0);
    return true;
}

void Animator::enterDefaultState() {
    if (states.empty()) {
        reportOnce("no states to play");
        return;
    }
    // An empty name means the first state, and findState returns the first match when names
    // repeat.
    auto index = defaultState.empty() ? std::optional<size_t>(0) : findState(defaultState);
    if (!index) {
        reportOnce("default state \"" + defaultState + "\" does not exist; playing the first state");
        index = 0;
    }
    enter(*index, 0);
}

// The conditions that are stated must all hold: the source state or any state, the parameter's
// value, and the exit time. An empty parameter or a negative exitTime asks for nothing.
bool Animator::transitionApplies(const AnimatorTransition& t, const AnimatorState& now) const {
    if (t.from != now.name && t.from != AnimatorTransition::kAnyState) return false;
    if (!t.parameter.empty() && getBool(t.parameter) != t.value) return false;
    if (t.exitTime >= 0 && normalizedTime() < t.exitTime) return false;
    return true;
}

// Transitions are tried in list order and the first usable one wins, so the order in the content
// is their priority. One with an unknown target is reported and passed over, which still gives
// later ones a chance.
void Animator::takeTransition() {
    const AnimatorState* now = current();
    if (!now) return;
    for (auto& t : transitions) {
        if (!transitionApplies(t, *now)) continue;
        auto target = findState(t.to);
        if (!target) {
            reportOnce("transition from \"" + t.from + "\" goes to unknown state \"" + t.to + "\"");
            continue;
        }
        // Re-entering the playing state would restart it every frame; only a pass-end may.
        if (*target == *m_current && t.exitTime < 0) continue;
        enter(*target, t.duration);
        return;
    }
}

// ---- time and events ----

void Animator::collectEvents(const AnimatorState& s, float from, float to, bool includeFrom,
                             std::vector<PendingEvent>& passed) const {
    // Marks where this call's events begin, so that the sort below leaves those of earlier passes
    // in the same step ahead of them.
    size_t first = passed.size();
    const std::string clipName = s.clip ? s.clip->name : s.name;
    if (s.clip)
        for (auto& e : s.clip->events)
            if (inWindow(e.time, from, to, includeFrom)) passed.push_back({e, clipName});
    for (auto& e : s.events)
        if (inWindow(e.time, from, to, includeFrom)) passed.push_back({e, clipName});
    // The sort is stable: at equal times the clip's events stay ahead of the state's own.
    std::stable_sort(passed.begin() + static_cast<std::ptrdiff_t>(first), passed.end(),
                     [](const PendingEvent& a, const PendingEvent& b) { return a.event.time < b.event.time; });
}

// Moves the clock of the current state and collects the events on the way without calling them. In
// a loop of 1 s at 0.8, a step of 0.5 first covers 0.8 to 1.0, counts a pass, and then covers 0 to
// 0.3 with its start included.
void Animator::advanceTime(float seconds, std::vector<PendingEvent>& passed) {
    const AnimatorState* state = current();
    if (!state) return;
    const AnimatorState& s = *state;
    const float length = passLength(s);
    float remaining = seconds * sanitizeRate(s.speed) * sanitizeRate(speed);
    bool include = m_freshPass;
    m_freshPass = false;

    // A state without length delivers its events at time 0 once, on the first step after it is
    // entered.
    if (length < kShortestPass) {
        if (include) collectEvents(s, 0, 0, true, passed);
        m_time = 0;
        return;
    }
    if (!loops(s)) {
        // The clock stops at the end. After that the window is empty and the start is not
        // included, so the last events are not delivered again.
        float to = std::min(m_time + remaining, length);
        if (to > m_time || include) collectEvents(s, m_time, to, include, passed);
        m_time = to;
        return;
    }
    int passesThisStep = 0;
    for (;;) {
        float to = m_time + remaining;
        // Landing exactly on the end counts as finishing the pass, so a looping state's m_time
        // stays below its length.
        if (to < length) {
            if (to > m_time || include) collectEvents(s, m_time, to, include, passed);
            m_time = to;
            return;
        }
        collectEvents(s, m_time, length, include, passed);
        remaining -= length - m_time;
        m_time = 0;
        ++m_passes;
        include = true;
        // From the 64th pass on, the whole passes still left are dropped along with their events
        // and their count. What remains is shorter than one pass, so the loop ends.
        if (++passesThisStep >= kMaxPassesPerStep) remaining = std::fmod(remaining, length);
        if (remaining <= 0) {
            m_freshPass = true;  // the new pass's start is passed on the next step
            return;
        }
    }
}

// Looks for the nearest node with a component that handles the event and calls each match on that
// node. The targets are gathered before the first call, so the search is over by the time handlers
// run.
void Animator::fire(const PendingEvent& pending) {
    Scene* s = scene();
    if (!s) return;
    const ComponentRegistry& registry = s->engine().registry();
    const std::string& name = pending.event.handler;
    std::vector<std::pair<Component*, const HandlerInfo*>> targets;
    auto collectOn = [&](Node& n) {
        for (auto& c : n.components()) {
            // Inactive or disabled components do not count as a match, so the search goes on past
            // them.
            if (!c->isActiveAndEnabled()) continue;
            const ComponentType* type = registry.typeOf(*c);
            if (const HandlerInfo* h = type ? type->findHandler(name) : nullptr) targets.emplace_back(c.get(), h);
        }
    };
    auto searchBelow = [&](Node& top, const Node* skip) {
        top.visit([&](Node& n) {
            // Once a node has matched, the rest are passed over; skip leaves out the subtree that
            // was searched in the round before.
            if (!targets.empty() || &n == skip) return false;
            collectOn(n);
            return targets.empty();
        });
    };
    // Nearest first: the animator's own subtree, then each ancestor's.
    searchBelow(*node(), nullptr);
    // Climbs one ancestor at a time, handing on the child it came from as the part to skip.
    for (Node *below = node(), *above = below->parent(); above && targets.empty(); below = above, above = above->parent())
        searchBelow(*above, below);
    if (targets.empty()) {
        reportOnce("clip \"" + pending.clipName + "\": no component of the model has a handler \"" + name + "\"");
        return;
    }
    // A handler may cause another event to fire, so the outer event is kept and put back
    // afterwards.
    const AnimationEvent* outer = g_currentEvent;
    g_currentEvent = &pending.event;
    // Handlers receive the int argument, or 0 for other kinds; a float or text can be read through
    // currentEvent during the call.
    for (auto& [component, handler] : targets)
        handler->call(*component, pending.event.argument == AnimationEvent::Argument::Int ? pending.event.intValue : 0);
    g_currentEvent = outer;
}

// ---- posing ----

void Animator::applyClip(const AnimatorState& s, float time, float weight, std::vector<Node*>* touched) {
    // Writes the clip's values at the given time into the nodes. During a fade it runs twice with
    // the same list: the first call, at full weight, records the nodes it posed, and the second
    // mixes its values into those nodes.
    if (!s.clip) return;
    Node* root = node();
    const bool blending = weight < 1 && touched;
    for (auto& track : s.clip->tracks) {
        Node* target = track.path.empty() ? root : root->find(track.path);
        if (!target) {
            reportOnce("clip \"" + s.clip->name + "\" animates \"" + track.path + "\", which is not below the animator");
            continue;
        }
        // A node that the outgoing clip did not animate has no old pose to mix with, so it takes
        // the new clip's value at full weight.
        bool blendThis = blending && std::binary_search(touched->begin(), touched->end(), target);
        float w = blendThis ? weight : 1.0f;
        if (!track.translation.empty())
            target->setLocalPosition(glm::mix(target->localPosition(), track.translation.sample(time), w));
        if (!track.rotation.empty())
            target->setLocalRotation(w >= 1 ? track.rotation.sample(time)
                                            : glm::slerp(target->localRotation(), track.rotation.sample(time), w));
        if (!track.scale.empty()) target->setLocalScale(glm::mix(target->localScale(), track.scale.sample(time), w));
        if (touched && !blending) touched->push_back(target);
    }
    // The binary search in the blending call needs the list in order.
    if (touched && !blending) std::sort(touched->begin(), touched->end());
}

// The outgoing clip has to be applied first, because the second call mixes from the values the
// nodes hold at that moment. At 0.1 s into a fade of 0.4 s the new clip has a weight of 0.25.
void Animator::pose() {
    const AnimatorState* now = current();
    if (!now) return;
    const AnimatorState* from = m_fade ? state(m_fade->fromState) : nullptr;
    if (!from) {
        applyClip(*now, m_time, 1, nullptr);
        return;
    }
    std::vector<Node*> touched;
    applyClip(*from, m_fade->fromTime, 1, &touched);
    applyClip(*now, m_time, std::clamp(m_fade->elapsed / m_fade->duration, 0.0f, 1.0f), &touched);
}

// ---- the frame ----

void Animator::advance(float seconds) {
    // A bad step counts as no time, but the state is still entered, transitions are checked and
    // the nodes are posed.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // The default state is entered here rather than in awake, so a play call made before the first
    // step is kept.
    if (!m_current) enterDefaultState();
    if (!current()) return;
    // Comes before the clock moves, so exit times are checked against the time reached in the
    // previous step, and a newly entered state already receives this step's seconds.
    takeTransition();

    if (m_fade) {
        m_fade->elapsed += seconds;
        if (m_fade->elapsed >= m_fade->duration) {
            m_fade.reset();
        } else if (const AnimatorState* from = state(m_fade->fromState)) {
            float length = passLength(*from);
            float t = m_fade->fromTime + seconds * sanitizeRate(from->speed) * sanitizeRate(speed);
            // The outgoing state keeps moving while it fades, wrapping or stopping at its end as
            // usual, but its events are no longer collected.
            m_fade->fromTime = length < kShortestPass ? 0 : (loops(*from) ? std::fmod(t, length) : std::min(t, length));
        }
    }
    std::vector<PendingEvent> passed;
    advanceTime(seconds, passed);
    pose();
    // Events fire last, so handlers find the nodes already posed. The list holds copies, so a
    // handler may call play or change parameters without disturbing this loop.
    for (auto& p : passed) fire(p);
}

void Animator::update() { advance(engine().time().deltaTime()); }

void Animator::awake() { checkController(); }

// Content mistakes show once, when the model is set up, rather than as a state that never plays.
void Animator::checkController() {
    if (!defaultState.empty() && !findState(defaultState))
        reportOnce("default state \"" + defaultState + "\" does not exist; playing the first state");
    for (auto& t : transitions) {
        // Both ends of a transition are checked, and mistakes are reported without stopping
        // playback.
        if (t.from != AnimatorTransition::kAnyState && !findState(t.from))
            reportOnce("a transition starts from unknown state \"" + t.from + "\"");
        if (!findState(t.to)) reportOnce("transition from \"" + t.from + "\" goes to unknown state \"" + t.to + "\"");
    }
}

// ---- content ----

namespace {

// Refuses unknown keys, so that a misspelt setting such as "exittime" is an error instead of being
// silently ignored.
void expectObject(const Json& j, std::initializer_list<const char*> keys, const char* what) {
    if (!j.is_object()) throw ContentError(std::string("expected ") + what + " as {...}, found " + j.dump());
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(keys.begin(), keys.end(), [&key](const char* k) { return key == k; }))
            throw ContentError(std::string(what) + " has no setting \"" + key + "\"");
    }
}

// Leaves the value alone when the key is absent, so callers reset the object to its defaults
// first.
template <class T>
void readIfPresent(T& out, const Json& j, const char* key, FieldContext& ctx) {
    if (j.contains(key)) FieldTraits<T>::read(out, j[key], ctx);
}

// A missing key, a value that is not text and an empty text all give the same error.
std::string requiredText(const Json& j, const char* key, const char* what) {
    if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
        throw ContentError(std::string(what) + " needs a \"" + key + "\" text");
    return j[key].get<std::string>();
}

// The comparison is negated so that NaN fails it too. The fallback is returned unchecked, which
// lets a caller use a negative number to mean "not given".
float nonNegative(const Json& j, const char* key, float fallback, const char* what) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number() || !(j[key].get<float>() >= 0) || !std::isfinite(j[key].get<float>()))
        throw ContentError(std::string(what) + ": \"" + key + "\" must be a number of at least 0");
    return j[key].get<float>();
}

}  // namespace

void FieldTraits<AnimationEvent>::read(AnimationEvent& v, const Json& j, FieldContext& ctx) {
    expectObject(j, {"time", "handler", "int", "float", "string"}, "an animation event");
    v = AnimationEvent{};
    v.handler = requiredText(j, "handler", "an animation event");
    // Checked separately because nonNegative would accept a missing time and use its fallback.
    if (!j.contains("time")) throw ContentError("an animation event needs a \"time\"");
    v.time = nonNegative(j, "time", 0, "an animation event");
    int arguments = 0;
    if (j.contains("int")) {
        FieldTraits<int>::read(v.intValue, j["int"], ctx);
        v.argument = AnimationEvent::Argument::Int;
        ++arguments;
    }
    if (j.contains("float")) {
        FieldTraits<float>::read(v.floatValue, j["float"], ctx);
        v.argument = AnimationEvent::Argument::Float;
        ++arguments;
    }
    if (j.contains("string")) {
        FieldTraits<std::string>::read(v.stringValue, j["string"], ctx);
        v.argument = AnimationEvent::Argument::String;
        ++arguments;
    }
    // The event has a single argument kind, so with two given the later one read here would hide
    // the other.
    if (arguments > 1) throw ContentError("an animation event takes at most one of \"int\", \"float\", \"string\"");
}

void FieldTraits<AnimatorParameter>::read(AnimatorParameter& v, const Json& j, FieldContext& ctx) {
    expectObject(j, {"name", "value"}, "an animator parameter");
    v = AnimatorParameter{};
    v.name = requiredText(j, "name", "an animator parameter");
    readIfPresent(v.value, j, "value", ctx);
}

void FieldTraits<AnimatorState>::read(AnimatorState& v, const Json& j, FieldContext& ctx) {
    expectObject(j, {"name", "clip", "loop", "speed", "events"}, "an animator state");
    v = AnimatorState{};
    v.name = requiredText(j, "name", "an animator state");
    readIfPresent(v.clip, j, "clip", ctx);
    // The optional is filled only when the key is present; otherwise loops falls back to the
    // clip's setting.
    if (j.contains("loop")) {
        bool loop = false;
        FieldTraits<bool>::read(loop, j["loop"], ctx);
        v.loop = loop;
    }
    // A speed of 0 is allowed and holds the state at its current time.
    v.speed = nonNegative(j, "speed", 1, "an animator state");
    readIfPresent(v.events, j, "events", ctx);
}

void FieldTraits<AnimatorTransition>::read(AnimatorTransition& v, const Json& j, FieldContext& ctx) {
    expectObject(j, {"from", "to", "parameter", "value", "exitTime", "duration"}, "an animator transition");
    v = AnimatorTransition{};
    v.from = requiredText(j, "from", "an animator transition");
    v.to = requiredText(j, "to", "an animator transition");
    readIfPresent(v.parameter, j, "parameter", ctx);
    readIfPresent(v.value, j, "value", ctx);
    // The fallback of -1 means no exit time. Content cannot write it, since a stated value must be
    // at least 0.
    v.exitTime = nonNegative(j, "exitTime", -1, "an animator transition");
    v.duration = nonNegative(j, "duration", 0, "an animator transition");
    // Without either condition the transition would apply as soon as its source state is playing.
    if (v.parameter.empty() && v.exitTime < 0)
        throw ContentError("an animator transition needs a \"parameter\" or an \"exitTime\"");
}

}  // namespace fp
