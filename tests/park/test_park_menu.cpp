// The park's menu: the six entries built from the saved progress, the badge of the newest
// dinosaur, the fades and the back key, and the way back to the puzzle scene.
#include <gtest/gtest.h>

#include "ParkFixture.h"
#include "data/StoredSettings.h"
#include "park/CollectionManager.h"
#include "park/DinoCtrl.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

using State = CollectionManager::ParkState;

// Tests that need several parks call SetUp and TearDown themselves between them. The framework
// also calls both around the whole test, so TearDown must cope with a harness that is already
// gone; resetting an empty pointer does nothing.
class ParkMenuTest : public test::GameHarnessTest {
protected:
    void TearDown() override {
        h.reset();
        PuzzleManager::ResetStatics();
    }
    // Opens the park with these dinosaurs earned ("" : no progress loaded at all).
    void openPark(const std::string& earned, int language = 0, int newDino = -1) {
        // Progress and settings are static or stored state that the scene reads, so they are all
        // written before it loads.
        PuzzleManager::ResetStatics();
        if (!earned.empty()) {
            PuzzleManager::savedGame.isPlayable[0] = true;
            // The text holds one character per dinosaur, '1' for earned. It must be empty or at
            // least six characters long, since all six positions are read: "101101" earns 0, 2, 3
            // and 5.
            for (size_t d = 0; d < 6; ++d) PuzzleManager::savedGame.isDinosaur[d] = earned[d] == '1';
        }
        h->engine().settings().setInt(kLanguageKey, language);
        h->engine().settings().setInt(kNewDinoKey, newDino);
        ASSERT_TRUE(h->loadScene("scCollection")) << h->lastError();
        cm = h->component<CollectionManager>("CollectionManager");
        ASSERT_NE(cm, nullptr);
        h->step();
    }
    // The children of Panel_Menu stand in dinosaur order, so the child index is also the
    // dinosaur's index.
    Node* entry(int d) { return h->find("Panel_Menu")->child(static_cast<size_t>(d)); }
    std::string textOf(Node* n) { return n->getComponentInChildren<Text>(true)->text; }
    // Returns nullptr for a dinosaur that is not earned; conditionOf does so for one that is. An
    // entry shows one or the other.
    Node* modelOf(int d) { return entry(d)->findChild("Model"); }
    Node* conditionOf(int d) { return entry(d)->findChild("Txt_Condition"); }
    float fadeAlpha() { return h->find("Panel_Fade")->getComponent<Image>()->color.a; }
    Camera& uiCamera() { return *h->find("UI Canvas/UI Camera")->getComponent<Camera>(); }
    Vec2 menuScreenPos(int d) {
        // The middle of the body's collider, cast straight along the view: the body is there.
        Bounds b;
        // Works only for an earned dinosaur, because the model is used without a null check.
        Collider* body = modelOf(d)->getComponentInChildren<Collider>(true);
        EXPECT_TRUE(body && body->worldBounds(b));
        Vec3 s = uiCamera().worldToScreenPoint(b.center());
        return {s.x, s.y};
    }
    // Where a UI element shows on screen.
    Vec2 centreOf(const char* name) {
        auto* rect = h->find(name)->getComponent<RectTransform>();
        // The rectangle's centre is in the element's own space. It goes to world space first and
        // then through the UI camera, so the pivot and the parents' scale are accounted for.
        Vec3 s = uiCamera().worldToScreenPoint(rect->node()->transformPoint(Vec3(rect->rect().center(), 0)));
        return {s.x, s.y};
    }
    // Taps the menu model of dinosaur d and waits out the fade into play mode.
    void play(int d) {
        // The caller must have let the opening fade finish, usually by stepping one second, since
        // input does not count during a fade.
        h->click(menuScreenPos(d));
        h->stepSeconds(1.2f);
    }

    CollectionManager* cm = nullptr;
};

TEST_F(ParkMenuTest, EntriesShowModelsOfEarnedDinosaursAndConditionsOfTheOthers) {
    struct Case {
        const char* earned;
        int language;
    };
    for (const Case c : {Case{"100000", 0}, Case{"101101", 1}, Case{"111111", 0}, Case{"000000", 1}, Case{"", 0}}) {
        SCOPED_TRACE(std::string("earned ") + c.earned + " language " + std::to_string(c.language));
        // Each case gets a harness of its own, so neither the scene nor the settings of the case
        // before can leak in.
        SetUp();
        openPark(c.earned, c.language);
        // With no progress loaded the park shows the first three dinosaurs, which is a different
        // result from a loaded save with none earned ("000000").
        const std::string earned = *c.earned ? c.earned : "111000";  // nothing loaded: the first three
        size_t models = 0;
        for (int d = 0; d < 6; ++d) {
            EXPECT_EQ(textOf(entry(d)->findChild("Txt_Name")),
                      CollectionManager::str_Dinosaurs[static_cast<size_t>(c.language)][static_cast<size_t>(d)]);
            if (earned[static_cast<size_t>(d)] == '1') {
                ++models;
                ASSERT_NE(modelOf(d), nullptr);
                EXPECT_EQ(conditionOf(d), nullptr);
                EXPECT_EQ(modelOf(d)->getComponent<DinoCtrl>()->m_Index, d);
                // Every node of the model is drawn by the UI camera.
                modelOf(d)->visit([&](Node& n) {
                    EXPECT_TRUE(uiCamera().drawsLayer(n.layer())) << n.path();
                    return true;
                });
            } else {
                EXPECT_EQ(modelOf(d), nullptr);
                ASSERT_NE(conditionOf(d), nullptr);
                EXPECT_EQ(textOf(conditionOf(d)),
                          CollectionManager::str_Conditions[static_cast<size_t>(c.language)][static_cast<size_t>(d)]);
            }
        }
        // The manager's list must hold the earned dinosaurs alone, without placeholders for the
        // others: "101101" gives four.
        EXPECT_EQ(cm->MenuDinos().size(), models);
        EXPECT_EQ(textOf(h->find("Btn_GoBack")), c.language == 1 ? "뒤로" : "Back");
        EXPECT_EQ(textOf(h->find("Btn_Menu")), c.language == 1 ? "뒤로" : "Back");
        TearDown();
    }
}

TEST_F(ParkMenuTest, FadeInGlidesTheModelsForwardThenTheMenuTakesInput) {
    openPark("110000");
    EXPECT_EQ(cm->State(), State::StartMenu);
    EXPECT_TRUE(cm->IsFading());
    EXPECT_FALSE(h->find("Panel_Loading")->activeSelf());
    h->key(Key::Escape);  // the back key during the first fade-in does nothing
    h->stepSeconds(0.2f);
    // The glide runs from 80 to -80. These two bounds show that it has started but is not yet near
    // its end.
    EXPECT_LT(modelOf(0)->localPosition().z, 80.0f);
    EXPECT_GT(modelOf(0)->localPosition().z, -48.1f);
    h->stepSeconds(0.5f);
    // Once the opening fade is over the park rests in PlayToMenu, the same state as after a return
    // from play, so this value also means that the menu is open.
    EXPECT_EQ(cm->State(), State::PlayToMenu);
    EXPECT_FALSE(cm->IsFading());
    EXPECT_FALSE(h->find("Panel_Fade")->activeSelf());
    EXPECT_FLOAT_EQ(modelOf(0)->localPosition().z, -80.0f);
    EXPECT_FLOAT_EQ(modelOf(1)->localPosition().z, -80.0f);
    EXPECT_TRUE(cm->BgmSource()->isPlaying());
}

TEST_F(ParkMenuTest, BadgeSitsOnTheNewestDinosaurUntilThatOneIsChosen) {
    openPark("111111", 0, 3);
    h->stepSeconds(1.0f);
    Node* glow = h->find("Img_Glow");
    ASSERT_TRUE(glow->activeSelf());
    // The badge is placed by copying the entry's anchored position with a shift of (-1, -1), so it
    // follows the layout of the entries.
    EXPECT_EQ(glow->getComponent<RectTransform>()->anchoredPosition(),
              entry(3)->getComponent<RectTransform>()->anchoredPosition() + Vec2(-1, -1));
    play(1);  // another dinosaur: badge and setting stay
    EXPECT_EQ(h->engine().settings().getInt(kNewDinoKey), 3);
    EXPECT_TRUE(glow->activeSelf());
    h->click(centreOf("Btn_Menu"));
    h->stepSeconds(1.2f);
    // Choosing the badge's own dinosaur hides the badge and writes -1, so it stays away the next
    // time the park opens.
    play(3);
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(h->engine().settings().getInt(kNewDinoKey), -1);
}

TEST_F(ParkMenuTest, NoBadgeForANegativeSettingAndEntryZeroForAMissingOne) {
    openPark("100000", 0, -1);
    EXPECT_FALSE(h->find("Img_Glow")->activeSelf());
    // A fresh harness is needed to have the setting missing. openPark is no use for this half
    // because it writes the key on every call; a missing key counts as 0, which puts the badge on
    // the first entry.
    TearDown();
    SetUp();
    PuzzleManager::ResetStatics();
    PuzzleManager::savedGame.isPlayable[0] = true;
    PuzzleManager::savedGame.isDinosaur[0] = true;
    ASSERT_TRUE(h->loadScene("scCollection"));
    h->step();
    Node* glow = h->find("Img_Glow");
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(glow->getComponent<RectTransform>()->anchoredPosition(),
              entry(0)->getComponent<RectTransform>()->anchoredPosition() + Vec2(-1, -1));
}

TEST_F(ParkMenuTest, ChoosingADinosaurFadesIntoPlayWithItsScaleAndPlace) {
    // The expected play scale of each dinosaur, by index: Maiasaura (2) is the smallest factor at
    // 0.05, while the last two share 0.07.
    const float scales[] = {0.1f, 0.1f, 0.05f, 0.1f, 0.07f, 0.07f};
    for (int d = 0; d < 6; ++d) {
        SCOPED_TRACE(d);
        SetUp();
        openPark("111111", 1);
        h->stepSeconds(1.0f);
        h->click(menuScreenPos(d));
        // The state and the fade start with the click, before any waiting; the panels are swapped
        // by the time the fade ends.
        EXPECT_EQ(cm->State(), State::MenuToPlay);
        EXPECT_TRUE(cm->IsFading());
        h->stepSeconds(0.2f);
        // The models now travel the opposite way, from -80 back to 80, where the check after the
        // fade finds them.
        EXPECT_GT(modelOf(d)->localPosition().z, -80.0f);  // gliding back
        h->stepSeconds(1.0f);
        EXPECT_FALSE(cm->IsFading());
        EXPECT_FALSE(h->find("Panel_Menu")->activeSelf());
        EXPECT_TRUE(h->find("Panel_Play")->activeSelf());
        EXPECT_TRUE(h->find("Terrain")->activeSelf());
        Node* dino = cm->PlayedDino().Obj;
        ASSERT_NE(dino, nullptr);
        // The played object is named from row 0 of the table although the park was opened in
        // language 1, so finding it by name does not depend on the language.
        EXPECT_EQ(dino->name(), CollectionManager::str_Dinosaurs[0][static_cast<size_t>(d)]);
        EXPECT_NEAR(dino->localScale().x, scales[d], 1e-6f);
        EXPECT_NEAR(dino->localPosition().x, 0.0f, 1e-4f);
        EXPECT_NEAR(dino->localPosition().z, 10.0f, 1e-4f);
        EXPECT_FLOAT_EQ(modelOf(d)->localPosition().z, 80.0f);
        // The main camera aims at the dinosaur.
        Camera& main = *Camera::main(h->scene());
        // The aim point is one unit above the ground at the dinosaur's place. Viewport coordinates
        // run from 0 to 1, so 0.5 in both is the middle of the screen.
        Vec3 s = main.worldToViewportPoint({dino->position().x, 1, dino->position().z});
        EXPECT_NEAR(s.x, 0.5f, 0.01f);
        EXPECT_NEAR(s.y, 0.5f, 0.01f);
        TearDown();
    }
}

TEST_F(ParkMenuTest, BackKeyReturnsFromPlayToTheMenuAndFromTheMenuToThePuzzle) {
    openPark("100000");
    h->stepSeconds(1.0f);
    play(0);
    ASSERT_NE(cm->PlayedDino().Obj, nullptr);
    h->key(Key::Escape);
    EXPECT_TRUE(h->logged("menu to play"));
    EXPECT_EQ(cm->State(), State::PlayToMenu);
    h->stepSeconds(0.2f);
    // If this press counted, it would act like the menu's back key and leave the park, and the
    // checks on the menu below would fail.
    h->key(Key::Escape);  // during the fade: nothing
    h->stepSeconds(1.0f);
    EXPECT_EQ(cm->PlayedDino().Obj, nullptr);
    // The dinosaur must be gone from the scene as well as from the manager, or each visit to play
    // mode would leave one behind.
    EXPECT_EQ(h->scene().find("Triceratops"), nullptr);
    EXPECT_TRUE(h->find("Panel_Menu")->activeSelf());
    EXPECT_FALSE(h->find("Panel_Play")->activeSelf());
    EXPECT_FALSE(h->find("Terrain")->activeSelf());
    EXPECT_FLOAT_EQ(modelOf(0)->localPosition().z, -80.0f);
    h->key(Key::Escape);
    EXPECT_TRUE(h->logged("play to menu"));
    EXPECT_EQ(cm->State(), State::MenuToBack);
    EXPECT_FALSE(cm->BgmSource()->isPlaying());  // stopped at the press, before the fade
    h->stepSeconds(1.0f);
    EXPECT_EQ(h->scene().name(), "scPuzzle");
}

TEST_F(ParkMenuTest, BackButtonsLeadToTheMenuAndOutOfThePark) {
    openPark("100000");
    h->stepSeconds(1.0f);
    play(0);
    // Btn_Menu leads from play to the menu and Btn_GoBack from the menu out of the park, the same
    // two steps that the back key takes.
    h->click(centreOf("Btn_Menu"));
    h->stepSeconds(1.2f);
    EXPECT_TRUE(h->find("Panel_Menu")->activeSelf());
    h->click(centreOf("Btn_GoBack"));
    EXPECT_EQ(cm->State(), State::MenuToBack);
    h->stepSeconds(1.2f);
    EXPECT_EQ(h->scene().name(), "scPuzzle");
}

}  // namespace
}  // namespace fp
