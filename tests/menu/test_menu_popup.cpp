// The unlock-condition popup and the language button of the stage menu.
#include <cmath>
#include <vector>

#include "MenuSceneFixture.h"
#include "platform/render/Mesh.h"

namespace fp {
namespace {

// Stages are numbered difficulty by difficulty: a stage is difficulty * kDinosaurCount + dinosaur,
// so with six dinosaurs this pair is stage 2 * 6 + 4 = 16. The tests below undo that with % for
// the dinosaur and / for the difficulty.
constexpr int kTyrannosaurus = 4;
constexpr int kHard = 2;

// The exact texts the popup must show for one language index: 0 is English, 1 Korean.
struct LockedCase {
    int language;
    const char* name;
    const char* condition;
};

TEST_F(MenuSceneTest, ALockedHardTyrannosaurusNamesItsConditionThenDings) {
    const LockedCase cases[] = {
        {0, "Tyrannosaurus (Hard)", "Complete Maiasaura (Hard) first to play."},
        {1, "티라노사우르스 (어려움)", "마이아사우라(어려움)을 먼저 완료하세요."},
    };
    for (const LockedCase& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.language));
        // The menu's state is static and outlives a pass of the loop, so it is reset before the
        // menu opens in the next language.
        PuzzleManager::ResetStatics();
        openMenu(std::nullopt, std::nullopt, c.language);
        turnTo(kTyrannosaurus);
        // Clearing after the turn leaves only what the tap causes to be counted as a Ding below.
        mixer->clearEvents();
        tap(difficultyButton(kTyrannosaurus, kHard));

        EXPECT_TRUE(popup()->activeSelf());
        EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::Condition);
        EXPECT_EQ(popupText("Txt_ConditionName"), c.name);
        EXPECT_EQ(popupText("Txt_Condition"), c.condition);
        EXPECT_EQ(PuzzleManager::m_Index, kTyrannosaurus);
        // The two waits straddle the end of the growth: at 0.3 s the popup is still growing and
        // silent, at 0.6 s it has reached 0.9 and rung exactly once.
        h->stepSeconds(0.3f);
        EXPECT_EQ(soundsStarted("Ding"), 0u) << "rings only once grown";
        h->stepSeconds(0.3f);
        EXPECT_EQ(soundsStarted("Ding"), 1u);
        EXPECT_NEAR(popup()->localScale().x, 0.9f, 1e-5f);
        EXPECT_NEAR(popup()->localScale().y, 0.9f, 1e-5f);
        // No stage starts and the carousel stays put.
        h->stepSeconds(1.0f);
        EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
        EXPECT_EQ(PuzzleManager::m_Index, kTyrannosaurus);
        EXPECT_FLOAT_EQ(panelX(kTyrannosaurus), 0.0f);
    }
}

TEST_F(MenuSceneTest, EveryLockedStageNamesTheStageThatOpensIt) {
    openMenu();
    // Starts at 1 because stage 0 is the one that is open from the start and has no condition to
    // show.
    for (int s = 1; s < kStageCount; ++s) {
        SCOPED_TRACE("stage " + std::to_string(s));
        // Stage 14, for example, is dinosaur 14 % 6 = 2 at difficulty 14 / 6 = 2. The dinosaur
        // must be turned to the centre before its button is tapped.
        turnTo(s % kDinosaurCount);
        tap(difficultyButton(s % kDinosaurCount, s / kDinosaurCount));
        // The stage whose completion opens s, by the completion's own table.
        int opener = -1;
        // Reads the unlock table backwards: it lists what each completed stage opens, and the
        // search wants the stage that opens s. If several did, the last one found would count.
        for (int t = 0; t < kStageCount; ++t)
            for (int u : PuzzleManager::unlocksOf(t).stages)
                if (u == s) opener = t;
        ASSERT_GE(opener, 0);
        const std::string condition = popupText("Txt_Condition");
        // Only the first eight characters of the name are looked for, such as "Tyrannos", and they
        // come from the English list, so this relies on the menu opening in English by default.
        EXPECT_NE(condition.find(PuzzleManager::str_Names[0][static_cast<size_t>(opener % kDinosaurCount)].substr(0, 8)),
                  std::string::npos)
            << condition;
        // The opening bracket ties the word to the difficulty label; what follows the word is left
        // free.
        static const char* difficulty[] = {"(Easy", "(Normal", "(Hard"};
        EXPECT_NE(condition.find(difficulty[opener / kDinosaurCount]), std::string::npos) << condition;
        tap(menuNode("Pop_Condition/Btn_Close"));
        h->stepSeconds(0.5f);
        // The popup must be gone before the next stage is tapped, so a failure here ends the test
        // instead of spoiling the remaining stages.
        ASSERT_FALSE(popup()->activeSelf());
    }
}

// A child who cannot read sees which puzzle to play first: the popup shows that stage as its
// menu button does, its dinosaur's fossil and its difficulty's stars.
TEST_F(MenuSceneTest, ThePopupShowsThePictureOfTheStageToPlayFirst) {
    // `stage` is the locked stage to tap, while the pictures belong to the one that opens it. The
    // two may differ in difficulty: stage 6 is Normal, but its opener is Easy.
    const struct {
        int stage;
        const char* fossil;
        const char* stars;
    } cases[] = {
        {1, "Fossil_Triceratops", "Symbol_Easy"},     // Easy Apatosaurus
        {6, "Fossil_Stegosaurus", "Symbol_Easy"},     // Normal Triceratops
        {9, "Fossil_Maiasaura", "Symbol_Normal"},     // Normal Stegosaurus
        {13, "Fossil_Edmontonia", "Symbol_Normal"},   // Hard Apatosaurus
        {14, "Fossil_Triceratops", "Symbol_Hard"},    // Hard Maiasaura
        {17, "Fossil_Stegosaurus", "Symbol_Hard"},    // Hard Edmontonia
    };
    openMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        turnTo(c.stage % kDinosaurCount);
        tap(difficultyButton(c.stage % kDinosaurCount, c.stage / kDinosaurCount));
        h->stepSeconds(0.5f);
        ASSERT_TRUE(popup()->activeSelf());
        const std::pair<const char*, const char*> pictures[] = {{"Img_ConditionFossil", c.fossil},
                                                                {"Img_ConditionStars", c.stars}};
        for (const auto& [child, picture] : pictures) {
            Node* n = popup()->findChild(child);
            ASSERT_NE(n, nullptr) << child;
            EXPECT_TRUE(n->activeInHierarchy()) << child;
            auto* image = n->getComponent<Image>();
            ASSERT_NE(image->sprite, nullptr) << child;
            EXPECT_EQ(image->sprite->name, picture) << child;
            // A matching name alone would not show that the sprite has any extent to draw.
            EXPECT_GT(image->sprite->width, 0) << child;
        }
        tap(menuNode("Pop_Condition/Btn_Close"));
        h->stepSeconds(0.5f);
    }
}

TEST_F(MenuSceneTest, ThePopupGrowsTo09AndShrinksTo02BeforeItHides) {
    openMenu();
    // Samples the scale before each frame and keeps it only when it differs from the last one
    // kept, so a scale held for several frames counts once. The 1e-4 tolerance is far below the
    // 0.1 between steps. Sampling ends when the popup hides or after `frames` frames.
    auto scalesWhileShown = [&](int frames) {
        std::vector<float> seen;
        for (int i = 0; i < frames && popup()->activeSelf(); ++i) {
            const float s = popup()->localScale().x;
            if (seen.empty() || std::abs(seen.back() - s) > 1e-4f) seen.push_back(s);
            h->step();
        }
        return seen;
    };
    // Sampling has to start right at the release: a scale passed before the first sample would be
    // missing from the count.
    h->press(screenCenterOf(*difficultyButton(0, 1)));
    h->release();  // the popup opens on the release
    auto growing = scalesWhileShown(40);
    ASSERT_EQ(growing.size(), 9u) << testing::PrintToString(growing);
    // Nine scales, from 0.1 at i = 0 to 0.9 at i = 8.
    for (size_t i = 0; i < growing.size(); ++i) EXPECT_NEAR(growing[i], 0.1f * static_cast<float>(i + 1), 1e-5f);

    h->press(screenCenterOf(*menuNode("Pop_Condition/Btn_Close")));
    h->release();
    auto shrinking = scalesWhileShown(40);
    EXPECT_FALSE(popup()->activeSelf());
    // The last step sets 0.2 and hides the popup at once, so 0.2 is never on screen.
    ASSERT_EQ(shrinking.size(), 7u) << testing::PrintToString(shrinking);
    // Seven scales, from 0.9 at i = 0 down to 0.3 at i = 6.
    for (size_t i = 0; i < shrinking.size(); ++i)
        EXPECT_NEAR(shrinking[i], 0.9f - 0.1f * static_cast<float>(i), 1e-5f);
    EXPECT_NEAR(popup()->localScale().x, 0.2f, 1e-5f);
    EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::None);
}

TEST_F(MenuSceneTest, SlidingTheCarouselClosesThePopup) {
    openMenu();
    tap(difficultyButton(0, 2));
    h->stepSeconds(0.6f);
    ASSERT_TRUE(popup()->activeSelf());
    const Vec2 from{400, 30};
    h->drag(from, from + Vec2(120, 0), 4);
    h->stepSeconds(0.5f);
    EXPECT_FALSE(popup()->activeSelf());
    EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::None);
    h->stepSeconds(0.8f);
    // Dragging to the right goes to the previous dinosaur, and from index 0 that wraps round to
    // the last, 5.
    EXPECT_EQ(PuzzleManager::m_Index, 5);
}

TEST_F(MenuSceneTest, SwitchingLanguageClosesThePopupRelabelsAtOnceAndIsStored) {
    openMenu();
    tap(difficultyButton(0, 1));
    h->stepSeconds(0.6f);
    ASSERT_EQ(popupText("Txt_ConditionName"), "Triceratops (Normal)");

    tap(menuNode("Panel_Top/Btn_Lang"));
    EXPECT_EQ(PuzzleManager::m_Language, 1);
    // The fallback of -1 is no language index, so a missing setting cannot pass for a stored one.
    EXPECT_EQ(h->engine().settings().getInt(kLanguageKey, -1), 1);
    const char* korean[] = {"쉬움", "보통", "어려움"};
    // Checked before any more time is stepped, and on every panel, not just the centred one: the
    // labels must not wait for the popup to finish closing.
    for (int d = 0; d < kDinosaurCount; ++d) {
        EXPECT_EQ(panel(d)->findChild("Txt_FossilName")->getComponent<Text>()->text,
                  PuzzleManager::str_Names[1][static_cast<size_t>(d)]);
        for (int k = 0; k < kDifficultyCount; ++k) EXPECT_EQ(label(d, k)->text, korean[k]);
    }
    h->stepSeconds(0.5f);
    EXPECT_FALSE(popup()->activeSelf());

    // The same locked stage, opened again, must now describe itself in Korean.
    tap(difficultyButton(0, 1));
    EXPECT_EQ(popupText("Txt_ConditionName"), "트리케라톱스 (보통)");
    EXPECT_EQ(popupText("Txt_Condition"), "스테고사우르스(쉬움)을 먼저 완료하세요.");
}

TEST_F(MenuSceneTest, TwoSwitchesReturnToTheFirstLanguageAndStoreIt) {
    // Run from both languages, so that each is once the one left and once the one returned to.
    for (int first : {0, 1}) {
        SCOPED_TRACE("first language " + std::to_string(first));
        PuzzleManager::ResetStatics();
        openMenu(std::nullopt, std::nullopt, first);
        auto* picture = menuNode("Panel_Top/Btn_Lang")->getComponent<Image>();
        // Kept to compare the sprite itself: one switch must replace it and the second must bring
        // the same one back.
        auto firstPicture = picture->sprite;
        const std::string firstLabel = label(2, 2)->text;
        tap(menuNode("Panel_Top/Btn_Lang"));
        EXPECT_NE(picture->sprite, firstPicture);
        EXPECT_NE(label(2, 2)->text, firstLabel);
        tap(menuNode("Panel_Top/Btn_Lang"));
        EXPECT_EQ(PuzzleManager::m_Language, first);
        EXPECT_EQ(h->engine().settings().getInt(kLanguageKey, -1), first);
        EXPECT_EQ(picture->sprite, firstPicture);
        EXPECT_EQ(label(2, 2)->text, first == 0 ? "Hard" : "어려움");
    }
}

// No button is tapped here: names, labels and the language button's picture must be right from the
// stored setting alone.
TEST_F(MenuSceneTest, TheMenuOpensInTheStoredLanguage) {
    openMenu(std::nullopt, std::nullopt, 1);
    EXPECT_EQ(panel(4)->findChild("Txt_FossilName")->getComponent<Text>()->text, "티라노사우르스");
    EXPECT_EQ(label(4, 0)->text, "쉬움");
    EXPECT_NE(menuNode("Panel_Top/Btn_Lang")->getComponent<Image>()->sprite, nullptr);
}

}  // namespace
}  // namespace fp
