// The still backdrop: what joins it, what leaves it, and that a frame started from its copy
// shows what a frame drawn whole shows, also after a member moves or goes.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/glrender/GlStillBackdrop.h"
#include "platform/render/Geometry.h"
#include "platform/render/Mesh.h"
#include "platform/ui/UiRaycaster.h"

namespace fp::test {
namespace {

StillLook lookAt(float x) {
    StillLook look;
    look.world = glm::translate(Mat4(1.0f), Vec3(x, 0, 0));
    return look;
}

// Shows `look` for `frames` frames from `frame` on; the last answer.
bool show(StillnessTracker& t, const void* who, const StillLook& look, uint64_t& frame, int frames) {
    bool still = false;
    for (int i = 0; i < frames; ++i) {
        still = t.isStill(who, look, ++frame);
        t.endFrame(frame);
    }
    return still;
}

TEST(StillnessTracker, JoinsAfterSettlingAndNeverAfterMoving) {
    StillnessTracker t;
    int wall = 0, piece = 0;
    uint64_t frame = 0;
    EXPECT_FALSE(show(t, &wall, lookAt(0), frame, StillnessTracker::kSettleFrames - 1));
    const uint64_t before = t.serial();
    EXPECT_TRUE(show(t, &wall, lookAt(0), frame, 1));
    EXPECT_NE(t.serial(), before) << "joining changes the still part";

    // A piece that moves once stays out, however long it rests afterwards.
    show(t, &piece, lookAt(5), frame, 1);
    show(t, &piece, lookAt(6), frame, 1);
    EXPECT_FALSE(show(t, &piece, lookAt(6), frame, 4 * StillnessTracker::kSettleFrames));
}

TEST(StillnessTracker, MembersThatMoveGoOrAreHiddenLeave) {
    const struct {
        const char* what;
        bool shownAgain;
        float x;
    } cases[] = {{"moved", true, 1.0f}, {"not drawn", false, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StillnessTracker t;
        int wall = 0;
        uint64_t frame = 0;
        ASSERT_TRUE(show(t, &wall, lookAt(0), frame, StillnessTracker::kSettleFrames));
        const uint64_t joined = t.serial();
        ++frame;
        if (c.shownAgain) {
            EXPECT_FALSE(t.isStill(&wall, lookAt(c.x), frame));
        }
        t.endFrame(frame);
        EXPECT_EQ(t.memberCount(), 0u);
        EXPECT_NE(t.serial(), joined);
    }
}

TEST(StillnessTracker, ACameraMoveMakesEveryMemberSettleAgain) {
    StillnessTracker t;
    int wall = 0;
    uint64_t frame = 0;
    ASSERT_TRUE(show(t, &wall, lookAt(0), frame, StillnessTracker::kSettleFrames));
    t.restartSettling();
    EXPECT_FALSE(show(t, &wall, lookAt(0), frame, 1));
    EXPECT_TRUE(show(t, &wall, lookAt(0), frame, StillnessTracker::kSettleFrames)) << "not shut out for good";
}

// A lit wall at the back, a lit ball in front of it: both still until the ball moves, then goes.
// Every frame is drawn whole (no kept frame), so that each one shows what the copy gives.
class StillBackdropWindow : public WindowTest {
protected:
    static constexpr int kUiLayer = 5;
    static RenderOptions savingWay() {
        RenderOptions o;
        o.redrawOnlyWhatChanged = false;
        return o;
    }
    void SetUp() override {
        WindowTest::SetUp();
        if (app) app->renderer().options() = savingWay();
    }
    // A camera and a lit wall at the back; the wall's look, for more meshes.
    Material addCameraAndWall() {
        // Like the game's 3D camera, it leaves the UI layer to a camera of its own.
        addCamera({0.2f, 0.3f, 0.4f, 1})->cullingMask &= ~(1u << kUiLayer);
        Material lit;
        lit.color = {0.9f, 0.8f, 0.6f, 1};
        addMesh("Wall", squareMesh(600), {0, 0, 400}, lit);
        return lit;
    }
};

TEST_F(StillBackdropWindow, FramesFromTheCopyShowWhatWholeFramesShow) {
    SKIP_WITHOUT_WINDOW();
    const Material lit = addCameraAndWall();
    Node* ball = addMesh("Ball", ballMesh(40), {0, 0, 300}, lit);

    Frame f = drawFrame(StillnessTracker::kSettleFrames + 2);
    EXPECT_EQ(app->lastStats().stillMeshes, 2);
    expectSameAsWhole(f);

    ball->setLocalPosition({80, 40, 300});  // it leaves the copy, which is drawn again without it
    app->runFrame();
    EXPECT_TRUE(app->lastStats().stillRedrawn);
    EXPECT_EQ(app->lastStats().stillMeshes, 1);
    f = drawFrame(0);
    expectSameAsWhole(f);  // no ball left behind where it was

    ball->setActive(false);
    expectSameAsWhole(drawFrame(3));
}

// The copy brings the still meshes' depth where movers are drawn: a mover that steps back
// from in front of the wall to just before it is drawn at its new depth, not hidden behind
// where it was in the last frame, and one that steps behind the wall is hidden by it.
TEST_F(StillBackdropWindow, AMoverThatStepsBackIsDrawnAtItsNewDepth) {
    SKIP_WITHOUT_WINDOW();
    addCameraAndWall();
    Material red;
    red.color = {0.9f, 0.1f, 0.1f, 1};
    Node* mover = addMesh("Mover", ballMesh(30), {0, 0, 200}, red);
    for (int i = 0; i <= StillnessTracker::kSettleFrames; ++i) {
        mover->setLocalPosition({static_cast<float>(i), 0, 200});
        app->runFrame();
    }
    for (float depth : {200.0f, 360.0f, 200.0f, 460.0f}) {
        SCOPED_TRACE(depth);
        mover->setLocalPosition({0, 0, depth});
        const Frame f = drawFrame(1);
        EXPECT_EQ(app->lastStats().stillMeshes, 1) << "the wall is copied in";
        expectSameAsWhole(f);
    }
}

// A later camera that keeps the depth draws against the copy's depth, though the first camera
// draws nothing over the copy: its ball that steps back from in front of the wall is drawn at
// its new depth, not hidden by where it was last frame, and behind the wall it is hidden.
TEST_F(StillBackdropWindow, ALaterCameraThatKeepsTheDepthDrawsAgainstTheCopiedWall) {
    SKIP_WITHOUT_WINDOW();
    constexpr int kOverlayLayer = 3;
    Camera* first = addCamera({0.2f, 0.3f, 0.4f, 1});
    first->cullingMask &= ~(1u << kOverlayLayer | 1u << kUiLayer);  // as the game's 3D camera
    Material lit;
    lit.color = {0.9f, 0.8f, 0.6f, 1};
    addMesh("Wall", squareMesh(600), {0, 0, 400}, lit);
    Camera* overlay = addCamera({0, 0, 0, 1}, "Overlay Camera");
    overlay->depth = 1;
    overlay->clearFlags = Camera::ClearFlags::Nothing;
    overlay->cullingMask = 1u << kOverlayLayer;
    Node* ball = addMesh("Ball", ballMesh(40), {0, 0, 200}, unlit({0.9f, 0.1f, 0.1f, 1}));
    ball->setLayer(kOverlayLayer);
    drawFrame(StillnessTracker::kSettleFrames + 2);
    for (float depth : {360.0f, 200.0f, 460.0f}) {
        SCOPED_TRACE(depth);
        ball->setLocalPosition({0, 0, depth});
        const Frame f = drawFrame(1);
        EXPECT_EQ(app->lastStats().stillMeshes, 1) << "the wall is copied in";
        expectSameAsWhole(f);
    }
}

// A skinned mesh that stands still joins the copy; once a joint moves it leaves it, and no
// trace of it stays where its joint had carried it.
TEST_F(StillBackdropWindow, ASkinnedMeshJoinsWhileItsJointsStandStill) {
    SKIP_WITHOUT_WINDOW();
    addCameraAndWall();
    Node* body = scene->createNode("Dino");
    body->setLocalPosition({0, 0, 300});
    Node* tail = body->createChild("Tail");
    addSkinnedSquare(*body, *tail, 40, unlit({0.9f, 0.1f, 0.1f, 1}));
    tail->setLocalPosition({150, 80, 0});  // far outside the square's own ball

    Frame f = drawFrame(StillnessTracker::kSettleFrames + 2);
    EXPECT_EQ(app->lastStats().stillMeshes, 2);
    expectSameAsWhole(f);
    tail->setLocalPosition({-150, 0, 0});
    f = drawFrame(1);
    EXPECT_EQ(app->lastStats().stillMeshes, 1) << "it left the copy";
    expectSameAsWhole(f);
}

// The same shape at another size: the camera's view is the same, the copy must not be.
TEST_F(StillBackdropWindow, AResizedWindowGetsACopyOfItsOwnSize) {
    SKIP_WITHOUT_WINDOW();
    const Material lit = addCameraAndWall();
    addMesh("Ball", ballMesh(40), {0, 0, 300}, lit);
    drawFrame(StillnessTracker::kSettleFrames + 2);
    ASSERT_EQ(app->lastStats().stillMeshes, 2);
    app->resize(640, 360);
    const Frame f = drawFrame(2);
    EXPECT_EQ(f.width, 640);
    expectSameAsWhole(f);
}

// Faint translucent places over the wall (a lit ball and an unlit square overlapping it): they
// join the copy too, and a mover carried across them, behind or in front, opaque, translucent
// or blended at full alpha, or through the wall, shows as in a whole frame at every step.
class StillTranslucentWindow : public StillBackdropWindow {
protected:
    void addWallAndPlaces() {
        // Like the puzzle's camera, it leaves the UI to another: UI is drawn between the opaque
        // and the translucent meshes, so a camera that draws it keeps its places out of the copy.
        addCamera({0.2f, 0.3f, 0.4f, 1})->cullingMask &= ~(1u << kUiLayer);
        Material wall;
        wall.color = {0.9f, 0.8f, 0.6f, 1};
        addMesh("Wall", squareMesh(600), {0, 0, 400}, wall);
        Material faint;
        faint.color = {0.3f, 0.9f, 0.4f, 0.2f};
        faint.blend = BlendMode::Transparent;
        place = addMesh("Place", ballMesh(60), {0, 0, 300}, faint);
        addMesh("Square place", squareMesh(160), {50, 20, 320}, unlit({0.9f, 0.2f, 0.6f, 0.45f}, BlendMode::Transparent));
    }
    // The next `frames` frames each show what `whole` shows.
    void expectNextFramesLike(const Frame& whole, int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_EQ(drawFrame(1).differingFrom(whole, 2), 0);
        }
    }
    Node* place = nullptr;
};

TEST_F(StillTranslucentWindow, AMoverCarriedAcrossThePlacesLooksAsInAWholeFrame) {
    SKIP_WITHOUT_WINDOW();
    Material fullAlpha;
    fullAlpha.color = {0.8f, 0.5f, 0.3f, 1};
    fullAlpha.blend = BlendMode::Transparent;
    const struct {
        const char* what;
        float depth;
        Material look;
    } cases[] = {
        {"opaque, behind", 360, Material{}},
        {"opaque, between", 310, Material{}},
        {"opaque, in front", 230, Material{}},
        {"translucent, behind", 360, unlit({1, 1, 0.2f, 0.6f}, BlendMode::Transparent)},
        {"translucent, in front", 230, unlit({1, 1, 0.2f, 0.6f}, BlendMode::Transparent)},
        // Blended, but with full alpha all over, as a carried piece is: it covers what is under it.
        {"translucent at full alpha, behind", 360, fullAlpha},
        {"translucent at full alpha, between", 310, fullAlpha},
        {"translucent at full alpha, in front", 230, fullAlpha},
    };
    addWallAndPlaces();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* mover = addMesh("Mover", ballMesh(30), {-260, 10, c.depth}, c.look);
        // Moving all along, so that it never settles into the copy.
        for (int i = 0; i <= StillnessTracker::kSettleFrames; ++i) {
            mover->setLocalPosition({-260.0f + static_cast<float>(i), 10, c.depth});
            app->runFrame();
        }
        for (float x = -200; x <= 200; x += 40) {
            mover->setLocalPosition({x, 10, c.depth});
            const Frame f = drawFrame(1);
            EXPECT_EQ(app->lastStats().stillMeshes, 3) << "the wall and both places are copied in";
            expectSameAsWhole(f);
        }
        scene->destroy(mover);
        app->runFrame();
    }
}

// A place that changes colour stays in the copy, which is drawn again around it only, however
// often it changes (as places do while the finished model fades in); one that is hidden leaves
// it for good.
TEST_F(StillTranslucentWindow, APlaceThatChangesOrGoesLooksAsInAWholeFrame) {
    SKIP_WITHOUT_WINDOW();
    addWallAndPlaces();
    drawFrame(StillnessTracker::kSettleFrames + 2);
    ASSERT_EQ(app->lastStats().stillMeshes, 3);
    for (float alpha : {0.2f, 0.15f, 0.1f}) {
        SCOPED_TRACE(alpha);
        place->getComponent<MeshRenderer>()->material().color = {0.9f, 0.9f, 0.9f, alpha};
        app->runFrame();
        EXPECT_EQ(app->lastStats().stillMeshes, 3) << "it stays in the copy";
        EXPECT_TRUE(app->lastStats().stillRedrawn);
        expectSameAsWhole(drawFrame(0));
        app->runFrame();
        EXPECT_FALSE(app->lastStats().stillRedrawn) << "drawn again once, not while it stays the same";
    }

    place->setActive(false);
    expectSameAsWhole(drawFrame(2));
}

// Many places fading together (the end of a stage) are too many triangles for one frame's
// remaking of the copy: they go in a slice a frame, far to near, and the frame after the last
// slice copies them in and shows the new colours, as a whole frame does. The frames before
// still show the old ones. A change in between has the copy made again at once.
TEST_F(StillTranslucentWindow, ManyPlacesFadingTogetherGoIntoTheCopyOverAFewFrames) {
    SKIP_WITHOUT_WINDOW();
    addCamera({0.2f, 0.3f, 0.4f, 1})->cullingMask &= ~(1u << kUiLayer);
    const ManyPlaces many = addWallAndManyPlaces();
    std::vector<MeshRenderer*> places;
    for (Node* n : many.nodes) places.push_back(n->getComponent<MeshRenderer>());
    const long placeTriangles = many.triangles;
    ASSERT_GE(placeTriangles, 3 * 16000) << "enough to be shared by three frames or more";
    // Long enough for the coarser copies of the places to be made too, and for the places to
    // settle in the copy at the detail they keep.
    const Frame before = drawFrame(StillnessTracker::kSettleFrames + 30);
    auto fadeTo = [&](float alpha) {
        for (MeshRenderer* p : places) p->material().color = {0.8f, 0.6f, 0.5f, alpha};
    };
    fadeTo(0.5f);
    int framesShowingTheOldCopy = 0;
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        const Frame f = drawFrame(1);
        EXPECT_TRUE(app->lastStats().stillRedrawn);
        EXPECT_LT(app->lastStats().triangles, placeTriangles / 2) << "a slice of the places";
        if (f.differingFrom(before, 2) != 0) {
            // It only copies the slices in: it would otherwise wait for the last one to be drawn.
            EXPECT_EQ(app->lastStats().triangles, 0) << "the frame that shows them";
            break;
        }
        ++framesShowingTheOldCopy;
    }
    EXPECT_GE(framesShowingTheOldCopy, 2);
    EXPECT_LE(framesShowingTheOldCopy, 5) << "the places' fade steps come every six frames";
    {
        SCOPED_TRACE("finished");
        expectSameAsWhole(drawFrame(0));
    }

    fadeTo(0.4f);
    app->runFrame();
    app->runFrame();
    fadeTo(0.3f);  // before the remaking is finished
    app->runFrame();
    {
        SCOPED_TRACE("changed before it was finished");
        expectSameAsWhole(drawFrame(0));
        expectSameAsWhole(drawFrame(2));
    }

    // Steps every third frame (a slower device): each remaking is shared by fewer frames, and
    // still no frame draws all the places.
    float alpha = 0.3f;
    for (int step = 0; step < 6; ++step) {
        fadeTo(alpha -= 0.02f);
        for (int frame = 0; frame < 3; ++frame) {
            app->runFrame();
            if (step >= 2) {
                EXPECT_LT(app->lastStats().triangles, placeTriangles) << "step " << step << " frame " << frame;
            }
        }
    }
    {
        SCOPED_TRACE("after steps every third frame");
        expectSameAsWhole(drawFrame(0));
    }

    // Steps every sixth frame, and one a frame early: it comes into the frame that only copies
    // the last remaking's slices in. That copying is finished, and again no frame draws all the
    // places.
    for (int gap : {6, 6, 6, 5, 6}) {
        fadeTo(alpha -= 0.02f);
        for (int frame = 0; frame < gap; ++frame) {
            app->runFrame();
            EXPECT_LT(app->lastStats().triangles, placeTriangles) << "gap " << gap << " frame " << frame;
        }
    }
    SCOPED_TRACE("after steps every sixth frame");
    expectSameAsWhole(drawFrame(0));
}

// Many places that moved together (the model turned) and stand still again rejoin the copy:
// every frame shows them where they are, also while their copy is made again.
TEST_F(StillTranslucentWindow, ManyPlacesStandingStillAgainAfterAMoveShowInEveryFrame) {
    SKIP_WITHOUT_WINDOW();
    addCamera({0.2f, 0.3f, 0.4f, 1})->cullingMask &= ~(1u << kUiLayer);
    const std::vector<Node*> places = addWallAndManyPlaces().nodes;
    drawFrame(StillnessTracker::kSettleFrames + 30);
    for (int frame = 0; frame < 3; ++frame) {
        for (Node* p : places) p->setLocalPosition(p->localPosition() + Vec3(0, 40, 0));
        app->runFrame();
    }
    expectNextFramesLike(drawWholeAgain(), StillnessTracker::kSettleFrames + 6);
}

// The copy made for the first time (a stage's places settling, too many for one frame) is made
// at once: there is no copy yet for the frames in between to show.
TEST_F(StillTranslucentWindow, ManyPlacesSettlingShowInEveryFrameWhileTheirFirstCopyIsMade) {
    SKIP_WITHOUT_WINDOW();
    addCamera({0.2f, 0.3f, 0.4f, 1})->cullingMask &= ~(1u << kUiLayer);
    addWallAndManyPlaces();
    expectNextFramesLike(drawWholeAgain(), StillnessTracker::kSettleFrames + 30);
}

// While a mover's box covers a place that changes colour (the finished model fading in over its
// places), the frames still look whole, and so do they once the mover has gone.
TEST_F(StillTranslucentWindow, APlaceThatChangesUnderAMoverLooksAsInAWholeFrame) {
    SKIP_WITHOUT_WINDOW();
    addWallAndPlaces();
    Node* mover = addMesh("Model", ballMesh(80), {0, 0, 290}, unlit({1, 1, 0.2f, 0.3f}, BlendMode::Transparent));
    for (int i = 0; i <= StillnessTracker::kSettleFrames; ++i) {
        mover->setLocalPosition({static_cast<float>(i), 0, 290});
        app->runFrame();
    }
    for (float alpha : {0.2f, 0.15f, 0.1f}) {
        SCOPED_TRACE(alpha);
        place->getComponent<MeshRenderer>()->material().color = {0.9f, 0.9f, 0.9f, alpha};
        mover->setLocalPosition({alpha, 0, 290});
        expectSameAsWhole(drawFrame(1));
    }
    scene->destroy(mover);
    const Frame f = drawFrame(1);
    EXPECT_EQ(app->lastStats().stillMeshes, 3);
    expectSameAsWhole(f);  // the copy has caught up
}

// Opaque meshes beside the places that leave the copy (a piece taken away) or join it (a piece
// put down): both copies are drawn again around them only, and the frame looks whole.
TEST_F(StillTranslucentWindow, AnOpaqueMeshLeavingOrJoiningBesideThePlacesRedrawsOnlyAroundIt) {
    SKIP_WITHOUT_WINDOW();
    addWallAndPlaces();
    Node* taken = addMesh("Taken away", ballMesh(30), {-240, -150, 300}, Material{});
    drawFrame(StillnessTracker::kSettleFrames + 2);
    ASSERT_EQ(app->lastStats().stillMeshes, 4);
    auto expectOnlyAroundIt = [&] {
        EXPECT_TRUE(app->lastStats().stillRedrawn);
        EXPECT_LE(app->lastStats().meshesDrawn, 2) << "more than the wall and a piece: the places were drawn again";
    };
    taken->setActive(false);
    app->runFrame();
    expectOnlyAroundIt();

    // (A whole frame drawn in between would make every member settle again.)
    addMesh("Put down", ballMesh(30), {-240, -150, 300}, Material{});
    for (int i = 0; i < StillnessTracker::kSettleFrames + 2 && app->lastStats().stillMeshes < 4; ++i) app->runFrame();
    ASSERT_EQ(app->lastStats().stillMeshes, 4) << "the piece put down joins";
    expectOnlyAroundIt();
    expectSameAsWhole(drawFrame(0));
}

// A translucent body fading in round a translucent bone: the body is drawn over the bone,
// though the bone's centre is nearer than the body's, and while it moves the bone comes from
// the copy and only the body is drawn.
TEST_F(StillBackdropWindow, ATranslucentBodyIsDrawnOverTheBonesItHolds) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera({0.2f, 0.3f, 0.4f, 1});
    camera->cullingMask &= ~(1u << kUiLayer);
    addMesh("Wall", squareMesh(600), {0, 0, 400}, unlit({0.9f, 0.8f, 0.6f, 1}));
    addMesh("Bone", ballMesh(20), {0, 0, 250}, unlit({0.1f, 0.1f, 1, 0.6f}, BlendMode::Transparent));
    Node* body = scene->createNode("Body");
    body->setLocalPosition({0, 0, 300});
    Node* joint = body->createChild("Joint");
    addSkinnedMesh(*body, *joint, ballMesh(80), unlit({1, 0.1f, 0.1f, 0.5f}, BlendMode::Transparent));
    const Vec2 centre = screenOf(*camera, {0, 0, 250});
    for (int i = 0; i <= StillnessTracker::kSettleFrames + 3; ++i) {
        joint->setLocalPosition({0.01f * static_cast<float>(i), 0, 0});  // bending all along
        const Frame f = drawFrame(1);
        if (i < StillnessTracker::kSettleFrames + 1) continue;
        EXPECT_EQ(app->lastStats().stillMeshes, 2) << "the wall and the bone are copied in";
        EXPECT_EQ(app->lastStats().meshesDrawn, 1) << "only the body is drawn";
        const Rgb middle = f.at(centre);
        EXPECT_GT(middle.r, middle.b) << "the bone shows over the body: " << middle;
        expectSameAsWhole(f);
    }
}

}  // namespace
}  // namespace fp::test
