// Mesh colliders shown together get their triangle trees over the next frames, not all in the
// frame they appear, and a ray that needs a tree not built yet builds it there and then.
#include <algorithm>
#include <vector>

#include "PhysicsFixture.h"

namespace fp::testing_physics {
namespace {

constexpr int kPieces = 40;
const Vec3 kForward{0, 0, 1};

// A row of pieces 3 apart along x at z = 10, each with a mesh of its own, copied into the
// scene from templates the way a stage brings its pieces in.
std::vector<Node*> showRowOfPieces(Scene& scene) {
    std::vector<Node*> pieces;
    for (int i = 0; i < kPieces; ++i) {
        Node templ("Piece_" + std::to_string(i));
        templ.setLocalPosition({3.0f * static_cast<float>(i), 0, 10});
        templ.addComponent<MeshCollider>()->mesh = cubeMesh();
        pieces.push_back(scene.instantiate(templ));
    }
    return pieces;
}

int piecesWithTrees(const std::vector<Node*>& pieces) {
    return static_cast<int>(std::count_if(pieces.begin(), pieces.end(), [](Node* n) {
        return n->getComponent<MeshCollider>()->hasTree();
    }));
}

Ray rayAtPiece(int i) { return {{3.0f * static_cast<float>(i) + 0.1f, 0.2f, 0}, kForward}; }

TEST(PendingTrees, PiecesShownTogetherGetTheirTreesOverTheNextFrames) {
    Harness h;
    Scene& s = h.emptyScene();
    std::vector<Node*> pieces = showRowOfPieces(s);
    EXPECT_EQ(piecesWithTrees(pieces), 0);

    // A touch on a piece in the very frame it appears still finds it.
    EXPECT_EQ(firstHit(s, rayAtPiece(25)), pieces[25]);
    EXPECT_TRUE(pieces[25]->getComponent<MeshCollider>()->hasTree());

    // The frame that shows them builds no more (it has done enough); each frame after builds at
    // least one more, until all have theirs.
    int built = piecesWithTrees(pieces);
    h.step();
    EXPECT_EQ(piecesWithTrees(pieces), built);
    for (int frame = 0; frame < kPieces && built < kPieces; ++frame) {
        h.step();
        const int now = piecesWithTrees(pieces);
        EXPECT_GT(now, built);
        built = now;
    }
    EXPECT_EQ(built, kPieces);
    for (int i : {0, 17, kPieces - 1}) EXPECT_EQ(firstHit(s, rayAtPiece(i)), pieces[static_cast<size_t>(i)]);
}

TEST(PendingTrees, PiecesHiddenOrDestroyedBeforeTheirTreeLeaveTheQueue) {
    Harness h;
    Scene& s = h.emptyScene();
    std::vector<Node*> pieces = showRowOfPieces(s);
    for (int i = 0; i < kPieces; i += 2) s.destroy(pieces[static_cast<size_t>(i)]);
    pieces[1]->setActive(false);
    h.step(kPieces);
    EXPECT_FALSE(pieces[1]->getComponent<MeshCollider>()->hasTree());  // hidden: nothing to touch
    for (int i = 3; i < kPieces; i += 2) EXPECT_TRUE(pieces[static_cast<size_t>(i)]->getComponent<MeshCollider>()->hasTree());

    // Shown again, it waits for its tree once more; a ray does not wait.
    pieces[1]->setActive(true);
    EXPECT_EQ(firstHit(s, rayAtPiece(1)), pieces[1]);
}

// A model read ahead of its showing (the finished dinosaur while the stage is played) gets its
// trees in frames in which no shown piece waits, and the copy made of it when it shows has them.
TEST(PendingTrees, AModelReadAheadGetsItsTreesAfterTheShownOnesAndItsCopyKeepsThem) {
    Harness h;
    Scene& s = h.emptyScene();
    Node model("Finished");
    model.setLocalPosition({-10, 0, 20});  // beside the row
    auto* body = model.addComponent<MeshCollider>();
    body->mesh = cubeMesh();
    {
        Node dropped("Dropped before its tree");  // read ahead, then let go
        auto* gone = dropped.addComponent<MeshCollider>();
        gone->mesh = cubeMesh();
        PendingTrees::of(h.engine())->addAhead(*gone);
    }
    h.step();  // the shown pieces below come in a frame of their own
    PendingTrees::of(h.engine())->addAhead(*body);
    const std::vector<Node*> pieces = showRowOfPieces(s);
    for (int frame = 0; frame < 2 * kPieces && piecesWithTrees(pieces) < kPieces; ++frame) {
        h.step();
        EXPECT_FALSE(body->hasTree()) << "built while shown pieces wait";
    }
    ASSERT_EQ(piecesWithTrees(pieces), kPieces);
    h.step();
    EXPECT_TRUE(body->hasTree());

    Node* shown = s.instantiate(model);
    EXPECT_TRUE(shown->getComponent<MeshCollider>()->hasTree());
    EXPECT_EQ(PendingTrees::of(h.engine())->waiting(), 0u);
    EXPECT_EQ(firstHit(s, {{-9.9f, 0.2f, 0}, kForward}), shown);
}

}  // namespace
}  // namespace fp::testing_physics
