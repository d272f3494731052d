// The park's dinosaur through its prefab: walking, arriving, turning, the animator's two
// switches and the sounds its clips ask for.
#include <gtest/gtest.h>

#include <cmath>

#include "ParkFixture.h"
#include "park/DinoCtrl.h"
#include "park/DinoSoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/audio/AudioClip.h"
#include "platform/physics/Collider.h"

namespace fp {
namespace {

// The order is part of the test: each position must equal the m_Index of that dinosaur's
// controller, so Triceratops is 0 and Edmontonia is 5.
constexpr const char* kDinos[] = {"Triceratops", "Apatosaurus", "Maiasaura", "Stegosaurus", "Tyrannosaurus", "Edmontonia"};

class DinoTest : public test::GameHarnessTest {
protected:
    // The base class sets up first, because the next line already uses h. The empty scene keeps
    // the park's own objects out of these tests.
    void SetUp() override {
        GameHarnessTest::SetUp();
        h->emptyScene("park");
    }
    // The prefab's root carries DinoCtrl, while the Animator and DinoSoundManager sit on its first
    // child. A prefab with another node in first place would break this helper and the sound
    // checks.
    Animator* animatorOf(Node* dino) { return dino->child(0)->getComponent<Animator>(); }
};

TEST_F(DinoTest, EveryDinosaurPrefabHasItsControllerAnimatorAndSoundPlayer) {
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kDinos[i]);
        Node* dino = spawn(std::string("Dino_") + kDinos[i]);
        ASSERT_NE(dino, nullptr);
        EXPECT_EQ(dino->name(), std::string(kDinos[i]) + "(Clone)");
        auto* ctrl = dino->getComponent<DinoCtrl>();
        ASSERT_NE(ctrl, nullptr);
        EXPECT_EQ(ctrl->m_Index, i);
        EXPECT_GT(ctrl->m_fSpeed, 0.5f);
        Animator* animator = animatorOf(dino);
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->hasParameter("isWalk"));
        EXPECT_TRUE(animator->hasParameter("isBite"));
        // One animator: the content configures the model's own instead of adding a second.
        EXPECT_EQ(dino->getComponentsInChildren<Animator>(true).size(), 1u);
        auto* sound = dino->child(0)->getComponent<DinoSoundManager>();
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->ClipWalk() && sound->ClipAttack()) << "the clips of Audios/" << kDinos[i];
        bool opponentCollider = false;
        for (Collider* c : dino->getComponentsInChildren<Collider>(true))
            opponentCollider = opponentCollider || c->node()->tag() == "Opponent";
        EXPECT_TRUE(opponentCollider);
    }
}

// The puzzle's completion copies the bare model of the same name: the park's prefab leaves it
// as it was.
TEST_F(DinoTest, ThePrefabLeavesTheModelThePuzzleCompletesWithAlone) {
    // Spawning comes first, so a change that the prefab wrongly made to the shared model would
    // already be visible to the checks below.
    ASSERT_NE(spawn("Dino_Triceratops"), nullptr);
    auto model = h->engine().service<AssetRegistry>()->get<Prefab>("Triceratops");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->root->name(), "Triceratops");
    EXPECT_EQ(model->root->getComponent<DinoCtrl>(), nullptr);
    EXPECT_EQ(model->root->getComponent<DinoSoundManager>(), nullptr);
    auto* animator = model->root->getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->parameters.empty());
    EXPECT_EQ(animator->states.size(), 3u);
    EXPECT_EQ(animator->states[0].name, "idle");
}

TEST_F(DinoTest, WalksToTheTapAtItsSpeedAndStopsWithinAFifthOfAUnitWithoutASnap) {
    Node* dino = spawn("Dino_Triceratops");
    auto* ctrl = dino->getComponent<DinoCtrl>();
    // A fixed speed makes the expected distance independent of the value stored in the prefab.
    ctrl->m_fSpeed = 3;
    h->step();
    // The goal is 10 units away (6, 8, 10 triangle). At 3 units per second the walk takes about
    // 3.3 s, so it is still going after 1 s and over after 4 s.
    const Vec3 goal{6, 0, 8};
    ctrl->Set_Move(goal);
    // The heading is in degrees, measured from +z towards +x: atan2(6, 8) is about 36.87.
    EXPECT_NEAR(ctrl->AngleTo(), std::atan2(6.0f, 8.0f) * 57.29578f, 1e-3f);
    h->stepSeconds(1.0f);
    EXPECT_NEAR(glm::length(dino->localPosition()), 3.0f, 0.1f);  // 3 units in a second
    EXPECT_TRUE(ctrl->IsWalking());
    EXPECT_EQ(animatorOf(dino)->currentState(), "Walk");
    h->stepSeconds(3.0f);
    EXPECT_FALSE(ctrl->IsWalking());
    const float left = glm::length(dino->localPosition() - goal);
    EXPECT_LT(left, 0.2f);
    EXPECT_GT(left, 0.0f);  // no snap onto the goal
    EXPECT_FALSE(animatorOf(dino)->getBool("isWalk"));
    // The switch drops on arrival, but the animator gets half a second more to move from Walk to
    // Idle.
    h->stepSeconds(0.5f);
    EXPECT_EQ(animatorOf(dino)->currentState(), "Idle");
    // It has turned to face its heading.
    const Vec3 facing = dino->transformDirection({0, 0, 1});
    // A dot product above 0.95 allows about 18 degrees between the facing and the heading.
    EXPECT_GT(glm::dot(facing, glm::normalize(goal)), 0.95f);
}

TEST_F(DinoTest, NeverMovesMoreThanOneUnitInAFrame) {
    Node* dino = spawn("Dino_Tyrannosaurus");
    auto* ctrl = dino->getComponent<DinoCtrl>();
    ctrl->m_fSpeed = 500;  // 500 x 1/60 s is far above 1
    h->step();
    ctrl->Set_Move({0, 0, 20});
    h->step();
    // Uncapped, the first frame would cover 500 / 60, about 8.3 units. The cap leaves 1, and the
    // second frame adds exactly one more.
    EXPECT_NEAR(dino->localPosition().z, 1.0f, 1e-4f);
    h->step();
    EXPECT_NEAR(dino->localPosition().z, 2.0f, 1e-4f);
}

TEST_F(DinoTest, ASecondDestinationRedirectsAndAttackEndsTheWalk) {
    Node* dino = spawn("Dino_Maiasaura");
    auto* ctrl = dino->getComponent<DinoCtrl>();
    h->step();
    ctrl->Set_Move({0, 0, 10});
    h->stepSeconds(0.5f);
    // The new goal is given while the first walk is still going, and it lies in another direction,
    // so movement along -x can come only from the second order.
    ctrl->Set_Move({-10, 0, 0});
    EXPECT_EQ(ctrl->Destination(), Vec3(-10, 0, 0));
    h->stepSeconds(0.5f);
    EXPECT_LT(dino->localPosition().x, -0.5f);
    const Vec3 before = dino->localPosition();
    ctrl->Set_Attack(true);
    EXPECT_FALSE(ctrl->IsWalking());
    h->stepSeconds(0.5f);
    // Exact equality is intended: Set_Attack has to end the movement itself, with no last partial
    // step.
    EXPECT_EQ(dino->localPosition(), before);
    EXPECT_EQ(animatorOf(dino)->currentState(), "Bite");
    ctrl->Set_Attack(false);
    h->stepSeconds(0.5f);
    EXPECT_EQ(animatorOf(dino)->currentState(), "Idle");
}

TEST_F(DinoTest, ASendToItsOwnSpotStaysFinite) {
    Node* dino = spawn("Dino_Stegosaurus");
    auto* ctrl = dino->getComponent<DinoCtrl>();
    h->step();
    // The way to the goal has zero length here. Normalising such a vector gives NaN, which would
    // spread into the position and the rotation.
    ctrl->Set_Move(dino->localPosition());
    h->stepSeconds(0.2f);
    EXPECT_FALSE(ctrl->IsWalking());
    EXPECT_TRUE(std::isfinite(dino->localPosition().x) && std::isfinite(dino->localRotation().w));
}

TEST_F(DinoTest, WalkAndBiteClipsPlayTheDinosaursOwnSounds) {
    Node* dino = spawn("Dino_Edmontonia");
    auto* ctrl = dino->getComponent<DinoCtrl>();
    h->step();
    // The goal is far enough that the walk is still going after 1.2 s at any speed below 25 units
    // per second.
    ctrl->Set_Move({0, 0, 30});
    h->stepSeconds(1.2f);
    auto* sound = dino->child(0)->getComponent<DinoSoundManager>();
    ASSERT_TRUE(sound->ClipWalk());
    // This compares the clip objects themselves, so the sound player must hold the registry's clip
    // for this dinosaur and not another with the same short name.
    EXPECT_EQ(sound->ClipWalk(), h->engine().service<AssetRegistry>()->get<AudioClip>("Audios/Edmontonia/snd_walk"));
    EXPECT_TRUE(heard("snd_walk", dino->child(0)));
    EXPECT_FALSE(heard("snd_attack"));
    ctrl->Set_Attack(true);
    h->stepSeconds(1.2f);
    EXPECT_TRUE(heard("snd_attack", dino->child(0)));
}

TEST_F(DinoTest, PlayAudioTakesOnlyStepAndBite) {
    Node* dino = spawn("Dino_Apatosaurus");
    auto* sound = dino->child(0)->getComponent<DinoSoundManager>();
    // The values lie on both sides of the valid range: just below 0, just above 1, and far out. A
    // frame then runs so that any sound asked for would show up in the mixer's events.
    for (int idx : {-1, 2, 99}) sound->Play_Audio(idx);
    h->step();
    EXPECT_TRUE(mixer->events().empty());
    sound->Play_Audio(1);
    h->step();
    EXPECT_TRUE(heard("snd_attack", dino->child(0)));
    EXPECT_FALSE(heard("snd_walk"));
}

}  // namespace
}  // namespace fp
