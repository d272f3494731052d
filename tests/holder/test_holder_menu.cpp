// The play screen's in-play menu, restarting a stage, the tips of the Easy stages, eject-all and
// put-all, and the completed percentage counting up.
#include <set>

#include "HolderSceneFixture.h"

namespace fp {
namespace {

// One frame per 0.05 s: every frame is one step of the menu's growing or shrinking.
class MenuSteps : public HolderSceneTest {
protected:
    float frameTime() const override { return 0.05f; }
};

std::string label(Node* menu, const char* path) { return menu->find(path)->getComponent<Text>()->text; }

TEST_F(MenuSteps, TheMenuGrowsInNineStepsToPointNineAndShrinksInEightBeforeItHides) {
    startStage(0);
    Node* menu = popMenu();
    ASSERT_FALSE(menu->activeSelf());
    const size_t clicks = soundsStarted("Button");
    tap("Panel_Right/Btn_Menu");
    EXPECT_EQ(soundsStarted("Button"), clicks + 1);
    std::vector<float> scales{menu->localScale().x};
    for (int frame = 0; frame < 10; ++frame) {
        h->step();
        scales.push_back(menu->localScale().x);
    }
    const std::vector<float> growing = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.9f, 0.9f};
    ASSERT_EQ(scales.size(), growing.size());
    for (size_t i = 0; i < scales.size(); ++i) EXPECT_NEAR(scales[i], growing[i], 1e-5) << "frame " << i;
    EXPECT_EQ(menu->localScale().z, 1.0f);
    EXPECT_EQ(label(menu, "Btn_Reset/Txt_Reset"), "Reset");
    EXPECT_EQ(label(menu, "Btn_Restart/Txt_Restart"), "Restart");
    EXPECT_EQ(label(menu, "Btn_Exit/Txt_Exit"), "Exit");

    // A press on the left list, between two buttons, closes it.
    const size_t oops = soundsStarted("Oop");
    struct Seen {
        bool shown;
        float scale;
    };
    std::vector<Seen> closing;
    auto record = [&] { closing.push_back({menu->activeSelf(), menu->localScale().x}); };
    h->press(screenOf(content(Left), {0, -115}));
    record();
    h->release();
    record();
    for (int frame = 0; frame < 7; ++frame) {
        h->step();
        record();
    }
    EXPECT_EQ(soundsStarted("Oop"), oops + 1);
    ASSERT_EQ(closing.size(), 9u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(closing[i].shown) << "frame " << i;
        EXPECT_NEAR(closing[i].scale, 0.9f - 0.1f * static_cast<float>(i), 1e-5) << "frame " << i;
    }
    EXPECT_FALSE(closing[7].shown) << "hidden right after its 0.2 step";
    EXPECT_NEAR(closing[7].scale, 0.2f, 1e-5);

    // The labels follow the language each time the menu opens.
    PuzzleManager::m_Language = 1;
    tap("Panel_Right/Btn_Menu");
    EXPECT_EQ(label(menu, "Btn_Reset/Txt_Reset"), "원위치");
    EXPECT_EQ(label(menu, "Btn_Restart/Txt_Restart"), "재시작");
    EXPECT_EQ(label(menu, "Btn_Exit/Txt_Exit"), "종료");
}

TEST_F(MenuSteps, AMenuClosedWhileItStillGrowsEndsHidden) {
    startStage(0);
    Node* menu = popMenu();
    tap("Panel_Right/Btn_Menu");
    h->step(2);
    ASSERT_TRUE(menu->activeSelf());
    ASSERT_LT(menu->localScale().x, 0.5f);
    const size_t oops = soundsStarted("Oop");
    tap("Panel_Right/Btn_Menu");  // the press closes it, the click that follows changes nothing
    EXPECT_EQ(soundsStarted("Oop"), oops + 1);
    h->stepSeconds(1.0f);
    EXPECT_FALSE(menu->activeSelf());
}

TEST_F(HolderSceneTest, WhereAPressLandsDecidesWhetherTheOpenMenuCloses) {
    startStage(0);
    Node* menu = popMenu();
    auto open = [&] {
        tap("Panel_Right/Btn_Menu");
        h->stepSeconds(0.5f);
        ASSERT_TRUE(menu->activeSelf());
    };
    open();
    const size_t oops = soundsStarted("Oop");

    // The menu's own margin, right of its items: still the menu.
    const Vec2 margin = screenOf(menu, {-10, -150});
    ASSERT_FALSE(uiUnder(margin).empty());
    ASSERT_EQ(uiUnder(margin).front().node, menu);
    h->click(margin);
    // The play area, where no interface element lies.
    const Vec2 nothing{640, 400};
    ASSERT_TRUE(uiUnder(nothing).empty());
    h->click(nothing);
    h->stepSeconds(0.5f);
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_NEAR(menu->localScale().x, 0.9f, 1e-5);
    EXPECT_EQ(soundsStarted("Oop"), oops);

    // The back key closes it, and the puzzle asks about leaving in the same press.
    h->key(Key::Escape);
    EXPECT_EQ(soundsStarted("Oop"), oops + 1);
    h->stepSeconds(0.6f);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_TRUE(playNode("Pop_AskExit")->activeSelf());
    ASSERT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::Exit);

    // While that question is open the menu button does nothing, not even a sound.
    const size_t clicks = soundsStarted("Button");
    tap("Panel_Right/Btn_Menu");
    h->stepSeconds(0.5f);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_EQ(soundsStarted("Button"), clicks);
    EXPECT_EQ(soundsStarted("Oop"), oops + 1);
}

TEST_F(HolderSceneTest, TheMenuItemsPutTheModelBackAndAskBeforeRestartingOrLeaving) {
    startStage(0);
    Node* model = Access::model(*pm);
    const Vec3 startPosition = model->localPosition();
    const Quat startTurn = model->localRotation();
    const Vec3 startScale = model->localScale();
    auto choose = [&](const char* item) {
        tap("Panel_Right/Btn_Menu");
        h->stepSeconds(0.5f);
        const size_t oops = soundsStarted("Oop");
        tap(std::string("Panel_Right/Pop_Menu/") + item);
        EXPECT_EQ(soundsStarted("Oop"), oops + 1) << item << " closes the menu";
        h->stepSeconds(0.6f);
        EXPECT_FALSE(popMenu()->activeSelf()) << item;
    };

    // Turn, zoom and shift the model, then Reset.
    Vec3 place = Camera::main(h->scene())->worldToScreenPoint(Access::places(*pm)[0].Tr->position());
    h->drag({place.x, place.y}, {place.x + 150, place.y + 40}, 5);
    h->scroll(3);
    tap("Panel_Position/Btn_Right");
    h->stepSeconds(1.0f);
    ASSERT_NE(model->localPosition(), startPosition);
    ASSERT_NE(model->localScale(), startScale);
    choose("Btn_Reset");
    EXPECT_EQ(model->localPosition(), startPosition);
    EXPECT_GT(std::abs(glm::dot(model->localRotation(), startTurn)), 1 - 1e-5f);
    EXPECT_EQ(model->localScale(), startScale);

    choose("Btn_Restart");
    EXPECT_TRUE(playNode("Pop_AskRestart")->activeSelf());
    EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::Restart);
    tap("Pop_AskRestart/Btn_No");
    h->stepSeconds(0.6f);
    ASSERT_FALSE(playNode("Pop_AskRestart")->activeSelf());

    choose("Btn_Exit");
    EXPECT_TRUE(playNode("Pop_AskExit")->activeSelf());
    EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::Exit);
}

// The buttons of both panels, top to bottom, left panel first: name and piece.
std::vector<std::pair<std::string, int>> layoutOf(const std::vector<Node*>& left, const std::vector<Node*>& right) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto* side : {&left, &right})
        for (Node* b : *side) out.emplace_back(b->name(), b->getComponent<ButtonHandler>()->m_Index);
    return out;
}

TEST_F(HolderSceneTest, RestartBuildsEveryButtonAgainInTheSameOrderAndTheCountStartsOver) {
    startStage(0);
    const auto before = layoutOf(buttons(Left), buttons(Right));
    fitPieceOf(buttons(Left)[0]);
    fitPieceOf(buttons(Right)[2]);
    h->step();
    ASSERT_EQ(buttons(Left).size() + buttons(Right).size(), 11u);
    ASSERT_NE(message(), "0% Completed.");

    // Restart while the percentage still counts towards 15.
    tap("Panel_Right/Btn_Menu");
    h->stepSeconds(0.45f);
    tap("Panel_Right/Pop_Menu/Btn_Restart");
    h->stepSeconds(0.5f);
    tap("Pop_AskRestart/Btn_Yes");
    ASSERT_EQ(message(), "0% Completed.");
    std::set<std::string> shown;
    for (int frame = 0; frame < 180; ++frame) {
        h->step();
        shown.insert(message());
    }
    EXPECT_EQ(shown, std::set<std::string>{"0% Completed."}) << "the old count went on";

    EXPECT_EQ(layoutOf(buttons(Left), buttons(Right)), before);
    for (Panel side : {Left, Right})
        for (Node* b : buttons(side)) {
            EXPECT_TRUE(modelOf(b)->activeSelf()) << b->name();
            EXPECT_EQ(anchoredY(b), -70.0f - 90.0f * static_cast<float>(std::stoi(b->name().substr(4)) % 7))
                << b->name();
        }
    EXPECT_TRUE(panelsIn());

    fitPieceOf(buttons(Left)[0]);
    std::vector<std::string> counted{message()};
    for (int frame = 0; frame < 150; ++frame) {
        h->step();
        if (message() != counted.back()) counted.push_back(message());
    }
    EXPECT_EQ(counted.front(), "1% Completed.");
    EXPECT_EQ(counted.back(), "7% Completed.");
    EXPECT_EQ(counted.size(), 7u);
}

// The count-up of a 14-piece stage, in Korean: 1 of 14 pieces is 7 %, 2 are 14 %.
TEST_F(HolderSceneTest, ASecondFitDuringTheCountLetsItRunOnWithoutStartingOver) {
    PuzzleManager::m_Language = 1;
    startStage(2);
    ASSERT_EQ(kPiecesPerStage[2], 14);
    Node* aura = playNode("Txt_Message")->child(0);
    struct Shown {
        std::string text;
        double at;
    };
    std::vector<Shown> shown;
    auto watch = [&] {
        if (shown.empty() || message() != shown.back().text) shown.push_back({message(), h->engine().time().time()});
    };
    fitPieceOf(buttons(Left)[0]);
    watch();
    EXPECT_TRUE(aura->activeSelf());
    for (int frame = 0; frame < 40; ++frame) {
        h->step();
        watch();
    }
    ASSERT_LT(shown.size(), 7u) << "the first count ended before the second fit";
    const int p = pieceOf(buttons(Right)[0]);
    pull(buttons(Right)[0], outwards(buttons(Right)[0]));
    watch();
    carryToItsPlace(p);
    ASSERT_TRUE(isFitted(p));
    for (int frame = 0; frame < 240; ++frame) {
        h->step();
        watch();
    }
    ASSERT_EQ(shown.size(), 14u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, std::to_string(i + 1) + "% 완성");
        if (i > 0) {
            EXPECT_NEAR(shown[i].at - shown[i - 1].at, 0.25, 0.02) << shown[i].text;
        }
    }
    EXPECT_FALSE(aura->activeSelf());
}

// Tip timing in frames of 0.05 s.
class Tips : public HolderSceneTest {
protected:
    float frameTime() const override { return 0.05f; }

    // Starts the stage and returns the time at which its buttons were complete.
    double startAndWaitForButtons(int stage) {
        PuzzleManager::m_Index = stage % kDinosaurCount;
        pm->Button_Start(stage / kDinosaurCount);
        for (int frame = 0; frame < 600 && !HolderAccess::isSet(*holder); ++frame) h->step();
        EXPECT_TRUE(HolderAccess::isSet(*holder));
        return now();
    }
    double now() { return h->engine().time().time(); }
    bool showsTip() {
        const std::string text = message();
        for (const char* tip : {"You can rotate dinosaur by dragging it.", "You can zoom-in & zoom-out with two fingers.",
                                "Use Put All to find the missing pieces.",
                                "If you are bothered with ejecting one by one, use eject all.",
                                "If cannot see some part of dinosaur, move it with buttons.",
                                "If there is no match for 1 min, hint button is activated."})
            if (text == tip) return true;
        return false;
    }
    // Steps until a tip shows, at most `seconds`; the time it showed, or -1.
    double waitForTip(float seconds) {
        for (double end = now() + seconds; now() < end; h->step())
            if (showsTip()) return now();
        return showsTip() ? now() : -1;
    }
};

TEST_F(Tips, AnEasyStageShowsATipAfterThirtySecondsAndTheNextThirtyFiveSecondsLater) {
    const double complete = startAndWaitForButtons(0);
    const double first = waitForTip(40);
    ASSERT_GT(first, 0) << "no tip came";
    EXPECT_NEAR(first - complete, 30.0, 0.11);
    // A fit puts the percentage over the tip; the next tip replaces it in turn.
    h->stepSeconds(1.0f);
    fitPieceOf(buttons(Left)[0]);
    h->stepSeconds(3.0f);
    ASSERT_FALSE(showsTip());
    const double second = waitForTip(40);
    ASSERT_GT(second, 0) << "no second tip came";
    EXPECT_NEAR(second - first, 35.0, 0.11);
}

TEST_F(Tips, NormalAndHardStagesShowNoTips) {
    for (int stage : {6, 12}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        startAndWaitForButtons(stage);
        EXPECT_LT(waitForTip(70), 0);
        pm->Start_FadeOut();
        h->stepSeconds(1.5f);
    }
}

// Hint mode: the digit-1 key offers a hint, the hint button turns it on, and it lasts until
// ten seconds after the child has picked a piece.
TEST_F(Tips, NoTipComesWhileAHintIsOnAndOneFollowsAsSoonAsItEnds) {
    const double complete = startAndWaitForButtons(0);
    h->stepSeconds(2.0f);  // the panels slide in
    h->key(Key::Alpha1);
    h->stepSeconds(1.0f);  // the hint button slides in
    tap("Panel_Right/Btn_Hint");
    h->stepSeconds(1.0f);
    ASSERT_TRUE(pm->Is_ShowHint()) << "hint mode did not start";
    tap("Pop_HintGuide/Btn_Close");
    h->stepSeconds(1.0f);

    const double until = complete + 45.0;
    while (now() < until) {
        h->step();
        ASSERT_FALSE(showsTip()) << "a tip during hint mode, at " << now() - complete << " s";
    }
    // Picking a piece starts the hint's ten seconds.
    Node* b = buttons(Left)[1];
    pull(b, outwards(b));
    h->moveTo({640, 600});
    h->release();
    while (pm->Is_ShowHint() && now() < until + 20) {
        h->step();
        if (pm->Is_ShowHint()) {
            ASSERT_FALSE(showsTip());
        }
    }
    ASSERT_FALSE(pm->Is_ShowHint());
    if (!showsTip()) h->step();  // the frame the hint ends, or the next
    EXPECT_TRUE(showsTip()) << "the tip waited past the end of the hint";
}

// Eject-all sends every piece out and folds the panels; put-all brings them back.
TEST_F(HolderSceneTest, EjectAllThenPutAllPutsEveryPieceBackInItsButton) {
    startStage(0);
    // One piece lies out already, one is fitted.
    Node* outside = buttons(Left)[2];
    pull(outside, outwards(outside));
    h->moveTo({640, 620});
    h->release();
    fitPieceOf(buttons(Right)[0]);
    h->step();
    std::vector<Node*> all = buttons(Left);
    for (Node* b : buttons(Right)) all.push_back(b);
    ASSERT_EQ(all.size(), 12u);

    const size_t clicks = soundsStarted("Button");
    tap("Panel_Left/Btn_AllOut");
    EXPECT_EQ(soundsStarted("Button"), clicks + 3) << "its own click and one per folding panel";
    for (Node* b : all) {
        EXPECT_FALSE(modelOf(b)->activeSelf()) << b->name();
        EXPECT_TRUE(loosePiece(pieceOf(b))->activeSelf()) << b->name();
    }
    EXPECT_TRUE(pm->Is_Moving());
    // Neither move starts while the other runs or a panel folds.
    tap("Panel_Left/Btn_AllIn");
    tap("Panel_Left/Btn_AllOut");
    EXPECT_EQ(soundsStarted("Button"), clicks + 3);
    for (int frame = 0; frame < 900 && pm->Is_Moving(); ++frame) h->step();
    ASSERT_FALSE(pm->Is_Moving()) << "eject-all never ended";
    h->stepSeconds(1.0f);
    EXPECT_LT(panelX(Left), 0.0f);
    EXPECT_GT(panelX(Right), 0.0f);

    // Nothing left in the panels: a second eject-all does nothing.
    tap("Panel_Left/Btn_AllOut");
    EXPECT_EQ(soundsStarted("Button"), clicks + 3);

    tap("Panel_Left/Btn_AllIn");
    EXPECT_EQ(soundsStarted("Button"), clicks + 6) << "its own click and one per unfolding panel";
    for (Node* b : all) EXPECT_FALSE(modelOf(b)->activeSelf()) << "models show only when the move ends";
    for (int frame = 0; frame < 900 && pm->Is_Moving(); ++frame) h->step();
    ASSERT_FALSE(pm->Is_Moving()) << "put-all never ended";
    h->stepSeconds(1.0f);
    EXPECT_TRUE(panelsIn());
    for (Node* b : all) {
        EXPECT_TRUE(modelOf(b)->activeSelf()) << b->name();
        EXPECT_EQ(modelOf(b)->localPosition(), Vec3(0, 0, -50)) << b->name();
        EXPECT_FALSE(loosePiece(pieceOf(b))->activeSelf()) << b->name();
    }
    // All in: a second put-all does nothing.
    tap("Panel_Left/Btn_AllIn");
    EXPECT_EQ(soundsStarted("Button"), clicks + 6);
    // And a piece of the round trip can be pulled out and fitted as before.
    EXPECT_TRUE(isFitted(fitPieceOf(outside)));
}

TEST_F(HolderSceneTest, EjectAllFoldsOnlyPanelsThatStillHoldButtons) {
    startStage(0);
    while (!buttons(Right).empty()) {
        fitPieceOf(buttons(Right)[0]);
        h->step();
    }
    h->stepSeconds(1.0f);
    const float rightFolded = panelX(Right);
    ASSERT_GT(rightFolded, 0.0f);
    const size_t clicks = soundsStarted("Button");
    tap("Panel_Left/Btn_AllOut");
    EXPECT_EQ(soundsStarted("Button"), clicks + 2);
    // While the left panel folds put-all is refused.
    tap("Panel_Left/Btn_AllIn");
    EXPECT_EQ(soundsStarted("Button"), clicks + 2);
    h->stepSeconds(1.0f);
    EXPECT_LT(panelX(Left), 0.0f);
    EXPECT_EQ(panelX(Right), rightFolded);
}

}  // namespace
}  // namespace fp
