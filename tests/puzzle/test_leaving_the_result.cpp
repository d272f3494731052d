// Leaving the result screen while the skeleton still fades into the finished dinosaur.
#include "PuzzleSceneFixture.h"

namespace fp {
namespace {

class LeavingTheResult : public PuzzlePlayTest {
protected:
    void completeStageZero() {
        startStage(0);
        for (int fitted = 0; fitted < 13; ++fitted) {
            Panel side = buttons(Left).empty() ? Right : Left;
            ASSERT_FALSE(buttons(side).empty());
            const int p = fitPieceOf(buttons(side)[0]);
            ASSERT_TRUE(isFitted(p)) << "piece " << p;
        }
        ASSERT_EQ(PuzzleManager::puzzleState, State::Result);
    }
};

TEST_F(LeavingTheResult, MidFadeNoFanfarePlaysOverTheMenu) {
    struct Case {
        const char* way;
        bool backKey;  // else the result screen's OK button
    };
    for (const Case& c : {Case{"back key", true}, Case{"OK button", false}}) {
        SCOPED_TRACE(c.way);
        completeStageZero();
        const size_t fanfares = soundsStarted("Complete");
        h->stepSeconds(1.5f);  // recorded and the result shown; the fanfare is due at 2.6 s
        ASSERT_TRUE(h->find("UI Canvas/Panel_Completed")->activeSelf());
        ASSERT_EQ(soundsStarted("Complete"), fanfares);
        if (c.backKey)
            h->key(Key::AndroidBack);
        else
            clickOn(h->find("UI Canvas/Panel_Completed/Btn_Completed"));
        h->stepSeconds(3.0f);
        EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
        EXPECT_EQ(soundsStarted("Complete"), fanfares);
        EXPECT_FALSE(h->find("UI Canvas/Panel_Completed")->activeSelf());
    }
    EXPECT_EQ(PuzzleManager::savedGame.Completed[0], 2);
}

}  // namespace
}  // namespace fp
