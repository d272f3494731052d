// The stage menu's carousel: marks, the dinosaur shown first, slides, swipes, pulse, drums and
// the park glow.
#include <cmath>

#include "MenuSceneFixture.h"

namespace fp {
namespace {

// The label colour of a locked stage; open ones are white.
constexpr Color kGrey{0.65f, 0.65f, 0.65f, 1};
constexpr Color kWhite{1, 1, 1, 1};

bool hasBadge(Node* button) {
    Node* badge = button->findChild("GlowEffect");
    // A destroyed badge can still be found among the children, so finding it is not enough.
    return badge && !badge->isDestroyed();
}

TEST_F(MenuSceneTest, FirstRunOpensOnlyTriceratopsEasyWithItsBadgeAndLocksTheRest) {
    openMenu();
    EXPECT_EQ(PuzzleManager::m_Index, 0);
    for (int d = 0; d < kDinosaurCount; ++d)
        for (int k = 0; k < kDifficultyCount; ++k) {
            SCOPED_TRACE("dinosaur " + std::to_string(d) + " difficulty " + std::to_string(k));
            Node* b = difficultyButton(d, k);
            const bool open = d == 0 && k == 0;
            EXPECT_EQ(hasBadge(b), open);
            // Three children are fixed: the label, the lock and the completed mark. The badge is
            // the fourth and exists only on an open stage that is still to do.
            EXPECT_EQ(b->childCount(), open ? 4u : 3u);
            EXPECT_EQ(b->findChild("Img_Locked")->activeSelf(), !open);
            EXPECT_FALSE(b->findChild("Img_Completed")->activeSelf());
            EXPECT_EQ(label(d, k)->color, open ? kWhite : kGrey);
            // Only the centred dinosaur's buttons take presses.
            EXPECT_EQ(b->getComponent<Button>()->interactable, d == 0);
        }
}

TEST_F(MenuSceneTest, PanelsStand500ApartAroundTheCentredDinosaur) {
    openMenu();
    // The six panels form a ring with three places to the right of the centre and two to the left.
    // Dinosaur 4 therefore stands at (4 - 6) * 500 = -1000 and not at 2000.
    const float expected[kDinosaurCount] = {0, 500, 1000, 1500, -1000, -500};
    for (int d = 0; d < kDinosaurCount; ++d) {
        EXPECT_FLOAT_EQ(panelX(d), expected[d]) << d;
        EXPECT_FLOAT_EQ(panel(d)->localScale().x, d == 0 ? 1.0f : 0.8f) << d;
    }
}

// A save and the dinosaur the menu must open on. Stages 0 to 5 are Easy, 6 to 11 Normal and 12 to
// 17 Hard, so the dinosaur is the stage number modulo 6. Stage 0 is playable in each case, because
// saveWith opens it.
struct StartCase {
    const char* what;
    std::initializer_list<int> playable;
    std::initializer_list<int> completed;
    int shownFirst;
};

TEST_F(MenuSceneTest, OpensOnTheDinosaurWithTheEasiestOpenStageStillToDo) {
    // The lowest stage that is open and not completed decides. In the last case 8 and 12 are left,
    // and 8 modulo 6 gives dinosaur 2. With nothing left to do the menu opens on dinosaur 0.
    const StartCase cases[] = {
        {"all Easy done; Normal open for Triceratops, Tyrannosaurus, Edmontonia", {1, 2, 3, 4, 5, 6, 10, 11},
         {0, 1, 2, 3, 4, 5}, 0},
        {"Easy Edmontonia and Normal Triceratops open", {1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}, 5},
        {"every open stage completed", {1, 2, 3}, {0, 1, 2, 3}, 0},
        {"only Hard Stegosaurus still to do", {1, 2, 3, 4, 5, 6, 7, 8, 9, 15}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3},
        {"Normal Maiasaura beats Hard Triceratops", {6, 7, 8, 12}, {0, 6, 7}, 2},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The index is static and outlives the harness, so without the reset a case could start
        // from the dinosaur of the one before.
        PuzzleManager::ResetStatics();
        openMenu(saveWith(c.playable, c.completed), kNoNewDino);
        EXPECT_EQ(PuzzleManager::m_Index, c.shownFirst);
        EXPECT_FLOAT_EQ(panelX(c.shownFirst), 0.0f);
        EXPECT_TRUE(difficultyButton(c.shownFirst, 0)->getComponent<Button>()->interactable);
    }
}

TEST_F(MenuSceneTest, CompletedAndOpenStagesCarryTheirMarks) {
    openMenu(saveWith({1, 6}, {0}), kNoNewDino);
    Node* done = difficultyButton(0, 0);
    EXPECT_FALSE(hasBadge(done));
    EXPECT_TRUE(done->findChild("Img_Completed")->activeSelf());
    EXPECT_FALSE(done->findChild("Img_Locked")->activeSelf());
    // Stage 1 is Easy for dinosaur 1 and stage 6 is Normal for dinosaur 0, the two open stages in
    // this save that are not completed.
    for (Node* open : {difficultyButton(1, 0), difficultyButton(0, 1)}) {
        EXPECT_TRUE(hasBadge(open));
        EXPECT_FALSE(open->findChild("Img_Completed")->activeSelf());
        EXPECT_FALSE(open->findChild("Img_Locked")->activeSelf());
    }
}

TEST_F(MenuSceneTest, ArrowsWrapAroundBothWaysAndOnlyTheCentredButtonsPress) {
    openMenu();
    slide("Btn_Left");
    EXPECT_EQ(PuzzleManager::m_Index, 5);
    // Every panel moved 500 to the right. Dinosaur 3 would stand at 2000 and comes round to -1000
    // instead.
    const float expected[kDinosaurCount] = {500, 1000, 1500, -1000, -500, 0};
    for (int d = 0; d < kDinosaurCount; ++d) EXPECT_FLOAT_EQ(panelX(d), expected[d]) << d;
    for (int d = 0; d < kDinosaurCount; ++d)
        EXPECT_EQ(difficultyButton(d, 0)->getComponent<Button>()->interactable, d == 5) << d;
    slide("Btn_Right");
    EXPECT_EQ(PuzzleManager::m_Index, 0);
    for (int d = 0; d < kDinosaurCount; ++d)
        EXPECT_EQ(difficultyButton(d, 0)->getComponent<Button>()->interactable, d == 0) << d;
}

TEST_F(MenuSceneTest, ASlideTakesUnderASecondSoundsAndLocksTheButtonsMeanwhile) {
    openMenu();
    // Drops the sounds made while the menu opened, so the counts below belong to the slide alone.
    mixer->clearEvents();
    tap(menuNode("Btn_Right"));
    // A slide has two sounds: "Oop" as it starts and "Button" when it arrives.
    EXPECT_EQ(soundsStarted("Oop"), 1u);
    EXPECT_FALSE(difficultyButton(0, 0)->getComponent<Button>()->interactable);
    EXPECT_NEAR(menuNode("Btn_Left")->getComponent<Image>()->color.a, 0.2f, 1e-6f);
    tap(menuNode("Btn_Right"));  // a press during the slide changes nothing
    h->stepSeconds(0.8f);
    // The index changes on arrival, so during the slide it still names the old dinosaur.
    EXPECT_EQ(PuzzleManager::m_Index, 0);
    EXPECT_EQ(soundsStarted("Button"), 0u);
    h->stepSeconds(0.3f);
    // The result is 1 and not 2: the press made during the slide was dropped, not kept for later.
    EXPECT_EQ(PuzzleManager::m_Index, 1);
    EXPECT_EQ(soundsStarted("Button"), 1u);
    EXPECT_NEAR(menuNode("Btn_Left")->getComponent<Image>()->color.a, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(panel(1)->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(panel(0)->localScale().x, 0.8f);
    EXPECT_TRUE(difficultyButton(1, 0)->getComponent<Button>()->interactable);
}

TEST_F(MenuSceneTest, ASwipeMustGoMoreThan50PixelsSideways) {
    struct Swipe {
        float dx;
        int dinosaurAfter;
    };
    // The limit itself does not count: 50 stays and 51 slides. A swipe to the right brings the
    // previous dinosaur, which from 0 is 5, and one to the left brings the next.
    const Swipe swipes[] = {{50, 0}, {51, 5}, {-50, 0}, {-51, 1}, {0, 0}};
    for (const Swipe& s : swipes) {
        SCOPED_TRACE("dx " + std::to_string(s.dx));
        PuzzleManager::ResetStatics();
        // Opened anew for each swipe, so that each one starts with dinosaur 0 in the centre.
        openMenu();
        const Vec2 from{400, 30};  // below the panels, on nothing pressable
        h->press(from);
        // Half of the way is at most 25.5 pixels, below the limit, so the distance has to be
        // counted from the press and not from move to move.
        h->moveTo(from + Vec2(s.dx * 0.5f, 0));
        h->moveTo(from + Vec2(s.dx, 40));  // up and down play no part
        h->release();
        h->stepSeconds(1.2f);
        EXPECT_EQ(PuzzleManager::m_Index, s.dinosaurAfter);
    }
}

TEST_F(MenuSceneTest, AFingerKeptDownSlidesAgainEachTimeItGoesOn) {
    openMenu();
    const Vec2 from{300, 30};
    h->press(from);
    h->moveTo(from + Vec2(-60, 0));
    h->stepSeconds(1.2f);  // the first slide ends while the finger waits
    // 70 pixels beyond where the finger waited, which is enough for a second slide without lifting
    // it.
    h->moveTo(from + Vec2(-130, 0));
    h->stepSeconds(1.2f);
    h->release();
    EXPECT_EQ(PuzzleManager::m_Index, 2);
}

TEST_F(MenuSceneTest, TheCentredFossilPicturePulsesBetween1And105) {
    openMenu();
    Node* fossil = panel(0)->findChild("Img_Fossil");
    // Both start outside the possible range, so the first frame replaces them.
    float low = 10, high = 0;
    bool grewFirst = false;
    for (int frame = 0; frame < 150; ++frame) {
        h->step();
        const float s = fossil->localScale().x;
        if (frame == 10) grewFirst = s > 1.0f;
        low = std::min(low, s);
        high = std::max(high, s);
    }
    EXPECT_TRUE(grewFirst);
    // The pulse turns only after it has passed a limit, so the extremes lie slightly outside 1 and
    // 1.05, by less than 0.002.
    EXPECT_GT(high, 1.05f);
    EXPECT_LT(high, 1.052f);
    EXPECT_LT(low, 1.0f);
    EXPECT_GT(low, 0.998f);
    // The picture on a panel at the side stays at its own scale of 1; the 0.8 belongs to the
    // panel.
    EXPECT_FLOAT_EQ(panel(1)->findChild("Img_Fossil")->localScale().x, 1.0f);
}

TEST_F(MenuSceneTest, DrumsLoopWhileTheMenuShowsAndStopWhenAStageStarts) {
    openMenu();
    auto started = mixer->eventsOf(AudioEvent::Kind::Started, "Drums");
    ASSERT_EQ(started.size(), 1u);
    // One looping start, rather than a new start for each round of the clip.
    EXPECT_TRUE(started[0].loop);
    tap(difficultyButton(0, 0));
    h->stepSeconds(1.0f);
    ASSERT_EQ(PuzzleManager::puzzleState, State::Play);
    EXPECT_EQ(mixer->eventsOf(AudioEvent::Kind::Stopped, "Drums").size(), 1u);
}

TEST_F(MenuSceneTest, TheParkButtonGlowsWhileANewDinosaurWaits) {
    struct GlowCase {
        std::optional<int> newDino;
        bool glows;
    };
    // 0 is a real dinosaur, so "none waiting" needs the value -1.
    const GlowCase cases[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true},
                              {std::nullopt, true}};  // settings cleared: reads as 0
    for (const GlowCase& c : cases) {
        SCOPED_TRACE(c.newDino ? std::to_string(*c.newDino) : std::string("missing"));
        PuzzleManager::ResetStatics();
        // Without a value the key is not written at all, which is the case of cleared settings
        // next to an existing save.
        openMenu(saveWith({1}, {0}), c.newDino);
        EXPECT_EQ(menuNode("Panel_Top/Btn_Collection/Img_Glow")->activeSelf(), c.glows);
    }
}

TEST_F(MenuSceneTest, EveryPressInTheMenuShowsTheCursorRingWhereItWent) {
    openMenu();
    Node* ring = h->find("Shockwave");
    ASSERT_NE(ring, nullptr);
    for (Vec2 p : {Vec2(200, 100), Vec2(900, 500)}) {
        // The ring is checked while the finger is still down: it belongs to the press, not to the
        // release. The second press must move it even if it is still growing from the first.
        h->press(p);
        EXPECT_TRUE(ring->activeSelf());
        const Vec2 shown = screenCenterOf(*ring);
        EXPECT_NEAR(shown.x, p.x, 1.0f);
        EXPECT_NEAR(shown.y, p.y, 1.0f);
        h->release();
    }
}

TEST_F(MenuSceneTest, EverythingAChildPressesIsAtLeast80UnitsAndClearOfTheBottomEdge) {
    openMenu();
    Node* menu = h->find("UI Canvas/Panel_Menu");
    ASSERT_NE(menu, nullptr);
    int buttons = 0;
    menu->visit([&](Node& n) {
        // Returning true lets the visit go on, which matters for plain nodes too, since the
        // buttons lie below them.
        if (!n.getComponent<Button>()) return true;
        ++buttons;
        const Rect r = n.getComponent<RectTransform>()->rect();
        EXPECT_GE(std::min(r.width, r.height), 80.0f) << n.path();
        return true;
    });
    // Three buttons for each of six dinosaurs and at least five others. Without this count a visit
    // that found no buttons would pass.
    EXPECT_GE(buttons, 6 * 3 + 5);
    // The centred panel's lowest button keeps 40 units from the bottom (1 unit = 1 pixel here).
    EXPECT_GT(difficultyButton(0, 2)->getComponent<RectTransform>()->screenRect().y, 40.0f);
}

TEST_F(MenuSceneTest, FirstRunLeavesTheParkButtonDark) {
    openMenu();
    // The setting is missing here as well, but there is no save either. The same missing value
    // makes the button glow when a save exists, so a first run has to be told apart from cleared
    // settings.
    EXPECT_FALSE(menuNode("Panel_Top/Btn_Collection/Img_Glow")->activeSelf());
}

}  // namespace
}  // namespace fp
