// Play mode of the park through the pointer: taps on the ground walk the dinosaur, a finger on
// it lifts and carries it, and let go it falls, turns to the camera and bites for a second.
#include <gtest/gtest.h>

#include <cmath>

#include "ParkFixture.h"
#include "park/CollectionManager.h"
#include "park/DinoCtrl.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

// Every test starts in play mode with Triceratops on the ground. The raw pointers belong to the
// scene, so they are valid until TearDown drops the harness.
class ParkPlayTest : public test::GameHarnessTest {
protected:
    void SetUp() override {
        GameHarnessTest::SetUp();
        PuzzleManager::ResetStatics();  // no progress: the first three dinosaurs
        ASSERT_TRUE(h->loadScene("scCollection")) << h->lastError();
        cm = h->component<CollectionManager>("CollectionManager");
        // The opening fade must end before a dinosaur is chosen, and the fade into play must end
        // before PlayedDino is read.
        h->stepSeconds(1.0f);
        cm->Button_Select(0);
        h->stepSeconds(1.2f);
        dino = cm->PlayedDino().Obj;
        ASSERT_NE(dino, nullptr);
        ctrl = dino->getComponent<DinoCtrl>();
        marker = h->find("Shockwave");
        // Clears the sounds of the way here, so heard() answers for the test's own actions.
        mixer->clearEvents();
    }
    void TearDown() override {
        h.reset();
        PuzzleManager::ResetStatics();
    }
    Camera& camera() { return *Camera::main(h->scene()); }
    Vec2 screenOf(const Vec3& world) {
        Vec3 s = camera().worldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Aims at the middle of the body's collider. The node's origin lies on the ground, where a
    // press could miss the body.
    Vec2 dinoOnScreen() {
        Bounds b;
        EXPECT_TRUE(dino->getComponentInChildren<Collider>(true)->worldBounds(b));
        return screenOf(b.center());
    }
    // Stays squared so it compares directly with the park's limit of 500, which is a distance of
    // about 22.4 units.
    float cameraDistanceSquared(const Vec3& p) {
        Vec3 d = p - camera().node()->localPosition();
        return glm::dot(d, d);
    }
    Animator& animator() { return *dino->child(0)->getComponent<Animator>(); }

    CollectionManager* cm = nullptr;
    Node* dino = nullptr;
    DinoCtrl* ctrl = nullptr;
    Node* marker = nullptr;
};

TEST_F(ParkPlayTest, ATapOnTheGroundWalksTheDinosaurThereAndItStopsShortOfASnap) {
    const Vec3 goal{4, 0, 13};
    // Checks the test's own setup: a change to the camera that put this goal out of reach should
    // fail here and not as a walk that does not start.
    ASSERT_LT(cameraDistanceSquared(goal), 500.0f);
    h->click(screenOf(goal));
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_NEAR(marker->localPosition().y, 0.1f, 1e-5f);
    EXPECT_NEAR(marker->localPosition().x, goal.x, 0.05f);
    EXPECT_TRUE(ctrl->IsWalking());
    h->stepSeconds(0.5f);
    EXPECT_EQ(animator().currentState(), "Walk");
    h->stepSeconds(4.0f);
    EXPECT_FALSE(ctrl->IsWalking());
    const Vec3 p = dino->localPosition();
    // Height is left out, since the goal is a point on the ground and arrival is judged in x and
    // z.
    const float left = glm::length(Vec2(p.x - goal.x, p.z - goal.z));
    EXPECT_LT(left, 0.2f);
    EXPECT_GT(left, 0.0f);
    // Its steps were heard, from its own sound player.
    EXPECT_TRUE(heard("snd_walk", dino->child(0)));
}

TEST_F(ParkPlayTest, ATapTooFarAwayIsRefusedButHidesTheMarker) {
    // A tap within reach brings the marker up first; without it, the hidden marker below would
    // prove nothing.
    h->click(screenOf({2, 0, 12}));
    ASSERT_TRUE(marker->activeSelf());
    h->stepSeconds(0.1f);
    const Vec3 far{0, 0, 19};
    ASSERT_GT(cameraDistanceSquared(far), 500.0f);
    const Vec3 destination = ctrl->Destination();
    h->click(screenOf(far));
    EXPECT_FALSE(marker->activeSelf());
    // A refused tap leaves the earlier order in force, so the dinosaur goes on to the first point.
    EXPECT_EQ(ctrl->Destination(), destination);
}

TEST_F(ParkPlayTest, LiftedDinosaurFollowsTheFingerFallsTurnsToTheCameraAndBites) {
    const Vec2 start = dinoOnScreen();
    h->press(start);
    EXPECT_TRUE(cm->IsTouched());
    // Being held switches the walk animation on, even though no destination was given.
    EXPECT_TRUE(animator().getBool("isWalk"));
    const Vec3 before = dino->position();
    // Screen y grows upwards here, so adding 120 lifts the dinosaur.
    h->moveTo(start + Vec2(0, 120));
    h->step();
    const float lifted = dino->localPosition().y;
    EXPECT_GT(lifted, before.y + 1.0f);
    // It keeps its depth from the camera while carried.
    EXPECT_NEAR(camera().worldToScreenPoint(dino->position()).z, camera().worldToScreenPoint(before).z, 0.05f);
    h->release(start + Vec2(0, 120));
    EXPECT_TRUE(cm->IsLifted());
    // Falls at 10 units per second.
    const float y0 = dino->localPosition().y;
    // Six frames at 60 per second are 0.1 s, which at 10 units per second makes a fall of 1 unit.
    h->step(6);
    EXPECT_NEAR(dino->localPosition().y, y0 - 1.0f, 0.02f);
    // Taps meanwhile do nothing.
    h->click(screenOf({3, 0, 12}));
    EXPECT_FALSE(marker->activeSelf());
    // Waits exactly as long as the rest of the fall takes: from a height of 2 units, 0.2 s. The
    // height is read after the click, whose frames have already lowered it.
    h->stepSeconds(dino->localPosition().y / 10.0f);
    EXPECT_FLOAT_EQ(dino->localPosition().y, 0.0f);
    // The touch ends on landing, but IsLifted stays true until the bite is over, and that is what
    // keeps input blocked.
    EXPECT_FALSE(cm->IsTouched());
    EXPECT_TRUE(animator().getBool("isBite"));
    EXPECT_FALSE(ctrl->IsWalking());
    const Vec3 cam = camera().node()->localPosition();
    const Vec3 p = dino->localPosition();
    // The heading is the one from the dinosaur to the camera, in the same degrees from +z that a
    // walk uses.
    EXPECT_NEAR(ctrl->AngleTo(), std::atan2(cam.x - p.x, cam.z - p.z) * 57.29578f, 1e-3f);
    // The bite lasts one second from the landing: still going after 0.9 s, over after 1.1 s.
    h->stepSeconds(0.9f);
    EXPECT_TRUE(cm->IsLifted());
    EXPECT_FALSE(h->logged("bite end"));
    h->stepSeconds(0.2f);
    EXPECT_TRUE(h->logged("bite end"));
    EXPECT_FALSE(cm->IsLifted());
    EXPECT_FALSE(animator().getBool("isBite"));
    EXPECT_TRUE(heard("snd_attack", dino->child(0)));
    // It has turned most of the way towards the camera.
    Vec3 facing = dino->transformDirection({0, 0, 1});
    Vec3 towards = glm::normalize(Vec3(cam.x - p.x, 0, cam.z - p.z));
    // A dot product above 0.8 allows about 37 degrees, as the turn need not be complete when the
    // bite ends.
    EXPECT_GT(glm::dot(glm::normalize(Vec3(facing.x, 0, facing.z)), towards), 0.8f);
    // Input counts again.
    h->click(screenOf({3, 0, 12}));
    EXPECT_TRUE(ctrl->IsWalking());
}

TEST_F(ParkPlayTest, LettingGoBelowTheGroundLandsAtOnce) {
    const Vec2 start = dinoOnScreen();
    h->press(start);
    h->moveTo(start - Vec2(0, 150));  // pulled down into the ground
    h->step();
    EXPECT_LT(dino->localPosition().y, 0.0f);
    h->release(start - Vec2(0, 150));
    // One frame is enough: a height below zero counts as landed and is set to 0, with no fall to
    // wait for.
    h->step();
    EXPECT_FLOAT_EQ(dino->localPosition().y, 0.0f);
    EXPECT_TRUE(animator().getBool("isBite"));
}

TEST_F(ParkPlayTest, AWalkGoesOnWhileTheDinosaurIsHeldUntilItLands) {
    h->click(screenOf({-4, 0, 13}));
    ASSERT_TRUE(ctrl->IsWalking());
    h->stepSeconds(0.2f);
    const Vec2 start = dinoOnScreen();
    h->press(start);
    h->step(10);
    // Holding does not cancel the order, so the walking flag survives the ten frames in the hand.
    // The landing starts the bite, and that ends the walk.
    EXPECT_TRUE(ctrl->IsWalking());
    h->release(start);
    h->stepSeconds(0.5f);
    EXPECT_FALSE(ctrl->IsWalking());
}

}  // namespace
}  // namespace fp
