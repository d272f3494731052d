/*
 * Stores and samples key-framed curves, builds animation events, and looks up the tracks of a clip
 * by node path. Sampling relies on keys being in time order, which addKey keeps; code that fills
 * the key vectors directly has to keep it too. The event builders share call and then set the
 * argument kind together with its value.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace fp {

namespace {

Vec3 interpolate(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

Quat interpolate(const Quat& a, const Quat& b, float t) {
    // The shorter way round: q and -q are the same rotation.
    Quat to = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::slerp(a, to, t));
}

}  // namespace

template <class T>
void Curve<T>::addKey(float time, const T& value) {
    // Finds the first key that is not earlier than the new time. With keys at 0 and 0.5, a key at
    // 0.3 goes in before 0.5, while one at exactly 0.5 replaces the value there.
    auto at = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const Keyframe<T>& k, float t) { return k.time < t; });
    if (at != keys.end() && at->time == time)
        at->value = value;
    else
        keys.insert(at, {time, value});
}

template <class T>
T Curve<T>::sample(float time) const {
    if (keys.empty()) return T{};
    if (!(time > keys.front().time)) return keys.front().value;  // also for NaN
    if (time >= keys.back().time) return keys.back().value;
    // The two returns above leave a time strictly between the first and last keys, so there is a
    // key on both sides and stepping back one is valid.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe<T>& k) { return t < k.time; });
    auto prev = next - 1;
    if (interpolation == Interpolation::Step) return prev->value;
    float span = next->time - prev->time;
    // With keys at 0.2 and 0.6, a time of 0.3 gives t = 0.25.
    float t = span > 0 ? (time - prev->time) / span : 0.0f;
    return interpolate(prev->value, next->value, std::clamp(t, 0.0f, 1.0f));
}

// The header declares these instantiations extern, so a curve of another type needs its own line
// here and there.
template struct Curve<Vec3>;
template struct Curve<Quat>;

AnimationEvent AnimationEvent::call(float time, std::string handler) {
    AnimationEvent e;
    e.time = time;
    e.handler = std::move(handler);
    return e;
}

AnimationEvent AnimationEvent::withInt(float time, std::string handler, int value) {
    AnimationEvent e = call(time, std::move(handler));
    e.argument = Argument::Int;
    e.intValue = value;
    return e;
}

AnimationEvent AnimationEvent::withFloat(float time, std::string handler, float value) {
    AnimationEvent e = call(time, std::move(handler));
    e.argument = Argument::Float;
    e.floatValue = value;
    return e;
}

AnimationEvent AnimationEvent::withString(float time, std::string handler, std::string value) {
    AnimationEvent e = call(time, std::move(handler));
    e.argument = Argument::String;
    e.stringValue = std::move(value);
    return e;
}

AnimationTrack& AnimationClip::track(const std::string& path) {
    for (auto& t : tracks)
        if (t.path == path) return t;
    // Adding a track can move the vector's storage, so references from earlier calls may no longer
    // be valid.
    tracks.push_back({});
    tracks.back().path = path;
    return tracks.back();
}

const AnimationTrack* AnimationClip::findTrack(const std::string& path) const {
    for (auto& t : tracks)
        if (t.path == path) return &t;
    return nullptr;
}

// Looks at the last key of each curve, which is enough because keys are in time order, but at
// every event, because those may be in any order. Times that are not finite are skipped, and an
// empty clip gives 0.
float AnimationClip::lastKeyTime() const {
    float last = 0;
    auto consider = [&last](float t) {
        if (std::isfinite(t)) last = std::max(last, t);
    };
    for (auto& t : tracks) {
        if (!t.translation.empty()) consider(t.translation.keys.back().time);
        if (!t.rotation.empty()) consider(t.rotation.keys.back().time);
        if (!t.scale.empty()) consider(t.scale.keys.back().time);
    }
    for (auto& e : events) consider(e.time);
    return last;
}

}  // namespace fp
