// Hints, played as a child plays them: wait (or press the digit 1), press the hint button once it
// has slid in, pick a piece from a panel or beside the model, watch the countdown.
#include <vector>

#include "platform/ui/Button.h"
#include "PuzzleSceneFixture.h"

namespace fp {
namespace {

const Color kFitted{0.8f, 0.6f, 0.5f, 0.9f};
const Color kEmpty{0.8f, 0.6f, 0.5f, 0.125f};
const char* const kOffered = "Hint is avaliable now. Touch hint button.";
const char* const kGuide = "Select the piece\nyou want to see the hint.";

std::string countdown(int seconds) { return "Hint will be disappeared in " + std::to_string(seconds) + " sec."; }

class Hints : public PuzzlePlayTest {
protected:
    Button* hintControl() { return hintButton()->getComponent<Button>(); }
    Node* stars() { return hintButton()->child(0); }

    // Offers a hint with the digit-1 key, presses the button once it is in and lets the guide open.
    void askForHint() {
        h->key(Key::Alpha1);
        h->stepSeconds(1.0f);
        ASSERT_TRUE(hintControl()->isPressable());
        clickOn(hintButton());
        ASSERT_TRUE(pm->Is_ShowHint());
        h->stepSeconds(0.5f);
        ASSERT_TRUE(hintGuide()->activeSelf());
    }
};

// Twenty frames a second: the minute of waiting plays through quickly, one slide step a frame.
class HintWait : public Hints {
protected:
    float frameTime() const override { return 0.05f; }
};

TEST_F(HintWait, AMinuteWithoutAFitSlidesTheButtonInWithTheHintSound) {
    startStage(0);
    fitPieceOf(buttons(Left)[0]);  // the minute counts from the last fit
    Node* button = hintButton();
    h->stepSeconds(59.8f);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(soundsStarted("Hint"), 0u);
    int frames = 0;
    for (; frames < 20 && !button->activeSelf(); ++frames) h->step();
    ASSERT_TRUE(button->activeSelf());
    EXPECT_LE(frames, 6);
    EXPECT_EQ(soundsStarted("Hint"), 1u);
    EXPECT_EQ(message(), kOffered);

    // Up from -80 in steps of 5, pressable and sparkling only once it is fully in at 10.
    std::vector<float> heights;
    for (int frame = 0; frame < 40 && anchoredYOf(button) < 10.0f; ++frame) {
        if (heights.empty() || heights.back() != anchoredYOf(button)) heights.push_back(anchoredYOf(button));
        EXPECT_FALSE(hintControl()->isPressable()) << "at " << anchoredYOf(button);
        EXPECT_FALSE(stars()->activeSelf());
        h->step();
    }
    std::vector<float> expected;
    for (float y = -75.0f; y <= 5.0f; y += 5.0f) expected.push_back(y);
    EXPECT_EQ(heights, expected);
    EXPECT_EQ(anchoredYOf(button), 10.0f);
    EXPECT_TRUE(hintControl()->isPressable());
    EXPECT_TRUE(stars()->activeSelf());

    // A fit while the button is shown keeps it; while it is shown the minute does not run again.
    fitPieceOf(buttons(Left)[0]);
    h->stepSeconds(61.0f);
    EXPECT_TRUE(button->activeSelf());
    EXPECT_EQ(anchoredYOf(button), 10.0f);
    EXPECT_EQ(soundsStarted("Hint"), 1u);
}

TEST_F(Hints, TheDigitOneOffersAHintAndOnlyTheSlidInButtonTakesAPress) {
    startStage(0);
    h->key(Key::Alpha1);
    Node* button = hintButton();
    ASSERT_TRUE(button->activeSelf());
    EXPECT_EQ(soundsStarted("Hint"), 1u);
    EXPECT_EQ(message(), kOffered);

    // Half-way up the button shows, but a press on it is not taken.
    h->stepSeconds(0.45f);
    ASSERT_LT(anchoredYOf(button), 10.0f);
    ASSERT_GT(middleOf(button).y, 0.0f);
    clickOn(button);
    EXPECT_FALSE(pm->Is_ShowHint());
    EXPECT_FALSE(hintGuide()->activeSelf());

    h->stepSeconds(0.5f);
    ASSERT_EQ(anchoredYOf(button), 10.0f);
    clickOn(button);
    EXPECT_TRUE(pm->Is_ShowHint());
    ASSERT_TRUE(hintGuide()->activeSelf());
    EXPECT_EQ(hintGuide()->findChild("Txt_HintGuide")->getComponent<Text>()->text, kGuide);
    EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::None);
    EXPECT_FALSE(hintControl()->isPressable());

    // A second press during the slide-out neither restarts the guide nor doubles the slide.
    h->step(6);
    const float guideScale = hintGuide()->localScale().x;
    const float y = anchoredYOf(button);
    ASSERT_GT(middleOf(button).y, 0.0f);
    clickOn(button);
    EXPECT_GE(hintGuide()->localScale().x, guideScale);
    EXPECT_GE(anchoredYOf(button), y - 5.0f);
    h->stepSeconds(1.0f);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(anchoredYOf(button), -80.0f);
    EXPECT_NEAR(hintGuide()->localScale().x, 0.9f, 1e-5f);
    EXPECT_EQ(soundsStarted("Hint"), 1u);
}

TEST_F(Hints, APiecePulledFromItsButtonShowsItsPlaceForTenSecondsCountingDown) {
    startStage(0);
    askForHint();
    Node* b = buttons(Left)[0];
    const int p = pieceOf(b);
    pull(b, outwards(b));
    EXPECT_TRUE(placeDrawnIn(p, kFitted));
    EXPECT_EQ(outlinedChildren(p), place(p).ChildCount);
    EXPECT_GT(place(p).ChildCount, 0);
    for (int other = 0; other < 13; ++other)
        if (other != p) {
            EXPECT_EQ(outlinedChildren(other), 0) << other;
        }
    EXPECT_EQ(message(), countdown(10));
    h->moveTo(kLayDown);
    h->release();
    ASSERT_FALSE(loose(p).isSet);

    // The guide closes; the countdown runs 10 .. 0, and 0 stays when the highlight ends.
    std::vector<std::string> texts{countdown(10)};
    float elapsed = 0;
    while (pm->Is_ShowHint() && elapsed < 12.0f) {
        if (texts.back() != message()) texts.push_back(message());
        h->step();
        elapsed += h->frameTime();
    }
    if (texts.back() != message()) texts.push_back(message());
    std::vector<std::string> expected;
    for (int n = 10; n >= 0; --n) expected.push_back(countdown(n));
    EXPECT_EQ(texts, expected);
    EXPECT_NEAR(elapsed, 10.0f, 0.1f);
    EXPECT_FALSE(hintGuide()->activeSelf());
    EXPECT_EQ(outlinedChildren(p), 0);
    EXPECT_TRUE(placeDrawnIn(p, kEmpty));
    h->stepSeconds(1.0f);
    EXPECT_EQ(message(), countdown(0));
}

TEST_F(Hints, ALoosePiecePickedBesideTheModelShowsItsPlace) {
    startStage(0);
    const int p = takeOut(buttons(Right)[0]);
    ASSERT_TRUE(loose(p).Obj->activeSelf());
    askForHint();
    auto point = pointOnLoosePiece(p);
    ASSERT_TRUE(point) << "no point of piece " << p << " on screen";
    h->press(*point);
    EXPECT_EQ(Access::selected(*pm), p);
    EXPECT_TRUE(placeDrawnIn(p, kFitted));
    EXPECT_EQ(outlinedChildren(p), place(p).ChildCount);
    h->release();
    h->stepSeconds(0.5f);
    EXPECT_FALSE(hintGuide()->activeSelf());
    EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::None);
}

TEST_F(Hints, AFitEndsTheHintAtOnceAndOnlyAFittedPlaceStaysSolid) {
    startStage(0);
    // The hinted piece is laid aside and another one fitted: the hinted place is empty again.
    askForHint();
    const int hinted = takeOut(buttons(Left)[0]);
    ASSERT_EQ(outlinedChildren(hinted), place(hinted).ChildCount);
    const int other = fitPieceOf(buttons(Right)[0]);
    ASSERT_TRUE(isFitted(other));
    EXPECT_FALSE(pm->Is_ShowHint());
    EXPECT_EQ(outlinedChildren(hinted), 0);
    EXPECT_TRUE(placeDrawnIn(hinted, kEmpty));
    EXPECT_TRUE(placeDrawnIn(other, kFitted));

    // The hinted piece itself fitted: its outline goes in that frame, its solid colour stays.
    h->stepSeconds(1.0f);  // the button's slide-out has ended
    askForHint();
    Node* b = buttons(Left)[1];  // [0] is the laid-aside piece's empty button
    ASSERT_TRUE(modelOf(b)->activeSelf());
    const int p = pieceOf(b);
    pull(b, outwards(b));
    ASSERT_EQ(outlinedChildren(p), place(p).ChildCount);
    carryToItsPlace(p);
    ASSERT_TRUE(isFitted(p));
    EXPECT_FALSE(pm->Is_ShowHint());
    EXPECT_EQ(outlinedChildren(p), 0);
    EXPECT_TRUE(placeDrawnIn(p, kFitted));
    h->stepSeconds(0.5f);
    EXPECT_FALSE(hintGuide()->activeSelf());
}

}  // namespace
}  // namespace fp
