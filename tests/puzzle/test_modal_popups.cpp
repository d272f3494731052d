// An open question is modal: a touch anywhere outside it, on the panels, their controls or the
// skeleton, changes nothing; the back key still closes it.
#include "PuzzleSceneFixture.h"

namespace fp {
namespace {

bool sameTurn(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

class ModalQuestion : public PuzzlePlayTest {
protected:
    void openRestartQuestion() {
        tap("Panel_Right/Btn_Menu");
        h->stepSeconds(0.6f);
        tap("Panel_Right/Pop_Menu/Btn_Restart");
        h->stepSeconds(0.8f);
        ASSERT_TRUE(playNode("Pop_AskRestart")->activeSelf());
    }
    Vec2 skeletonOnScreen() {
        Vec3 s = Camera::main(h->scene())->worldToScreenPoint(place(0).Tr->position());
        return {s.x, s.y};
    }
    int loosePiecesOut() {
        int out = 0;
        for (auto& piece : Access::pieces(*pm)) out += piece.Obj->activeSelf() ? 1 : 0;
        return out;
    }
};

TEST_F(ModalQuestion, TouchesOutsideTheQuestionChangeNothingAndTheBackKeyStillClosesIt) {
    startStage(0);
    openRestartQuestion();
    Node* model = Access::model(*pm);
    const Quat turn = model->localRotation();
    const Vec3 where = model->localPosition();
    const size_t clicks = soundsStarted("Button");

    pull(buttons(Left)[0], outwards(buttons(Left)[0]));  // a piece pulled out of its panel
    h->moveTo(kLayDown);
    h->release();
    const Vec2 middle = skeletonOnScreen();
    h->drag(middle, middle + Vec2(160, 40), 6);           // the skeleton dragged round
    tap("Panel_Left/Btn_Fold");                            // a panel folded
    tap("Panel_Position/Btn_Right");                       // the model shifted
    h->stepSeconds(1.0f);

    EXPECT_EQ(loosePiecesOut(), 0);
    EXPECT_TRUE(sameTurn(model->localRotation(), turn));
    EXPECT_EQ(model->localPosition(), where);
    EXPECT_EQ(panelX(Left), 0.0f);
    EXPECT_EQ(soundsStarted("Button"), clicks);
    EXPECT_TRUE(playNode("Pop_AskRestart")->activeSelf());

    h->key(Key::Escape);
    h->stepSeconds(1.0f);
    EXPECT_FALSE(playNode("Pop_AskRestart")->activeSelf());
    // With the question gone the same drag turns the skeleton again.
    h->drag(middle, middle + Vec2(160, 40), 6);
    EXPECT_FALSE(sameTurn(model->localRotation(), turn));
}

TEST_F(ModalQuestion, TheQuestionsOwnButtonsStillAnswerIt) {
    startStage(0);
    openRestartQuestion();
    tap("Pop_AskRestart/Btn_No");
    h->stepSeconds(1.0f);
    EXPECT_FALSE(playNode("Pop_AskRestart")->activeSelf());
    EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::None);
}

}  // namespace
}  // namespace fp
