// The sound button of the stage menu: a parent switches all of the game's sound off and on,
// and the choice holds from the first frame of the next start of the game.
#include <cstdlib>
#include <filesystem>

#include "MenuSceneFixture.h"
#include "platform/render/Mesh.h"
#include "menu/UIMenuCtrl.h"
#include "platform/audio/SoundSwitch.h"

namespace fp {
namespace {

using Kind = AudioEvent::Kind;

class MenuSound : public MenuSceneTest {
protected:
    void TearDown() override {
        MenuSceneTest::TearDown();
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
    }
    // One data folder for several starts of the game.
    void keepDataBetweenStarts() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fossil-puzzle-sound-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
    }
    // The game as started afresh with that folder's settings and save file.
    void restartGame() {
        h.reset();
        PuzzleManager::ResetStatics();
        openMenu();
    }

    std::string soundSymbol() const {
        auto* image = menuNode("Panel_Top/Btn_Sound/Img_Symbol")->getComponent<Image>();
        return image->sprite ? image->sprite->name : std::string();
    }
    std::string drumsClip() const {
        auto* menu = h->component<UIMenuCtrl>("UI Canvas/Panel_Menu");
        return menu && menu->bgm_Drums ? menu->bgm_Drums->name : std::string();
    }
    // The loudest sample mixed over the next `seconds`.
    float loudnessOver(float seconds) {
        mixer->clearRecording();
        h->stepSeconds(seconds);
        EXPECT_FALSE(mixer->recording().empty());
        return HeadlessMixer::peak(mixer->recording());
    }
};

TEST_F(MenuSound, TheSoundButtonSilencesEverySoundAndBringsItBackWhereItWas) {
    openMenu();
    ASSERT_FALSE(drumsClip().empty());
    EXPECT_EQ(soundSymbol(), "Symbol_SoundOn");
    EXPECT_GT(loudnessOver(0.3f), 0.01f) << "the drums are heard";

    tap(menuNode("Panel_Top/Btn_Sound"));
    EXPECT_EQ(soundSymbol(), "Symbol_SoundOff");
    EXPECT_EQ(h->engine().settings().getInt(kSoundOnKey, -1), 0);
    mixer->clearEvents();
    mixer->clearRecording();
    // The menu goes on as before, its sounds unheard: a slide (Oop, Button) and a locked
    // stage's popup (Ding).
    slide("Btn_Right");
    tap(difficultyButton(1, 2));
    h->stepSeconds(0.6f);
    EXPECT_EQ(HeadlessMixer::peak(mixer->recording()), 0.0f) << "nothing is heard with the sound off";
    for (const char* clip : {"Oop", "Button", "Ding"}) {
        const auto started = mixer->eventsOf(Kind::Started, clip);
        ASSERT_EQ(started.size(), 1u) << clip << " is still played";
        EXPECT_TRUE(started[0].muted) << clip;
    }
    EXPECT_TRUE(mixer->eventsOf(Kind::Stopped, drumsClip()).empty()) << "the drum loop runs on, unheard";

    tap(menuNode("Panel_Top/Btn_Sound"));
    EXPECT_EQ(soundSymbol(), "Symbol_SoundOn");
    EXPECT_EQ(h->engine().settings().getInt(kSoundOnKey, -1), 1);
    EXPECT_GT(loudnessOver(0.3f), 0.01f);
    EXPECT_TRUE(mixer->eventsOf(Kind::Started, drumsClip()).empty()) << "the loop goes on, it does not start again";
}

TEST_F(MenuSound, SoundOffHoldsFromTheFirstFrameOfTheNextStart) {
    keepDataBetweenStarts();
    openMenu();
    tap(menuNode("Panel_Top/Btn_Sound"));
    restartGame();

    EXPECT_FALSE(SoundSwitch::of(h->engine()).isOn());
    EXPECT_EQ(soundSymbol(), "Symbol_SoundOff");
    // Everything mixed since the engine started, fade-in and drums included, is silence.
    EXPECT_FALSE(mixer->recording().empty());
    EXPECT_EQ(HeadlessMixer::peak(mixer->recording()), 0.0f);
    const auto drums = mixer->eventsOf(Kind::Started, drumsClip());
    ASSERT_EQ(drums.size(), 1u);
    EXPECT_TRUE(drums[0].muted);

    tap(menuNode("Panel_Top/Btn_Sound"));
    EXPECT_GT(loudnessOver(0.3f), 0.01f);
    restartGame();
    EXPECT_TRUE(SoundSwitch::of(h->engine()).isOn());
    EXPECT_GT(HeadlessMixer::peak(mixer->recording()), 0.01f);
}

// The stored value is outside input: only a 0 turns the sound off.
TEST_F(MenuSound, OnlyAStoredZeroStartsTheGameSilent) {
    const struct {
        const char* what;
        std::optional<int> stored;
        bool heard;
    } cases[] = {{"missing", std::nullopt, true}, {"0", 0, false}, {"1", 1, true}, {"7", 7, true}, {"-1", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keepDataBetweenStarts();
        makeHarness();
        if (c.stored) h->engine().settings().setInt(kSoundOnKey, *c.stored);
        restartGame();
        EXPECT_EQ(soundSymbol(), c.heard ? "Symbol_SoundOn" : "Symbol_SoundOff");
        EXPECT_EQ(HeadlessMixer::peak(mixer->recording()) > 0.01f, c.heard);
        h.reset();
        std::filesystem::remove_all(dataDir);
        dataDir.clear();
    }
}

}  // namespace
}  // namespace fp
