/*
 * Loads the demo scene with the game's own configuration in a headless harness, runs it for 2.5
 * seconds and checks the skeleton's pieces, the walker's animation state and the sounds started by
 * then.
 */
#include <gtest/gtest.h>

#include "game/GameApp.h"
#include "platform/anim/Animator.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"
#include "platform/render/OutlineHighlight.h"
#include "platform/render/Renderer.h"

namespace fp {
namespace {

TEST(DemoScene, ShowsASkeletonWithSolidAndOutlinedPiecesAndAWalkingDinosaur) {
    std::shared_ptr<HeadlessMixer> mixer;
    HarnessOptions options;
    options.setup = [&](Engine& e) {
        configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR);
        mixer = HeadlessMixer::install(e);
    };
    Harness h(options);
    ASSERT_TRUE(h.loadScene("demo")) << h.lastError();
    h.stepSeconds(2.5f);
    Node* skeleton = h.find("Skeleton");
    ASSERT_NE(skeleton, nullptr);
    // An assertion rather than an expectation, because child(0) is read right after it.
    ASSERT_EQ(skeleton->childCount(), 48u);
    EXPECT_NE(skeleton->child(0)->getComponent<OutlineHighlight>(), nullptr);
    int solid = 0, translucent = 0;
    // The conditional picks which counter to increment; an alpha of exactly 0.5 counts as
    // translucent.
    for (auto* r : skeleton->getComponentsInChildren<MeshRenderer>()) (r->drawMaterial().color.a > 0.5f ? solid : translucent)++;
    EXPECT_GT(solid, 0);
    EXPECT_GT(translucent, solid);
    Node* walker = h.find("Walker");
    ASSERT_EQ(walker->childCount(), 1u);
    auto animators = walker->getComponentsInChildren<Animator>();
    ASSERT_FALSE(animators.empty());
    EXPECT_EQ(animators[0]->currentState(), "bite");
    // A size of exactly 1 also catches a sound that is started again within the 2.5 seconds.
    EXPECT_EQ(mixer->eventsOf(AudioEvent::Kind::Started, "snd_walk").size(), 1u);
    EXPECT_EQ(mixer->eventsOf(AudioEvent::Kind::Started, "snd_attack").size(), 1u);
}

}  // namespace
}  // namespace fp
