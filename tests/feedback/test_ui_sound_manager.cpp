/*
 * Sends UI sound requests through the static channel UISoundManager::play_UISound and checks which
 * clips start, on which node, and what is logged when a request finds no player or no clip. The
 * fixture runs a headless engine with a recording mixer and an in-memory clip provider. Its show()
 * builds a scene from JSON text and steps once, so that the player starts and takes the channel;
 * later requests end up as mixer events or log lines. The channel is static and outlives a scene,
 * so the tests empty it around their work.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "feedback/UISoundManager.h"
#include "game/GameComponents.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Assets.h"
#include "platform/headless/Harness.h"
#include "platform/registry/PlatformComponents.h"

namespace fp {
namespace {

using Idx = UISoundManager::UISOUND_IDX;
using Kind = AudioEvent::Kind;

// Listed in the order of the manager's indices, which the tests rely on: index 1 is Complete and
// index 2 is Button.
const char* const kSoundNames[] = {"Match", "Complete", "Button", "Sharr", "Hint", "Ding", "Oop", "Appear"};

void request(Idx sound) { UISoundManager::play_UISound(static_cast<int32_t>(sound)); }

// Stands in for a piece button: a snap and a click in the frame the finger goes down.
class SnapAndClick : public ComponentOf<SnapAndClick> {
public:
    void update() override {
        // True only in the frame the press begins, so a held finger adds no further requests.
        if (!engine().input().getButtonDown("Fire1")) return;
        request(Idx::Match);
        request(Idx::Button);
    }
};

class Shelf : public AssetProvider {
public:
    Shelf() {
        for (const char* name : kSoundNames) {
            auto clip = std::make_shared<AudioClip>();
            clip->name = name;
            // Two clips at 0.2 add up to 0.4, the level the overlap test looks for.
            clip->samples.assign(22050, 0.2f);  // half a second at a steady level
            clips["Sounds/UI/" + std::string(name)] = clip;
        }
    }
    std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) override {
        auto it = clips.find(path);
        if (type == typeid(AudioClip) && it != clips.end()) return it->second;
        error = "no such clip";
        return nullptr;
    }
    std::map<std::string, std::shared_ptr<AudioClip>> clips;
};

std::string allSounds() {
    std::string list;
    for (const char* name : kSoundNames) list += std::string(list.empty() ? "" : ", ") + "\"Sounds/UI/" + name + "\"";
    return "[" + list + "]";
}

// A UI sound player node as the puzzle scene holds it.
std::string playerNode(const std::string& name, const std::string& sounds = allSounds(), bool active = true,
                       bool withOutput = true) {
    // The sounds text goes in as raw JSON, which lets a test pass a list with null entries.
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "components": [)" +
           (withOutput ? R"({"type": "AudioSource"}, )" : "") + R"({"type": "UISoundManager", "Sounds": )" + sounds +
           "}]}";
}

class UISoundChannelTest : public testing::Test {
protected:
    UISoundChannelTest() : h(options()) {}
    void SetUp() override { UISoundManager::play_UISound = {}; }
    void TearDown() override { UISoundManager::play_UISound = {}; }

    HarnessOptions options() {
        HarnessOptions o;
        o.setup = [this](Engine& e) {
            registerPlatformComponents(e.registry());
            registerGameComponents(e.registry());
            e.registry().add<SnapAndClick>("SnapAndClick");
            mixer = HeadlessMixer::install(e);
            e.setService<AssetProvider>(shelf);
        };
        return o;
    }
    void show(const std::string& name, const std::vector<std::string>& nodes) {
        std::string list;
        for (auto& n : nodes) list += (list.empty() ? "" : ", ") + n;
        std::string error;
        auto scene = ContentLibrary::sceneFromText(h.engine(), "scenes/" + name + ".json", R"({"nodes": [)" + list + "]}", error);
        ASSERT_TRUE(scene) << error;
        h.engine().setScene(std::move(scene));
        h.step();
    }
    // Keeps the mixer's order and writes each start as clip@node path, such as "Match@UISound", so
    // one comparison covers order, clip and player.
    std::vector<std::string> startedFrom() const {
        std::vector<std::string> out;
        for (auto& e : mixer->events())
            if (e.kind == Kind::Started) out.push_back(e.clip + "@" + e.sourcePath);
        return out;
    }
    int linesWith(const std::string& fragment) const {
        int n = 0;
        for (auto& line : h.logLines()) n += line.find(fragment) != std::string::npos;
        return n;
    }

    std::shared_ptr<Shelf> shelf = std::make_shared<Shelf>();
    std::shared_ptr<HeadlessMixer> mixer;
    // Declared last because members are built in declaration order: the setup callback reads shelf
    // and assigns mixer, so both must exist before the harness does. On destruction the harness
    // goes first, while both are still there.
    Harness h;
};

TEST_F(UISoundChannelTest, TwoRequestsInOneFrameBothSoundOverlapping) {
    show("scPuzzle", {playerNode("UISound"), R"({"name": "Btn_Piece", "components": [{"type": "SnapAndClick"}]})"});
    h.press({640, 360});
    EXPECT_EQ(startedFrom(), (std::vector<std::string>{"Match@UISound", "Button@UISound"}));
    for (auto& e : mixer->events()) EXPECT_TRUE(e.oneShot);
    EXPECT_EQ(mixer->events()[0].time, mixer->events()[1].time);
    // The lowest sample is what proves the overlap: had one clip begun later in the frame, some
    // samples would be 0.2 instead of 0.4. An empty mix would leave the 1 in place and fail the
    // check.
    float lowest = 1;
    for (float s : mixer->lastMix()) lowest = std::min(lowest, s);
    EXPECT_NEAR(lowest, 0.4f, 1e-6f);  // both clips heard at once, all through the frame
}

TEST_F(UISoundChannelTest, EveryIndexPlaysItsOwnClip) {
    show("scPuzzle", {playerNode("UISound")});
    // There is no step between the requests, so the clips have to start from the calls themselves
    // and in call order. The list comparison also fails if kSoundCount differs from the number of
    // names.
    for (int32_t i = 0; i < UISoundManager::kSoundCount; ++i) UISoundManager::play_UISound(i);
    std::vector<std::string> expected;
    for (const char* name : kSoundNames) expected.push_back(std::string(name) + "@UISound");
    EXPECT_EQ(startedFrom(), expected);
}

TEST_F(UISoundChannelTest, ThePlayerThatStartsLastTakesEveryRequest) {
    show("scPuzzle", {playerNode("UISound"), playerNode("UISound_Second", allSounds(), false)});
    // The second player is inactive and has not started, so the first one still holds the channel.
    request(Idx::Hint);
    h.find("UISound_Second")->setActive(true);
    h.step();
    request(Idx::Ding);
    request(Idx::Oop);
    EXPECT_EQ(startedFrom(), (std::vector<std::string>{"Hint@UISound", "Ding@UISound_Second", "Oop@UISound_Second"}));
}

TEST_F(UISoundChannelTest, AfterLeavingForTheParkAndComingBackTheNewPlayerSounds) {
    show("scPuzzle", {playerNode("UISound")});
    request(Idx::Appear);
    // Terrain carries no player, so the channel still refers to the one that went with the old
    // scene.
    show("scCollection", {R"({"name": "Terrain"})"});
    request(Idx::Button);  // nobody asks while the park shows; if one did, it is only logged
    EXPECT_EQ(linesWith("UI sound 2 ignored: the UISoundManager that started last is gone"), 1);
    show("scPuzzle", {playerNode("UISound_Again")});
    request(Idx::Match);
    EXPECT_EQ(startedFrom(), (std::vector<std::string>{"Appear@UISound", "Match@UISound_Again"}));
}

TEST_F(UISoundChannelTest, RequestsWithoutAClipAreIgnoredWithOneLineEach) {
    // Three entries cover the ways a clip can be missing: index 1 is null, 3 is a valid sound
    // index past the end of this short list, 8 is past the last sound and -1 is below the first.
    // Index 2 still has its clip and must play afterwards.
    show("scPuzzle", {playerNode("UISound", R"(["Sounds/UI/Match", null, "Sounds/UI/Button"])")});
    struct Case {
        int32_t index;
        const char* line;
    };
    const Case cases[] = {
        {1, "UI sound 1 ignored: UISoundManager on UISound has no clip for it"},
        {3, "UI sound 3 ignored: UISoundManager on UISound has no clip for it"},
        {8, "UI sound 8 ignored: UISoundManager on UISound has no clip for it"},
        {-1, "UI sound -1 ignored: UISoundManager on UISound has no clip for it"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.index);
        UISoundManager::play_UISound(c.index);
        EXPECT_EQ(linesWith(c.line), 1);
    }
    EXPECT_TRUE(startedFrom().empty());
    request(Idx::Button);
    EXPECT_EQ(startedFrom(), std::vector<std::string>{"Button@UISound"});
}

TEST_F(UISoundChannelTest, APlayerWithoutAnOutputSaysSoAndStaysSilent) {
    show("scPuzzle", {playerNode("UISound", allSounds(), true, false)});
    EXPECT_EQ(linesWith("UISoundManager on UISound: no AudioSource on its node, UI sounds stay silent"), 1);
    request(Idx::Match);
    EXPECT_TRUE(mixer->events().empty());
}

// Works without the fixture because no engine exists at first; the line then goes to stderr, and
// the test empties the channel itself.
TEST(UISoundChannel, AnEmptyChannelIgnoresRequestsWithALine) {
    UISoundManager::play_UISound = {};
    EXPECT_FALSE(UISoundManager::play_UISound);
    testing::internal::CaptureStderr();
    request(Idx::Complete);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "UI sound 1 ignored: no UISoundManager has started\n");

    // A player whose whole engine has ended leaves a channel that still answers safely.
    {
        HarnessOptions o;
        o.setup = [](Engine& e) {
            registerPlatformComponents(e.registry());
            registerGameComponents(e.registry());
        };
        Harness h(o);
        h.emptyScene().createNode("UISound")->addComponent<UISoundManager>();
        h.step();
        EXPECT_TRUE(UISoundManager::play_UISound);
    }
    // Capturing begins after the harness is gone, so output from its start or shutdown cannot
    // disturb the exact comparison.
    testing::internal::CaptureStderr();
    request(Idx::Complete);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "UI sound 1 ignored: the UISoundManager's engine has ended\n");
    UISoundManager::play_UISound = {};
}

}  // namespace
}  // namespace fp
