// "Eject All" and "Put All", pressed on the left panel as a child presses them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "PuzzleSceneFixture.h"

namespace fp {
namespace {

// Where a piece still in a panel appears when all are ejected.
Vec3 ejectStart(int i) {
    const float column = 40.0f * static_cast<float>(i / 5);
    return {i % 2 == 1 ? 240.0f + column : -240.0f - column, 60.0f * static_cast<float>(i % 5), 0.0f};
}
// Where the put-all move sends the piece at list position k.
Vec3 landing(int k) {
    const int j = k % 10;
    return {j % 2 == 1 ? 400.0f : -400.0f, 70.0f * static_cast<float>(j % 5), 0.0f};
}
float squared(const Vec3& v) { return glm::dot(v, v); }
void expectNear(const Vec3& a, const Vec3& b, const std::string& what) {
    EXPECT_LT(glm::length(a - b), 1e-3f) << what << ": " << a.x << "," << a.y << "," << a.z << " vs " << b.x << ","
                                         << b.y << "," << b.z;
}

class PutAll : public PuzzlePlayTest {
protected:
    static constexpr int kPieces = 13;
    Node* ejectAll() { return playNode("Panel_Left/Btn_AllOut"); }
    Node* putAll() { return playNode("Panel_Left/Btn_AllIn"); }
    float moveStep() const { return 2.0f * frameTime(); }
    std::vector<Vec3> positions() {
        std::vector<Vec3> out;
        for (int i = 0; i < kPieces; ++i) out.push_back(loose(i).Tr->localPosition());
        return out;
    }
    // Steps until the running move has ended; the frames it took.
    int stepUntilStill(int limit = 1200) {
        int frames = 0;
        while (pm->Is_Moving() && frames < limit) {
            h->step();
            ++frames;
        }
        return frames;
    }
    std::vector<Node*> allButtons() {
        std::vector<Node*> out = buttons(Left);
        for (Node* b : buttons(Right)) out.push_back(b);
        return out;
    }
};

TEST_F(PutAll, StartPointsFollowTheirTable) {
    struct Case {
        int piece;
        Vec3 start;
    };
    for (const Case& c : {Case{0, {-240, 0, 0}}, Case{1, {240, 60, 0}}, Case{7, {280, 120, 0}},
                          Case{12, {-320, 120, 0}}, Case{47, {600, 120, 0}}})
        EXPECT_EQ(Access::ejectStart(c.piece), c.start) << c.piece;
}

TEST_F(PutAll, EjectAllSendsEveryPieceToItsSpotAndPutAllBringsThemBack) {
    startStage(0);
    const int lying = takeOut(buttons(Left)[2]);
    const std::vector<Vec3> before = positions();

    clickOn(ejectAll());
    ASSERT_TRUE(pm->Is_Moving());
    // The first step of the move is in: from the start points, and from where the piece lay.
    for (int i = 0; i < kPieces; ++i) {
        EXPECT_TRUE(loose(i).Obj->activeSelf()) << i;
        EXPECT_TRUE(loose(i).isEnabled) << i;
        const Vec3 from = i == lying ? before[static_cast<size_t>(i)] : ejectStart(i);
        expectNear(loose(i).Tr->localPosition(), glm::mix(from, loose(i).Pos, moveStep()),
                   "piece " + std::to_string(i));
    }
    for (Node* b : allButtons()) EXPECT_FALSE(modelOf(b)->activeSelf()) << b->name();

    stepUntilStill();
    ASSERT_FALSE(pm->Is_Moving());
    // The first piece in the list to come within 2 units of its spot ends the move on the spot.
    int first = -1;
    for (int i = 0; i < kPieces && first < 0; ++i)
        if (loose(i).Tr->localPosition() == loose(i).Pos) first = i;
    ASSERT_GE(first, 0) << "no piece reached its spot";
    for (int i = 0; i < first; ++i) EXPECT_GE(squared(loose(i).Pos - loose(i).Tr->localPosition()), 4.0f) << i;
    EXPECT_TRUE(h->logged("moving out done..."));

    const std::vector<Vec3> out = positions();
    clickOn(putAll());
    ASSERT_TRUE(pm->Is_Moving());
    // Each piece heads for the landing point of its place in the list (here its own index).
    for (int k = 0; k < kPieces; ++k)
        expectNear(loose(k).Tr->localPosition(), glm::mix(out[static_cast<size_t>(k)], landing(k), moveStep()),
                   "list position " + std::to_string(k));
    EXPECT_EQ(landing(10), landing(0));
    stepUntilStill();
    ASSERT_FALSE(pm->Is_Moving());
    int arrived = -1;
    for (int k = 0; k < kPieces && arrived < 0; ++k)
        if (squared(landing(k) - loose(k).Tr->localPosition()) < 36.0f) arrived = k;
    ASSERT_GE(arrived, 0);
    EXPECT_TRUE(h->logged("moving in done..." + std::to_string(arrived)));
    for (int i = 0; i < kPieces; ++i) {
        EXPECT_FALSE(loose(i).Obj->activeSelf()) << i;
        EXPECT_FALSE(loose(i).isEnabled) << i;
    }
    h->step();
    for (Node* b : allButtons()) EXPECT_TRUE(modelOf(b)->activeSelf()) << b->name();
}

TEST_F(PutAll, ASecondRequestDuringAMoveIsIgnored) {
    startStage(0);
    clickOn(ejectAll());
    h->step(5);
    ASSERT_TRUE(pm->Is_Moving());
    // The holder refuses its buttons during a move; the controller itself refuses too.
    const std::vector<Vec3> mid = positions();
    pm->Set_AllOut();
    pm->Set_AllIn();
    h->step();
    for (int i = 0; i < kPieces; ++i)
        expectNear(loose(i).Tr->localPosition(), glm::mix(mid[static_cast<size_t>(i)], loose(i).Pos, moveStep()),
                   "piece " + std::to_string(i));
    stepUntilStill();
    for (int i = 0; i < kPieces; ++i)
        EXPECT_TRUE(loose(i).Obj->activeSelf()) << "put away by the ignored put-all: " << i;
}

TEST_F(PutAll, ZoomingInLetsTheMoveEndSooner) {
    startStage(0);
    struct Case {
        int notches;  // wheel notches of 0.1 each
        float scale;
    };
    int previousFrames = 1 << 30;
    for (const Case& c : {Case{0, 1.0f}, Case{10, 2.0f}, Case{19, 2.9f}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        pm->Init_PuzzleObject();  // the model's first view, scale 1
        for (int n = 0; n < c.notches; ++n) h->scroll(1);
        ASSERT_NEAR(Access::model(*pm)->localScale().x, c.scale, 1e-4f);
        // Every piece flies from its start point; the nearest one arrives first.
        float nearest = 1e30f;
        for (int i = 0; i < kPieces; ++i) nearest = std::min(nearest, squared(loose(i).Pos - ejectStart(i)));
        clickOn(ejectAll());
        const int frames = 1 + stepUntilStill();
        const double perFrame = 2.0 * std::log(1.0 - static_cast<double>(moveStep()));
        const double arrival = 4.0 * static_cast<double>(c.scale);
        const int expected =
            static_cast<int>(std::floor(std::log(arrival / static_cast<double>(nearest)) / perFrame)) + 1;
        EXPECT_NEAR(frames, expected, 1);
        EXPECT_LT(frames, previousFrames);
        previousFrames = frames;
        clickOn(putAll());
        stepUntilStill();
        h->stepSeconds(1.0f);  // the panels unfold
    }
}

TEST_F(PutAll, LeavingTheStageDuringAMoveDropsIt) {
    startStage(0);
    clickOn(ejectAll());
    ASSERT_TRUE(pm->Is_Moving());
    h->key(Key::Escape);
    h->stepSeconds(0.5f);
    clickOn(playNode("Pop_AskExit/Btn_Yes"));
    h->stepSeconds(1.0f);
    ASSERT_EQ(PuzzleManager::puzzleState, State::Menu);
    EXPECT_FALSE(pm->Is_Moving());

    // The next stage's buttons are not refused by a move left over from the last one.
    startStage(0);
    EXPECT_FALSE(pm->Is_Moving());
    clickOn(ejectAll());
    EXPECT_TRUE(pm->Is_Moving());
    for (int i = 0; i < kPieces; ++i) EXPECT_TRUE(loose(i).Obj->activeSelf()) << i;
}

}  // namespace
}  // namespace fp
