/*
 * Checks the keyframe curves and the Animator that plays clips on a small model. The fixture runs
 * a headless engine with a fake clip store and builds models whose Listener records the event
 * handlers called on it. A test fills in states and transitions by hand or loads them from JSON,
 * moves time on by harness frames or by calling the animator directly, and then compares the
 * body's height, the current state, the recorded calls and the log. The test clips are shaped so
 * that the height tells which state is playing or how far it has got.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Assets.h"
#include "platform/headless/Harness.h"
#include "platform/registry/PlatformComponents.h"

namespace fp {
namespace {

// Stands in for the model's sound player and controller: counts the handler calls it gets.
class Listener : public ComponentOf<Listener> {
public:
    // Holds just the Play_Audio arguments, for counting; the list below it mixes both handlers in
    // call order.
    std::vector<int> steps;
    std::vector<std::string> calls;
    void Play_Audio(int index) {
        steps.push_back(index);
        calls.push_back("Play_Audio " + std::to_string(index));
    }
    // Takes no argument, so it reads the event's text through the animator's current event, which
    // must be set while a handler runs.
    void Bite_End() {
        const AnimationEvent* e = Animator::currentEvent();
        calls.push_back("Bite_End " + (e ? e->stringValue : std::string("?")));
    }
};

// The body's height equals the seconds played in the pass: a 1 s clip puts it at 0.3 after 0.3 s.
// A test can so read the clip time off the node.
std::shared_ptr<AnimationClip> risingClip(const std::string& name, float length, bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->loop = loop;
    AnimationTrack& body = clip->track("Body");
    body.translation.addKey(0, {0, 0, 0});
    body.translation.addKey(length, {0, length, 0});
    return clip;
}

// A single key holds the body at one place for the whole clip, so the height alone tells which
// state is playing.
std::shared_ptr<AnimationClip> heldClip(const std::string& name, Vec3 bodyAt, float length = 1) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->loop = true;
    clip->track("Body").translation.addKey(0, bodyAt);
    return clip;
}

class AnimatorTest : public testing::Test {
protected:
    AnimatorTest() : h(options()) {}
    HarnessOptions options(float frameTime = 0.1f) {
        HarnessOptions o;
        o.frameTime = frameTime;
        o.setup = [this](Engine& e) {
            registerAnimComponents(e.registry());
            // Clip events name their handlers as text, so the Listener's methods have to be
            // registered under the same names.
            e.registry().add<Listener>("Listener").handler("Play_Audio", &Listener::Play_Audio).handler(
                "Bite_End", &Listener::Bite_End);
            e.setService<AssetProvider>(clips);
        };
        return o;
    }

    // Dino > Armature (animator) > Body > Head, and Dino > Sound (listener): the shape of a park
    // dinosaur, whose sound player sits beside the animated armature.
    Animator* buildModel(const std::string& rootName = "Dino", Node* parent = nullptr) {
        Scene& s = h.scene();
        Node* root = s.createNode(rootName, parent);
        Node* armature = s.createNode("Armature", root);
        Node* body = s.createNode("Body", armature);
        s.createNode("Head", body);
        s.createNode("Sound", root)->addComponent<Listener>();
        return armature->addComponent<Animator>();
    }
    // The model must still have its Sound node; a listener placed elsewhere has to be looked up by
    // the test itself.
    Listener* listenerOf(const std::string& rootName = "Dino") {
        return h.find(rootName + "/Sound")->getComponent<Listener>();
    }
    float bodyHeight(const std::string& rootName = "Dino") {
        return h.find(rootName + "/Armature/Body")->localPosition().y;
    }

    // An asset store held in memory. It gives out a clip only if both the path and the asked type
    // match; otherwise it returns null with an error text that the content test expects to see
    // passed on.
    struct Shelf : AssetProvider {
        std::map<std::string, std::shared_ptr<AnimationClip>> clips;
        std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) override {
            auto it = clips.find(path);
            if (type == typeid(AnimationClip) && it != clips.end()) return it->second;
            error = "no such clip";
            return nullptr;
        }
    };
    // Declared before the harness because members are built in this order, and the harness setup
    // hands this store to the engine.
    std::shared_ptr<Shelf> clips = std::make_shared<Shelf>();
    Harness h;
};

// Times outside the keys give the nearest end key, and NaN gives the first. At 1.5 the linear
// curve is halfway from (10, 0, 0) to (10, 10, 0), so y is 5, while the step curve still holds the
// key at 1. Had the replaced key at 2 survived, there would be four keys.
TEST(AnimationCurve, SamplesBetweenAroundAndOnKeys) {
    Curve<Vec3> linear;
    linear.addKey(1, {10, 0, 0});
    linear.addKey(0, {0, 0, 0});  // out of order: sorted in
    linear.addKey(2, {10, 20, 0});
    linear.addKey(2, {10, 10, 0});  // same time: replaces
    Curve<Vec3> step = linear;
    step.interpolation = Interpolation::Step;
    struct Case {
        float time;
        Vec3 linear;
        Vec3 step;
    };
    const Case cases[] = {
        {-1, {0, 0, 0}, {0, 0, 0}},       {0.25f, {2.5f, 0, 0}, {0, 0, 0}}, {1, {10, 0, 0}, {10, 0, 0}},
        {1.5f, {10, 5, 0}, {10, 0, 0}},   {7, {10, 10, 0}, {10, 10, 0}},    {NAN, {0, 0, 0}, {0, 0, 0}},
    };
    ASSERT_EQ(linear.keys.size(), 3u);
    for (auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(linear.sample(c.time), c.linear);
        EXPECT_EQ(step.sample(c.time), c.step);
    }
}

// A quaternion and its negative are the same turn, so blending the raw numbers would go the long
// way round. The middle of 10 and 30 degrees must be 20, and the absolute value of the dot product
// accepts either sign of the result.
TEST(AnimationCurve, RotationsTurnTheShortWay) {
    Curve<Quat> turn;
    turn.addKey(0, angleAxis(10, {0, 1, 0}));
    turn.addKey(1, -angleAxis(30, {0, 1, 0}));  // the same turn, written with the opposite sign
    Quat mid = turn.sample(0.5f);
    Quat expected = angleAxis(20, {0, 1, 0});
    EXPECT_NEAR(std::fabs(glm::dot(mid, expected)), 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, PlaysTheDefaultStateOnTheNodesBelowIt) {
    h.emptyScene();
    Animator* animator = buildModel();
    auto clip = risingClip("walk", 1, true);
    // An empty path means the animator's own node; other paths start below it.
    clip->track("").scale.addKey(0, Vec3(2));
    clip->track("Body/Head").rotation.addKey(0, angleAxis(90, {1, 0, 0}));
    // The fields are name, clip, loop override, speed and the state's own events. An empty
    // override leaves the looping to the clip. No default state is named here, so the first one
    // plays.
    animator->states = {{"Walk", clip, {}, 1, {}}};
    h.step(5);
    EXPECT_EQ(animator->currentState(), "Walk");
    EXPECT_NEAR(bodyHeight(), 0.5f, 1e-5f);
    EXPECT_EQ(animator->node()->localScale(), Vec3(2));
    EXPECT_NEAR(h.find("Dino/Armature/Body/Head")->localEulerAngles().x, 90, 1e-3f);
    h.step(7);  // looped: 1.2 s is 0.2 into the second pass
    EXPECT_NEAR(bodyHeight(), 0.2f, 1e-4f);
    // The normalized time keeps counting passes, 1.2 here, while the pose wraps round to 0.2.
    EXPECT_NEAR(animator->normalizedTime(), 1.2f, 1e-4f);
}

// The three held clips put the body at 0, 1 and 2, so each step checks the state's name and the
// pose it wrote.
TEST_F(AnimatorTest, BoolParametersDriveTheStates) {
    h.emptyScene();
    Animator* a = buildModel();
    a->parameters = {{"isWalk", false}};
    a->states = {{"Idle", heldClip("idle", {0, 0, 0}), {}, 1, {}},
                 {"Walk", heldClip("walk", {0, 1, 0}), {}, 1, {}},
                 {"Bite", heldClip("bite", {0, 2, 0}), false, 1, {}}};
    // The fields are from, to, parameter, wanted value, exit time and fade length. An exit time of
    // -1 means none, and "*" matches any state.
    a->transitions = {{"Idle", "Walk", "isWalk", true, -1, 0},
                      {"Walk", "Idle", "isWalk", false, -1, 0},
                      {"*", "Bite", "isBite", true, -1, 0},
                      {"Bite", "Idle", "isBite", false, -1, 0}};
    struct Step {
        const char* parameter;
        bool value;
        const char* state;
        float height;
    };
    const Step steps[] = {
        {nullptr, false, "Idle", 0}, {"isWalk", true, "Walk", 1}, {"isBite", true, "Bite", 2},
        {"isWalk", false, "Bite", 2},  // only the bite flag leaves the bite
        {"isBite", false, "Idle", 0},  {"isWalk", true, "Walk", 1}, {"isWalk", false, "Idle", 0},
    };
    // The steps build on each other: isWalk is switched off during the bite, so the bite ends in
    // Idle and nothing leads on to Walk.
    for (auto& s : steps) {
        SCOPED_TRACE(std::string(s.parameter ? s.parameter : "start") + " -> " + s.state);
        if (s.parameter) a->setBool(s.parameter, s.value);
        h.step();
        EXPECT_EQ(a->currentState(), s.state);
        EXPECT_EQ(bodyHeight(), s.height);
    }
    // The any-state bite did not restart the bite on every frame it stayed true.
    a->setBool("isBite", true);
    h.step(3);
    EXPECT_EQ(a->currentState(), "Bite");
    // The entering frame already counts, so three frames give 0.3 s; a restart in each frame would
    // leave 0.1.
    EXPECT_NEAR(a->stateTime(), 0.3f, 1e-5f);
    EXPECT_TRUE(a->hasParameter("isBite"));  // known through its transition
    // Setting an unknown parameter is logged and stores nothing, so it still reads as false.
    a->setBool("isRun", true);
    EXPECT_FALSE(a->getBool("isRun"));
    EXPECT_TRUE(h.logged("Animator on Dino/Armature: no parameter \"isRun\""));
}

// One true flag opens both A to B and B to Bite, yet each frame takes a single transition. Bite
// plays 0.1 s in the frame that enters it; four more frames would make 0.5 s, but the time stops
// at the clip's 0.45 s. The exit is taken in the next frame, so the final pose is shown once.
TEST_F(AnimatorTest, TakesOneTransitionPerFrameAndExitTimesWaitForThePass) {
    h.emptyScene();
    Animator* a = buildModel();
    a->states = {{"A", nullptr, {}, 1, {}}, {"B", nullptr, {}, 1, {}}, {"Bite", risingClip("bite", 0.45f, false), {}, 1, {}},
                 {"Idle", nullptr, {}, 1, {}}};
    a->transitions = {{"A", "B", "go", true, -1, 0}, {"B", "Bite", "go", true, -1, 0}, {"Bite", "Idle", "", true, 1, 0}};
    a->setBool("go", true);
    h.step();
    EXPECT_EQ(a->currentState(), "B");
    h.step();
    EXPECT_EQ(a->currentState(), "Bite");
    h.step(4);  // the 0.45 s pass ends in this frame
    EXPECT_EQ(a->currentState(), "Bite");
    EXPECT_NEAR(a->normalizedTime(), 1.0f, 1e-5f);
    h.step();
    EXPECT_EQ(a->currentState(), "Idle");
}

// Each event must fire once for every time its moment is passed, however the frames fall. Twelve
// frames of 0.25 s land exactly on 0.5, 1.5 and 2.5, which must give three calls and not six. One
// step of 2.5 s has to catch the same three, the last at its very end. An event at 0 fires at 0, 1
// and 2 within 2.5 s, but one at the clip's end only at 1 and 2.
TEST_F(AnimatorTest, ClipEventsFireOncePerPass) {
    struct Case {
        const char* name;
        float frame;      // seconds per step
        float length;
        bool loop;
        float eventAt;
        int steps;
        int expected;
    };
    const Case cases[] = {
        {"looping, small frames", 0.1f, 1, true, 0.5f, 27, 3},
        {"frames step over the event", 0.35f, 1, true, 0.5f, 9, 3},
        {"event on a frame boundary", 0.25f, 1, true, 0.5f, 12, 3},
        {"event at the start of each pass", 0.1f, 1, true, 0, 25, 3},
        {"event at the end of each pass", 0.1f, 1, true, 1, 25, 2},
        {"one step over several passes", 2.5f, 1, true, 0.5f, 1, 3},
        {"a clip that does not loop fires once", 0.1f, 1, false, 0.5f, 40, 1},
        {"its last moment too", 0.1f, 1, false, 1, 40, 1},
        {"an event after the clip's end never fires", 0.1f, 1, false, 1.5f, 40, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.emptyScene();
        Animator* a = buildModel();
        auto clip = risingClip("walk", c.length, c.loop);
        clip->events.push_back(AnimationEvent::withInt(c.eventAt, "Play_Audio", 7));
        a->states = {{"Walk", clip, {}, 1, {}}};
        // Calls the animator directly because the harness has a fixed frame time, while each case
        // needs its own.
        for (int i = 0; i < c.steps; ++i) a->advance(c.frame);
        EXPECT_EQ(listenerOf()->steps, std::vector<int>(static_cast<size_t>(c.expected), 7));
    }
}

// The clip lists its events out of order and the state adds one of its own at 0.1. Both lists must
// come out merged by time, not clip first or in the order they were added.
TEST_F(AnimatorTest, EventsFireInTimeOrderWithTheirArguments) {
    h.emptyScene();
    Animator* a = buildModel();
    auto bite = risingClip("bite", 1, false);
    bite->events.push_back(AnimationEvent::withString(0.9f, "Bite_End", "done"));
    bite->events.push_back(AnimationEvent::withInt(0.3f, "Play_Audio", 1));
    AnimatorState state{"Bite", bite, {}, 1, {AnimationEvent::withInt(0.1f, "Play_Audio", 0)}};
    a->states = {state};
    a->advance(1.0f);  // one window holds all three
    EXPECT_EQ(listenerOf()->calls, (std::vector<std::string>{"Play_Audio 0", "Play_Audio 1", "Bite_End done"}));
    // The current event is cleared once the handlers have run, so it means nothing outside a call.
    EXPECT_EQ(Animator::currentEvent(), nullptr);
}

// The flag goes on three times, and each entry must fire the event at time 0 again. Every stay
// lasts 0.3 s of a 1 s clip that does not loop, so no call can come from a second pass.
TEST_F(AnimatorTest, EnteringAStateAgainStartsANewPass) {
    h.emptyScene();
    Animator* a = buildModel();
    auto walk = risingClip("walk", 1, false);
    walk->events.push_back(AnimationEvent::withInt(0, "Play_Audio", 0));
    a->states = {{"Idle", nullptr, {}, 1, {}}, {"Walk", walk, {}, 1, {}}};
    a->transitions = {{"Idle", "Walk", "isWalk", true, -1, 0}, {"Walk", "Idle", "isWalk", false, -1, 0}};
    for (bool walking : {true, false, true, false, true}) {
        a->setBool("isWalk", walking);
        h.step(3);
    }
    EXPECT_EQ(listenerOf()->steps.size(), 3u);
}

TEST_F(AnimatorTest, HandlersAreSoughtNearestFirstWithinTheModel) {
    h.emptyScene();
    Node* park = h.scene().createNode("Park");
    Animator* first = buildModel("Triceratops", park);
    Animator* second = buildModel("Stegosaurus", park);
    // The second dinosaur's own listener lives on its root, not beside the armature: a search
    // from the top of the park would find the first dinosaur's listener instead.
    h.scene().destroy(h.find("Park/Stegosaurus/Sound"));
    // The states are assigned only after this step, so both animators start their clips together
    // in the run below.
    h.step();
    h.find("Park/Stegosaurus")->addComponent<Listener>();
    auto clip = risingClip("walk", 1, true);
    clip->events.push_back(AnimationEvent::withInt(0.5f, "Play_Audio", 3));
    clip->events.push_back(AnimationEvent::call(0.6f, "Nobody_Has_This"));
    first->states = {{"Walk", clip, {}, 1, {}}};
    second->states = {{"Walk", clip, {}, 1, {}}};
    // Two seconds hold the event at 0.5 and at 1.5, hence two calls for each dinosaur, and none
    // may reach the other's listener.
    h.stepSeconds(2.0f);
    EXPECT_EQ(listenerOf("Park/Triceratops")->steps, (std::vector<int>{3, 3}));
    EXPECT_EQ(h.find("Park/Stegosaurus")->getComponent<Listener>()->steps, (std::vector<int>{3, 3}));
    // The missing handler is called for twice, at 0.6 and 1.6 s, but may be logged only once for
    // this animator, or a looping clip would fill the log.
    int reports = 0;
    for (auto& line : h.logLines())
        reports += line == "Animator on Park/Triceratops/Armature: clip \"walk\": no component of the model has a "
                           "handler \"Nobody_Has_This\"";
    EXPECT_EQ(reports, 1);
}

// The fade lasts 0.4 s between heights 0 and 1, so 0.2 s in, the body is at 0.5. Five frames in,
// the fade is over and the height must be exactly 1, with nothing of the old pose left.
TEST_F(AnimatorTest, CrossFadesFromTheOldPose) {
    h.emptyScene();
    Animator* a = buildModel();
    a->states = {{"Idle", heldClip("idle", {0, 0, 0}), {}, 1, {}}, {"Walk", heldClip("walk", {0, 1, 0}), {}, 1, {}}};
    a->transitions = {{"Idle", "Walk", "isWalk", true, -1, 0.4f}};
    // One frame in Idle comes first, so that there is an old pose to fade from.
    h.step();
    a->setBool("isWalk", true);
    h.step(2);  // 0.1 s of fade in the first frame, then 0.2
    EXPECT_TRUE(a->isFading());
    EXPECT_NEAR(bodyHeight(), 0.5f, 1e-5f);
    h.step(3);
    EXPECT_FALSE(a->isFading());
    EXPECT_EQ(bodyHeight(), 1.0f);
}

// A copy takes over the states and transitions but neither the parameter values nor the playing
// state. It has no current state until its first frame, and then enters Idle while the original
// goes on walking.
TEST_F(AnimatorTest, ACopyStartsAfreshWithItsOwnParameters) {
    h.emptyScene();
    Animator* a = buildModel();
    a->states = {{"Idle", heldClip("idle", {0, 0, 0}), {}, 1, {}}, {"Walk", heldClip("walk", {0, 1, 0}), {}, 1, {}}};
    a->transitions = {{"Idle", "Walk", "isWalk", true, -1, 0}};
    a->setBool("isWalk", true);
    h.step();
    Node* copy = h.scene().instantiate(*h.find("Dino"));
    auto* copied = copy->find("Armature")->getComponent<Animator>();
    EXPECT_FALSE(copied->getBool("isWalk"));
    EXPECT_EQ(copied->currentState(), "");
    h.step();
    EXPECT_EQ(copied->currentState(), "Idle");
    EXPECT_EQ(a->currentState(), "Walk");
}

// Each mistake must be logged and then passed over: a track for a node that is not there, an event
// at time NaN, a NaN speed, a transition to an unknown state and an unknown default. The first
// state plays in place of the missing default.
TEST_F(AnimatorTest, BrokenControllersAndClipsAreReportedNotFatal) {
    h.emptyScene();
    Animator* a = buildModel();
    auto clip = risingClip("walk", 1, true);
    clip->track("Tail/Tip").translation.addKey(0, {0, 5, 0});
    clip->events.push_back(AnimationEvent::withInt(NAN, "Play_Audio", 9));
    a->states = {{"Walk", clip, {}, NAN, {}}, {"Empty", std::make_shared<AnimationClip>(), {}, 1, {}}};
    a->transitions = {{"Walk", "Run", "isRun", true, -1, 0}};
    a->defaultState = "Sleep";
    a->setBool("isRun", true);
    h.step(3);
    a->play("Empty");
    h.step(3);
    // A refused play() returns false and leaves the current state alone, which the check for
    // "Empty" below confirms.
    EXPECT_FALSE(a->play("Fly"));
    for (const char* line : {"clip \"walk\" animates \"Tail/Tip\", which is not below the animator",
                             "transition from \"Walk\" goes to unknown state \"Run\"",
                             "default state \"Sleep\" does not exist; playing the first state", "no state \"Fly\""})
        EXPECT_TRUE(h.logged(std::string("Animator on Dino/Armature: ") + line)) << line;
    EXPECT_TRUE(listenerOf()->steps.empty());
    EXPECT_EQ(a->currentState(), "Empty");

    // With no states at all the animator logs this and stays without a current state.
    Animator* bare = h.scene().createNode("Bare")->addComponent<Animator>();
    h.step();
    EXPECT_TRUE(h.logged("Animator on Bare: no states to play"));
    EXPECT_EQ(bare->currentState(), "");
}

// Covers what the JSON may leave out: isWalk has no value and starts as false, and the transition
// to Walk names no value and waits for true. The default state wins over the first in the list,
// and the state's "loop": false overrides the looping bite clip.
TEST_F(AnimatorTest, ControllerComesFromContent) {
    clips->clips["Dinos/Triceratops#walk"] = risingClip("walk", 1, true);
    clips->clips["Dinos/Triceratops#bite"] = risingClip("bite", 0.5f, true);
    std::string error;
    auto scene = ContentLibrary::sceneFromText(h.engine(), "scenes/park.json", R"({"nodes": [
      {"name": "Dino", "children": [
        {"name": "Armature", "children": [{"name": "Body"}], "components": [{"type": "Animator",
          "parameters": [{"name": "isWalk"}, {"name": "isBite", "value": false}],
          "defaultState": "Idle",
          "states": [{"name": "Walk", "clip": "Dinos/Triceratops#walk"},
                     {"name": "Idle", "clip": null},
                     {"name": "Bite", "clip": "Dinos/Triceratops#bite", "loop": false, "speed": 2,
                      "events": [{"time": 0.25, "handler": "Play_Audio", "int": 1}]}],
          "transitions": [{"from": "Idle", "to": "Walk", "parameter": "isWalk"},
                          {"from": "*", "to": "Bite", "parameter": "isBite", "value": true},
                          {"from": "Bite", "to": "Idle", "exitTime": 1}]}]},
        {"name": "Sound", "components": [{"type": "Listener"}]}]}]})",
                                               error);
    // Stops the test here if the load failed, since the lines below need the scene.
    ASSERT_TRUE(scene) << error;
    h.engine().setScene(std::move(scene));
    auto* a = h.find("Dino/Armature")->getComponent<Animator>();
    h.step();
    EXPECT_EQ(a->currentState(), "Idle");
    a->setBool("isWalk", true);
    h.step(3);
    EXPECT_EQ(a->currentState(), "Walk");
    EXPECT_NEAR(bodyHeight(), 0.3f, 1e-5f);
    a->setBool("isBite", true);
    h.step();
    EXPECT_EQ(a->currentState(), "Bite");
    // Cleared before the bite ends, or the any-state transition would be open again as soon as
    // Idle is reached.
    a->setBool("isBite", false);
    h.step(3);  // the bite plays at double speed: 0.5 s of clip in 0.3 s
    // The bite reaches 0.2, 0.4 and 0.5 s of clip time in three frames and exits in the fourth.
    // isWalk is still true, but with one transition per frame the animator is seen in Idle before
    // it can walk on.
    EXPECT_EQ(a->currentState(), "Idle");
    EXPECT_EQ(listenerOf()->steps, std::vector<int>{1});
}

// Every snippet is valid JSON pasted into an otherwise correct Animator, so the refusal has to
// come from reading the controller. The load must give no scene, and the error must hold both the
// expected wording and the file's name, so that an author can find the mistake.
TEST_F(AnimatorTest, ContentMistakesInTheControllerAreNamed) {
    struct Case {
        const char* field;
        const char* expected;
    };
    const Case cases[] = {
        {R"("states": [{"clip": null}])", "an animator state needs a \"name\" text"},
        {R"("states": [{"name": "A", "looping": true}])", "an animator state has no setting \"looping\""},
        {R"("states": [{"name": "A", "clip": "Missing#walk"}])", "asset \"Missing#walk\": no such clip"},
        {R"("states": [{"name": "A", "speed": -1}])", "\"speed\" must be a number of at least 0"},
        {R"("states": [{"name": "A", "events": [{"time": 1}]}])", "an animation event needs a \"handler\" text"},
        {R"("states": [{"name": "A", "events": [{"time": 1, "handler": "X", "int": 1, "float": 2}]}])",
         "at most one of"},
        {R"("transitions": [{"from": "A", "to": "B"}])", "needs a \"parameter\" or an \"exitTime\""},
        {R"("transitions": [{"from": "A", "parameter": "p"}])", "needs a \"to\" text"},
        {R"("transitions": [{"from": "A", "to": "B", "parameter": "p", "duration": -0.1}])", "\"duration\" must be"},
        {R"("parameters": [{"name": "p", "value": 1}])", "expected true or false"},
        {R"("transitions": 3)", "expected a list"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string error;
        // The closing brackets after the snippet end the component, its list, the node, the node
        // list and the document, so a snippet must be complete in itself.
        auto scene = ContentLibrary::sceneFromText(
            h.engine(), "scenes/bad.json",
            std::string(R"({"nodes": [{"name": "M", "components": [{"type": "Animator", )") + c.field + "}]}]}", error);
        EXPECT_FALSE(scene);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("scenes/bad.json"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace fp
