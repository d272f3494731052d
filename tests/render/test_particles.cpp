/*
 * Runs particle effects frame by frame in a headless harness and checks how many particles live,
 * where they are and how they look. A fixture builds a hidden node with a configured emitter; a
 * test then shows the node and steps the harness, since emission starts with activation and
 * particles advance with frames. Expected counts and ages therefore follow from the number of 1/60
 * s frames stepped.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/ParticleEmitter.h"

namespace fp {
namespace {

// Effects are scene content that waits hidden until the game shows its node.
struct EffectFixture {
    // The scene inside the harness holds the node and the emitter, so the two pointers below are
    // valid only as long as the fixture.
    Harness harness{test::renderHarness()};
    Node* node = nullptr;
    ParticleEmitter* emitter = nullptr;

    explicit EffectFixture(const std::function<void(ParticleEmitter&)>& configure) {
        Scene& scene = harness.emptyScene();
        node = scene.createNode("Eff_Sparks");
        // Hidden before the emitter is added, so that configure can set its fields before anything
        // plays.
        node->setActive(false);
        node->setPosition({0, 0, 300});
        node->setEulerAngles({-90, 0, 0});  // forward is +y: sparks fly up
        emitter = node->addComponent<ParticleEmitter>();
        configure(*emitter);
        // Gives the hidden emitter a frame in which it could wrongly emit.
        harness.step();
    }
    size_t count() const { return emitter->particles().size(); }
};

TEST(ParticleEmitter, BurstPlaysWhenTheNodeIsShownAndEndsWithItsLifetime) {
    EffectFixture fx([](ParticleEmitter& e) {
        e.burstCount = 12;
        e.duration = 0.2f;
        e.lifetime = 0.5f;
        e.startSpeed = 100;
        e.startSize = 2;
        e.endSize = 0;
        e.startColor = {1, 1, 0, 1};
        e.endColor = {1, 0, 0, 0};
        e.spreadAngle = 30;
    });
    EXPECT_EQ(fx.count(), 0u) << "a hidden effect does not play";

    fx.node->setActive(true);
    fx.harness.step();
    ASSERT_EQ(fx.count(), 12u);
    // With the frame that emitted the burst this makes 15 frames, or 0.25 s of a 0.5 s life. Size
    // from 2 to 0 is then 1, and alpha and green from 1 to 0 are 0.5. The 0.2 s duration is over
    // as well, so a repeated burst would show in the count.
    fx.harness.step(14);  // half its life: 15 frames of 1/60 s
    EXPECT_EQ(fx.count(), 12u) << "a single burst is not repeated";
    for (const auto& p : fx.emitter->particles()) {
        EXPECT_GT(p.position.y, 0) << "within 30 degrees of the node's forward (up)";
        EXPECT_NEAR(p.size, 1.0f, 1e-3f);
        EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
        EXPECT_NEAR(p.color.g, 0.5f, 1e-3f);
    }
    // The remaining 0.25 s and a little more; isAlive turns false once emission has ended and no
    // particle is left.
    fx.harness.stepSeconds(0.26f);
    EXPECT_EQ(fx.count(), 0u);
    EXPECT_FALSE(fx.emitter->isAlive());

    // Shown again: plays again.
    fx.node->setActive(false);
    fx.node->setActive(true);
    fx.harness.step();
    EXPECT_EQ(fx.count(), 12u);
    // No step follows, so the particles must go at once and not in the next frame.
    fx.node->setActive(false);
    EXPECT_EQ(fx.count(), 0u) << "hiding the node removes its particles";
}

TEST(ParticleEmitter, ACopyOfAPlayingEffectStartsAfresh) {
    EffectFixture fx([](ParticleEmitter& e) {
        e.burstCount = 6;
        e.lifetime = 1.0f;
    });
    fx.node->setActive(true);
    fx.harness.step(30);
    // The copy takes over the settings but not the live particles. Its source is active, so it
    // plays without being shown first.
    Node* copy = fx.harness.scene().instantiate(*fx.node);
    auto* copied = copy->getComponent<ParticleEmitter>();
    EXPECT_EQ(copied->particles().size(), 0u);
    EXPECT_EQ(copied->burstCount, 6);
    fx.harness.step();
    EXPECT_EQ(copied->particles().size(), 6u);
    // Particles age in the frame that emits them: one frame for the copy, 30 + 1 for the original.
    EXPECT_NEAR(copied->particles()[0].age, 1.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(fx.emitter->particles()[0].age, 31.0f / 60.0f, 1e-4f);
}

TEST(ParticleEmitter, StreamEmitsAtItsRateAndLoopsBurstEachCycle) {
    // A stream gives rate times emitting time, which stops at the 1 s duration unless looping: 20
    // * 1.5 = 30 against 20. A looping burst fires at 0, 1 and 2 s, so 2.5 s give 3 * 5 = 15.
    struct Case {
        const char* name;
        float rate;
        int burst;
        bool looping;
        float seconds;
        size_t expected;
    } cases[] = {
        {"stream for one cycle", 20, 0, false, 1.0f, 20},
        {"stream stops after its duration", 20, 0, false, 1.5f, 20},
        {"looping stream keeps going", 20, 0, true, 1.5f, 30},
        {"looping burst each cycle", 0, 5, true, 2.5f, 15},
        {"burst and stream together", 10, 5, false, 1.0f, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectFixture fx([&](ParticleEmitter& e) {
            e.rate = c.rate;
            e.burstCount = c.burst;
            e.looping = c.looping;
            e.duration = 1.0f;
            e.lifetime = 10.0f;  // longer than the test: every particle is still there
        });
        fx.node->setActive(true);
        fx.harness.stepSeconds(c.seconds);
        EXPECT_EQ(fx.count(), c.expected);
    }
}

TEST(ParticleEmitter, GravityPullsParticlesDownAndTheCapHolds) {
    EffectFixture fx([](ParticleEmitter& e) {
        e.burstCount = 5000;
        // Far below the burst, so the cap must cut off the burst itself.
        e.maxParticles = 50;
        e.startSpeed = 0;
        e.gravity = 100;
        e.lifetime = 2;
    });
    fx.node->setActive(true);
    fx.harness.stepSeconds(1.0f);
    ASSERT_EQ(fx.count(), 50u);
    // Fallen from rest for about a second: y = -g t^2 / 2.
    EXPECT_NEAR(fx.emitter->particles()[0].position.y, -50.0f, 2.0f);
    EXPECT_NEAR(fx.emitter->particles()[0].velocity.y, -100.0f, 1.0f);
}

TEST(ParticleEmitter, SameSeedSameParticles) {
    // Each run builds its own harness and emitter, so nothing carries over; the positions are
    // copied out before the fixture is destroyed.
    auto run = [] {
        EffectFixture fx([](ParticleEmitter& e) {
            e.burstCount = 8;
            e.rate = 30;
            e.radius = 5;
            e.spreadAngle = 60;
        });
        fx.node->setActive(true);
        fx.harness.stepSeconds(0.3f);
        std::vector<Vec3> positions;
        for (const auto& p : fx.emitter->particles()) positions.push_back(p.position);
        return positions;
    };
    auto first = run();
    auto second = run();
    ASSERT_EQ(first.size(), second.size());
    // More than the burst of 8 means that streamed particles are compared too. The comparison
    // below is exact, as the same seed must repeat the same arithmetic.
    ASSERT_GT(first.size(), 8u);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
    EXPECT_NE(first[0], first[1]) << "particles of one burst scatter";
}

}  // namespace
}  // namespace fp
