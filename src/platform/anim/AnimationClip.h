#pragma once
// An animation clip: key-framed translation, rotation and scale of nodes below an animated
// root, and events that call a handler of the model at chosen times. Plain data, so that
// model loaders and tools fill it in directly:
//
//   AnimationTrack& jaw = clip.track("Armature/Head/Jaw");
//   jaw.rotation.addKey(0.0f, Quat(1, 0, 0, 0));
//   jaw.rotation.addKey(0.3f, angleAxis(20, {1, 0, 0}));
//   clip.events.push_back(AnimationEvent::withInt(0.3f, "Play_Audio", 1));
//   clip.length = 0.6f;
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace fp {

enum class Interpolation {
    Linear,  // straight between keys (rotations along the shorter arc)
    Step,    // each key's value holds until the next key
};

template <class T>
struct Keyframe {
    float time = 0;
    T value{};
};

template <class T>
struct Curve {
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe<T>> keys;  // in time order

    bool empty() const { return keys.empty(); }
    // Inserts in time order; a key at a time already keyed replaces that key.
    void addKey(float time, const T& value);
    // Before the first key: the first value; after the last: the last value.
    T sample(float time) const;
};

extern template struct Curve<Vec3>;
extern template struct Curve<Quat>;

// The curves of one node. A curve without keys leaves that part of the node alone.
struct AnimationTrack {
    std::string path;  // slash path of child names below the animated root; "" is the root itself
    Curve<Vec3> translation;
    Curve<Quat> rotation;
    Curve<Vec3> scale;
};

struct AnimationEvent {
    enum class Argument { None, Int, Float, String };

    float time = 0;
    std::string handler;  // a handler name registered for a component of the model
    Argument argument = Argument::None;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;

    static AnimationEvent call(float time, std::string handler);
    static AnimationEvent withInt(float time, std::string handler, int value);
    static AnimationEvent withFloat(float time, std::string handler, float value);
    static AnimationEvent withString(float time, std::string handler, std::string value);
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds of one pass
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // any order

    // The track of `path`, added if there is none yet.
    AnimationTrack& track(const std::string& path);
    const AnimationTrack* findTrack(const std::string& path) const;
    // The time of the last key or event (a length for clips that do not state one).
    float lastKeyTime() const;
};

template <>
struct IsAsset<AnimationClip> : std::true_type {};

}  // namespace fp
