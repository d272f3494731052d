// The generated dinosaurs keep their clips' sound events through loading, and playing a clip
// calls the model's sound handler at those moments.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "GltfFixture.h"
#include "platform/anim/Animator.h"
#include "platform/assets/ModelLoader.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace fp {
namespace {

using tinygltf::Value;

// Stands in for the model's sound component: it plays nothing and keeps the argument of each call
// in order, so a test can compare the whole sequence.
class SoundListener : public ComponentOf<SoundListener> {
public:
    std::vector<int> calls;
    void Play_Audio(int idx) { calls.push_back(idx); }
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed load is
// recorded here and null is returned, so callers must still check the pointer before using it.
std::shared_ptr<Prefab> generatedDino(const std::string& name) {
    std::string error;
    auto prefab = loadModelFile(std::string(FP_ASSETS_DIR) + "/" + name + ".glb", error);
    EXPECT_TRUE(prefab) << error;
    return prefab;
}

// Pins down the convention in the model files: a walk has one or more events, all passing 0 to
// Play_Audio, while a bite has exactly one, passing 1. The playing test below relies on these
// numbers.
TEST(ClipEvents, EveryGeneratedDinosaurKeepsItsStepAndBiteEvents) {
    for (const char* name : {"Triceratops", "Apatosaurus", "Maiasaura", "Stegosaurus", "Tyrannosaurus", "Edmontonia"}) {
        SCOPED_TRACE(name);
        auto prefab = generatedDino(name);
        ASSERT_TRUE(prefab);
        auto walk = findModelClip(*prefab, "walk");
        auto bite = findModelClip(*prefab, "bite");
        ASSERT_TRUE(walk && bite);
        ASSERT_FALSE(walk->events.empty());
        for (const AnimationEvent& e : walk->events) {
            EXPECT_EQ(e.handler, "Play_Audio");
            EXPECT_EQ(e.argument, AnimationEvent::Argument::Int);
            EXPECT_EQ(e.intValue, 0);
            // An event exactly at the end of the clip is still accepted.
            EXPECT_LE(e.time, walk->length);
        }
        ASSERT_EQ(bite->events.size(), 1u);
        EXPECT_EQ(bite->events[0].intValue, 1);
    }
}

TEST(ClipEvents, PlayingTheGeneratedWalkCallsPlayAudioOnTheModel) {
    auto prefab = generatedDino("Triceratops");
    ASSERT_TRUE(prefab);
    HarnessOptions options = test::assetHarness();
    // The old setup is copied out before options.setup is replaced, and the new one calls it
    // first. Without that call the render, physics and anim components would not be registered.
    auto base = options.setup;
    options.setup = [base](Engine& e) {
        base(e);
        // The name given here has to match the handler string in the clip's events, which is how
        // an event is tied to this method.
        e.registry().add<SoundListener>("SoundListener").handler("Play_Audio", &SoundListener::Play_Audio);
    };
    Harness h(options);
    Node* copy = h.emptyScene().instantiate(*prefab->root);
    auto* listener = copy->addComponent<SoundListener>();
    auto* animator = copy->getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->play("walk"));
    const float length = findModelClip(*prefab, "walk")->length;
    // Stopping just short of the end keeps to the first pass through the clip, so each event is
    // expected once.
    h.stepSeconds(length * 0.99f);
    // The parentheses matter: this is a vector of as many zeros as the walk has events. Braces
    // would make a list holding the count and a zero.
    EXPECT_EQ(listener->calls, std::vector<int>(findModelClip(*prefab, "walk")->events.size(), 0));

    // Forgets the walk's calls, so the check after the bite also fails if a walk event still fires
    // while the bite plays.
    listener->calls.clear();
    ASSERT_TRUE(animator->play("bite"));
    h.stepSeconds(findModelClip(*prefab, "bite")->length);
    EXPECT_EQ(listener->calls, std::vector<int>{1});
}

// The events of a hand-made file, and the faults in them that make the model refuse to load.
TEST(ClipEvents, EventsFromExtrasAreReadAndFaultsNamed) {
    // Wraps the given events in a model that is otherwise valid, with one node and one moving
    // clip, so a refusal can only come from the events.
    auto modelWith = [](Value events) {
        test::GltfFixture gltf;
        gltf.addRoot(gltf.addNode("Root"));
        tinygltf::Animation anim;
        anim.name = "walk";
        tinygltf::AnimationSampler sampler;
        // Two keys, at 0 and 1 second, with one VEC3 each: (0, 0, 0) and (0, 1, 0). The clip is
        // thus long enough for the times 0, 0.2 and 0.5 used below.
        sampler.input = gltf.addFloats({0, 1}, TINYGLTF_TYPE_SCALAR, 1);
        sampler.output = gltf.addFloats({0, 0, 0, 0, 1, 0}, TINYGLTF_TYPE_VEC3, 3);
        anim.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = 0;
        channel.target_node = 0;
        channel.target_path = "translation";
        anim.channels.push_back(channel);
        anim.extras = test::extras({{"events", std::move(events)}});
        gltf.model.animations.push_back(anim);
        return gltf.glb();
    };
    auto event = [](std::map<std::string, Value> fields) { return Value(Value::Object(fields.begin(), fields.end())); };
    {
        // One event for each kind of argument. The handler's name may stand under "function" or
        // "handler", and both spellings are covered. The times run 0.5, 0.2, 0, and the checks
        // below expect the events in file order, not sorted by time.
        auto glb = modelWith(Value(Value::Array{
            event({{"time", Value(0.5)}, {"function", Value(std::string("Play_Audio"))}, {"int", Value(1)}}),
            event({{"time", Value(0.2)}, {"handler", Value(std::string("Step"))}, {"float", Value(0.25)}}),
            event({{"time", Value(0.0)}, {"function", Value(std::string("Say"))}, {"string", Value(std::string("hi"))}})}));
        std::string error;
        auto prefab = loadModelFromMemory(glb.data(), glb.size(), "Events.glb", error);
        ASSERT_TRUE(prefab) << error;
        ASSERT_TRUE(findModelClip(*prefab, "walk"));
        const auto& events = findModelClip(*prefab, "walk")->events;
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].handler, "Play_Audio");
        EXPECT_EQ(events[0].intValue, 1);
        EXPECT_FLOAT_EQ(events[0].time, 0.5f);
        EXPECT_EQ(events[1].argument, AnimationEvent::Argument::Float);
        EXPECT_FLOAT_EQ(events[1].floatValue, 0.25f);
        EXPECT_EQ(events[2].stringValue, "hi");
    }
    struct Bad {
        const char* what;
        Value events;
        const char* fault;
    };
    // Each entry has a single fault and a piece of the message expected for it. The 0.5 given as
    // "int" must be refused, not rounded, and the event with neither "function" nor "handler" is
    // reported under "function".
    const Bad bad[] = {
        {"not a list", Value(1), "must be a list"},
        {"negative time", Value(Value::Array{event({{"time", Value(-1.0)}, {"function", Value(std::string("F"))}})}),
         "\"time\""},
        {"no handler", Value(Value::Array{event({{"time", Value(0.0)}})}), "\"function\""},
        {"fractional int",
         Value(Value::Array{event({{"time", Value(0.0)}, {"function", Value(std::string("F"))}, {"int", Value(0.5)}})}),
         "\"int\""},
        {"not an object", Value(Value::Array{Value(3)}), "must be an object"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        auto glb = modelWith(b.events);
        std::string error;
        EXPECT_FALSE(loadModelFromMemory(glb.data(), glb.size(), "Bad.glb", error));
        EXPECT_NE(error.find(b.fault), std::string::npos) << error;
        // The message also has to say which clip is at fault, by index and by name.
        EXPECT_NE(error.find("animation 0 \"walk\""), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace fp
