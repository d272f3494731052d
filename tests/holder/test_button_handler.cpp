// A finger on a piece button: the lift, the follow, the sideways pull-out and what never pulls.
#include "HolderSceneFixture.h"

namespace fp {
namespace {

TEST_F(HolderSceneTest, APressLiftsTheModelWithAClickAndTheReleasePutsItBack) {
    startStage(0);
    Node* b = buttons(Left)[1];
    Node* model = modelOf(b);
    const size_t clicks = soundsStarted("Button");
    h->press(centreOf(b));
    // The lift shifts the model 25 units left and 25 up from its rest at (0, 0, -50) and leaves
    // its depth alone.
    EXPECT_EQ(model->localPosition(), Vec3(-25, 25, -50));
    EXPECT_EQ(soundsStarted("Button"), clicks + 1);
    h->release();
    EXPECT_EQ(model->localPosition(), Vec3(0, 0, -50));
    EXPECT_TRUE(model->activeSelf());
    EXPECT_FALSE(loosePiece(pieceOf(b))->activeSelf());
}

// Only more than 70 units sideways from the button's centre hands the piece over.
TEST_F(HolderSceneTest, ThePieceLeavesItsButtonOnlyBeyondSeventyUnitsSideways) {
    startStage(0);
    struct Case {
        Panel side;
        float dx;
        bool handedOver;
    };
    // Both sides of the limit are tried, and exactly 70 must not be enough. Out of the right panel
    // means a negative dx, so its cases mirror the left ones.
    for (const Case& c : {Case{Left, 69.5f, false}, Case{Left, 70.0f, false}, Case{Left, 70.5f, true},
                          Case{Right, -70.0f, false}, Case{Right, -70.5f, true}}) {
        SCOPED_TRACE("dx " + std::to_string(c.dx));
        Node* b = buttons(c.side)[0];
        Node* model = modelOf(b);
        const int p = pieceOf(b);
        pull(b, c.dx);
        EXPECT_EQ(!model->activeSelf(), c.handedOver);
        EXPECT_EQ(loosePiece(p)->activeSelf(), c.handedOver);
        if (c.handedOver) {
            EXPECT_EQ(model->localPosition(), Vec3(0, 0, -50));
            EXPECT_TRUE(Access::isPiece(*pm) && Access::selected(*pm) == p);
            // Releasing over the panel returns the piece to its button, so the next case can use
            // the same button again.
            h->moveTo(centreOf(b));  // back into its panel
        } else {
            // The model follows the finger and keeps the lift's offset: a pull of 69.5 puts it at
            // x 44.5 and y 25.
            EXPECT_NEAR(model->localPosition().x, c.dx - 25, 1e-3f);
            EXPECT_NEAR(model->localPosition().y, 25, 1e-3f);
            EXPECT_EQ(model->localPosition().z, -50);
        }
        h->release();
        EXPECT_TRUE(model->activeSelf());
        EXPECT_EQ(model->localPosition(), Vec3(0, 0, -50));
    }
}

TEST_F(HolderSceneTest, UpAndDownNeverPullAPieceOutNorScrollTheList) {
    startStage(16);  // long lists that could scroll
    Node* b = buttons(Left)[2];
    Node* model = modelOf(b);
    const int p = pieceOf(b);
    const Vec2 listTop = content(Left)->getComponent<RectTransform>()->anchoredPosition();
    h->press(centreOf(b));
    // The sideways part stays at 20, well below the limit of 70, so a hand-over here could only
    // come from the vertical movement. With dy at -250 the model sits at (-5, -225).
    for (float dy : {-40.0f, -250.0f, -500.0f, 200.0f, 600.0f}) {
        h->moveTo(screenOf(b, {20, dy}));
        EXPECT_NEAR(model->localPosition().x, 20 - 25, 1e-3f) << dy;
        EXPECT_NEAR(model->localPosition().y, dy + 25, 1e-3f) << dy;
        EXPECT_TRUE(model->activeSelf()) << dy;
    }
    EXPECT_EQ(content(Left)->getComponent<RectTransform>()->anchoredPosition(), listTop);
    h->release();
    EXPECT_EQ(model->localPosition(), Vec3(0, 0, -50));
    EXPECT_FALSE(loosePiece(p)->activeSelf());
    EXPECT_FALSE(Access::isHit(*pm));
}

TEST_F(HolderSceneTest, AnEmptyButtonOnlyClicks) {
    startStage(0);
    Node* b = buttons(Right)[1];
    Node* model = modelOf(b);
    const int p = pieceOf(b);
    // outwards() gives 71 units, just past the limit, so this one pull hands the piece over.
    pull(b, outwards(b));
    h->moveTo({640, 600});
    h->release();  // the piece stays out on the play area
    Node* piece = loosePiece(p);
    ASSERT_TRUE(piece->activeSelf());
    ASSERT_FALSE(model->activeSelf());
    // Noted after the release, so that the second pull on the now empty button can be shown to
    // leave the loose piece where it lies.
    const Vec3 lying = piece->position();

    // Counted afresh because the first pull has already clicked once.
    const size_t clicks = soundsStarted("Button");
    pull(b, outwards(b));
    h->moveTo(screenOf(b, {-200, 30}));
    EXPECT_EQ(soundsStarted("Button"), clicks + 1);
    EXPECT_FALSE(model->activeSelf());
    EXPECT_FALSE(Access::isHit(*pm));
    EXPECT_EQ(piece->position(), lying);
    h->release();
    EXPECT_FALSE(model->activeSelf());
    EXPECT_EQ(piece->position(), lying);
}

// Follows one unbroken press through hand-over, return and a second pull. The hand-over ends that
// press's hold on the button, so the finger moves the loose piece from then on and the model stays
// at rest.
TEST_F(HolderSceneTest, AfterTheHandOverTheSameFingerNoLongerMovesTheButton) {
    startStage(0);
    Node* b = buttons(Left)[0];
    Node* model = modelOf(b);
    pull(b, outwards(b));
    h->moveTo(screenOf(b, {150, -20}));
    EXPECT_FALSE(model->activeSelf());
    EXPECT_EQ(model->localPosition(), Vec3(0, 0, -50));
    h->moveTo(screenOf(b, {10, 0}));  // carried back: the panel takes it in again
    ASSERT_TRUE(model->activeSelf());
    // At 150 units this is far past the limit of 70, yet no second hand-over may follow: the model
    // stays shown and the loose piece inactive.
    h->moveTo(screenOf(b, {150, 0}));  // out again with the same finger: the button stays as it is
    EXPECT_TRUE(model->activeSelf());
    EXPECT_EQ(model->localPosition(), Vec3(0, 0, -50));
    EXPECT_FALSE(loosePiece(pieceOf(b))->activeSelf());
    h->release();
    EXPECT_TRUE(model->activeSelf());
}

}  // namespace
}  // namespace fp
