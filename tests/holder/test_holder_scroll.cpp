// Folding the holder panels and scrolling their lists, through their buttons.
#include "HolderSceneFixture.h"
#include "platform/ui/Image.h"

namespace fp {
namespace {

// One frame per 0.05 s: every frame is one step of a fold.
class FoldSteps : public HolderSceneTest {
protected:
    float frameTime() const override { return 0.05f; }

    void setWidth(Panel p, float width) {
        auto* rect = panel(p)->getComponent<RectTransform>();
        rect->setSizeDelta({width, rect->sizeDelta().y});
    }
};

TEST_F(FoldSteps, APanelMovesTenUnitsAStepAndLandsExactlyOnItsWidth) {
    struct Case {
        Panel side;
        float width;
        std::vector<float> places;  // the panel's place after each frame from the tap on
    };
    std::vector<float> left250, right205;
    for (int k = 1; k <= 25; ++k) left250.push_back(-10.0f * static_cast<float>(k));
    left250.push_back(-250);  // a multiple of 10 is reached exactly and confirmed one step later
    for (int k = 1; k <= 21; ++k) right205.push_back(10.0f * static_cast<float>(k));
    right205.push_back(205);  // passed by less than a step, then set onto the width
    startStage(0);
    for (const Case& c : {Case{Left, 250, left250}, Case{Right, 205, right205}}) {
        SCOPED_TRACE(c.side == Left ? "left" : "right");
        setWidth(c.side, c.width);
        ASSERT_EQ(panelX(c.side), 0.0f);
        Node* tab = panel(c.side)->findChild("Btn_Fold");
        Image* arrow = tab->getComponent<Image>();
        const auto folded = holder->spr_Arrows[c.side == Left ? 1 : 0];
        ASSERT_NE(arrow->sprite, folded);
        const size_t clicks = soundsStarted("Button");

        tap(tab);
        std::vector<float> seen{panelX(c.side)};
        std::vector<bool> confirmed{arrow->sprite == folded};
        const size_t frames = c.places.size() + 2;
        while (seen.size() < frames) {
            if (seen.size() == 5) {
                // A second press while the panel moves, on the tab where it is now.
                h->press(middleOf(tab));
                seen.push_back(panelX(c.side));
                confirmed.push_back(arrow->sprite == folded);
                h->release();
            } else {
                h->step();
            }
            seen.push_back(panelX(c.side));
            confirmed.push_back(arrow->sprite == folded);
        }
        seen.resize(frames);
        std::vector<float> expected = c.places;
        expected.insert(expected.end(), {c.places.back(), c.places.back()});  // and at rest there
        EXPECT_EQ(seen, expected);
        // The arrow turns when the motion is confirmed, not before.
        for (size_t i = 0; i < confirmed.size() && i < expected.size(); ++i)
            EXPECT_EQ(confirmed[i], i + 1 >= c.places.size()) << "frame " << i;
        EXPECT_EQ(soundsStarted("Button"), clicks + 1) << "one click for the fold, none for the press while it moved";
    }
}

// A panel 200 units wide or more is still folding when the completion hides the play screen one
// second after the last fit; the next stage's panels must still slide in and move all pieces.
TEST_F(HolderSceneTest, AFoldCutOffByTheEndOfAStageLeavesTheNextStageWorking) {
    const float kWide = 300;  // 1.5 s to fold
    startStage(0);
    const float leftWidth = panel(Left)->getComponent<RectTransform>()->rect().width;
    for (Panel side : {Left, Right})
        while (!buttons(side).empty()) {
            ASSERT_TRUE(isFitted(fitPieceOf(buttons(side)[0])));
            h->step();
        }
    ASSERT_EQ(PuzzleManager::puzzleState, State::Result);
    // The emptied right panel has begun to fold; the fold reads the width as it goes.
    auto* right = panel(Right)->getComponent<RectTransform>();
    right->setSizeDelta({kWide, right->sizeDelta().y});
    float rightWhenHidden = 0;
    for (int frame = 0; frame < 120 && panel(Right)->activeInHierarchy(); ++frame) {
        rightWhenHidden = panelX(Right);
        h->step();
    }
    ASSERT_FALSE(panel(Right)->activeInHierarchy());
    ASSERT_GT(rightWhenHidden, 0.0f);
    ASSERT_LT(rightWhenHidden, kWide) << "the emptied panel finished its fold: nothing was cut off";

    h->key(Key::Escape);  // leaves the result for the menu
    h->stepSeconds(1.5f);
    ASSERT_EQ(PuzzleManager::puzzleState, State::Menu);
    startStage(1);
    const size_t clicks = soundsStarted("Button");
    tap("Panel_Left/Btn_AllOut");
    EXPECT_EQ(soundsStarted("Button"), clicks + 3) << "eject-all and a fold of each panel";
    h->stepSeconds(2.0f);
    EXPECT_EQ(panelX(Left), -leftWidth);
    EXPECT_EQ(panelX(Right), kWide);
    for (int frame = 0; frame < 600 && pm->Is_Moving(); ++frame) h->step();
    tap("Panel_Left/Btn_AllIn");
    EXPECT_EQ(soundsStarted("Button"), clicks + 6);
    h->stepSeconds(2.0f);
    EXPECT_TRUE(panelsIn());
}

TEST_F(HolderSceneTest, ScrollButtonsMoveALongListBySixAndAHalfRowsAndStopAtItsEnds) {
    startStage(16);  // 24 buttons a panel
    const float step = 6.5f / 24;
    const size_t oops = soundsStarted("Oop");
    Node* firstButton = buttons(Left)[0];
    const float firstY = centreOf(firstButton).y;

    tap("Panel_Left/Btn_ScrollUp");  // already at the top
    h->stepSeconds(0.3f);
    EXPECT_EQ(scrollOf(Left), 1.0f);
    EXPECT_FALSE(h->logged("scroll bar value = 0"));

    tap("Panel_Left/Btn_ScrollDown");  // its release frame takes the first step
    EXPECT_EQ(soundsStarted("Oop"), oops + 1);
    h->step(7);
    // 2 list lengths per second: after 8 of 9 frames still short of the target.
    EXPECT_GT(scrollOf(Left), 1 - step + 0.003f);
    EXPECT_LT(scrollOf(Left), 1 - step + 0.05f);
    h->step();
    EXPECT_NEAR(scrollOf(Left), 1 - step, 1e-4);
    h->stepSeconds(0.3f);
    EXPECT_NEAR(scrollOf(Left), 1 - step, 1e-4) << "stops on its target";
    EXPECT_GT(centreOf(firstButton).y, firstY + 100) << "the buttons moved up on screen";
    EXPECT_EQ(scrollOf(Right), 1.0f);

    for (float expected : {1 - 2 * step, 1 - 3 * step, 0.0f}) {
        tap("Panel_Left/Btn_ScrollDown");
        h->stepSeconds(0.5f);
        EXPECT_NEAR(scrollOf(Left), expected, 1e-4);
    }
    EXPECT_EQ(soundsStarted("Oop"), oops + 4);
    tap("Panel_Left/Btn_ScrollDown");  // at the bottom
    h->stepSeconds(0.3f);
    EXPECT_EQ(scrollOf(Left), 0.0f);
    EXPECT_EQ(soundsStarted("Oop"), oops + 4);

    tap("Panel_Left/Btn_ScrollUp");
    h->stepSeconds(0.5f);
    EXPECT_NEAR(scrollOf(Left), step, 1e-4);
    EXPECT_EQ(soundsStarted("Oop"), oops + 4) << "scrolling up is silent";
    EXPECT_TRUE(h->logged("scroll bar value = 0"));

    tap("Panel_Right/Btn_ScrollDown");
    tap("Panel_Right/Btn_ScrollUp");  // replaces the running scroll, from where the list is now
    h->stepSeconds(0.5f);
    EXPECT_EQ(scrollOf(Right), 1.0f);
    EXPECT_TRUE(h->logged("scroll bar value = 1"));
    EXPECT_NEAR(scrollOf(Left), step, 1e-4);
}

TEST_F(HolderSceneTest, ListsOfFewerThanSixButtonsIgnoreTheScrollButtons) {
    startStage(0);  // 7 buttons left, 6 right; 6 fit in the view
    const size_t oops = soundsStarted("Oop");
    tap("Panel_Left/Btn_ScrollDown");
    h->stepSeconds(0.6f);
    EXPECT_NEAR(scrollOf(Left), std::max(1 - 6.5f / 7, 0.0f), 1e-4);
    EXPECT_EQ(soundsStarted("Oop"), oops + 1);

    // Six buttons take the press with its sound, though their list has nowhere to go; the
    // scroll then ends instead of running for good.
    tap("Panel_Right/Btn_ScrollDown");
    EXPECT_EQ(soundsStarted("Oop"), oops + 2);
    h->step(2);
    EXPECT_EQ(scrollOf(Right), 1.0f);
    EXPECT_FALSE(HolderAccess::isSliding(*holder));

    fitPieceOf(buttons(Right)[0]);
    h->step();
    ASSERT_EQ(buttons(Right).size(), 5u);
    tap("Panel_Right/Btn_ScrollDown");
    tap("Panel_Right/Btn_ScrollUp");
    h->stepSeconds(0.3f);
    EXPECT_EQ(soundsStarted("Oop"), oops + 2);
    EXPECT_EQ(scrollOf(Right), 1.0f);
}

TEST_F(HolderSceneTest, DraggingBetweenTwoPieceButtonsDoesNotMoveTheList) {
    startStage(16);
    Node* firstButton = buttons(Left)[0];
    const Vec2 firstAt = centreOf(firstButton);
    // Btn_4 ends 470 units below the list's top, Btn_5 begins at 480.
    const Vec2 gap = screenOf(content(Left), {0, -475});
    auto hits = uiUnder(gap);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().node->name(), "Viewport") << "the point is not in the gap";

    h->drag(gap, gap + Vec2(0, 300), 10);
    h->step();
    EXPECT_EQ(scrollOf(Left), 1.0f);
    EXPECT_EQ(centreOf(firstButton), firstAt);
}

}  // namespace
}  // namespace fp
