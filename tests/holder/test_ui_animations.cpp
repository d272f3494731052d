// The small self-running UI animations, one step every 0.05 seconds, and the cursor ring.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "feedback/CircleCtrl.h"
#include "feedback/EffectCtrl.h"
#include "feedback/GlowEffectCtrl.h"
#include "feedback/UIFloater.h"
#include "HolderSceneFixture.h"
#include "holder/UIGeneral.h"
#include "platform/ui/Image.h"

namespace fp {
namespace {

// A bare scene stepped at exactly one animation step per frame.
class UiAnimation : public testing::Test {
protected:
    // A frame lasts exactly one animation step of 0.05 s, so in these tests h->step(n) means n
    // steps and half a second means ten.
    void SetUp() override {
        HarnessOptions options;
        options.frameTime = 0.05f;
        h = std::make_unique<Harness>(options);
        scene = &h->emptyScene();
    }
    // A node that stays hidden until the test shows it.
    Node* hiddenNode(const std::string& name, Node* parent = nullptr) {
        Node* n = scene->createNode(name, parent);
        // Hidden before it gets components, so the test's own setActive(true) is the moment from
        // which frames are counted.
        n->setActive(false);
        return n;
    }
    // The distinct values `read` shows at the end of each frame while `running` holds.
    std::vector<float> valuesOverFrames(int frames, const std::function<float()>& read,
                                        const std::function<bool()>& running = [] { return true; }) {
        std::vector<float> seen;
        // `running` is asked before the value is read, so whatever the node holds once it has
        // switched itself off is not recorded.
        for (int i = 0; i < frames && running(); ++i) {
            const float v = read();
            // The comparison is with the last recorded value only: repeats in a row collapse into
            // one, while a value that comes back later, such as 0.85 before and after a peak of
            // 0.9, is recorded again. The first entry is read before any step.
            if (seen.empty() || std::abs(seen.back() - v) > 1e-4f) seen.push_back(v);
            h->step();
        }
        return seen;
    }
    static void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
        // The size is asserted first because a shorter `want` would be indexed past its end. The
        // assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << "step " << i;
    }

    std::unique_ptr<Harness> h;
    Scene* scene = nullptr;
};

TEST_F(UiAnimation, ARingGrowsInEightStepsAndSwitchesItselfOff) {
    Node* ring = hiddenNode("Shockwave");
    ring->addComponent<CircleCtrl>();
    ring->setActive(true);
    EXPECT_NEAR(ring->localScale().x, 0.6f, 1e-5f);  // 0.3 is replaced at once
    // The reading stops with the ring's own switch-off, well before 30 frames. Eight values run
    // from 0.6 to 0.6 + 7 * 0.3 = 2.7.
    auto scales = valuesOverFrames(30, [&] { return ring->localScale().x; }, [&] { return ring->activeSelf(); });
    expectNear(scales, {0.6f, 0.9f, 1.2f, 1.5f, 1.8f, 2.1f, 2.4f, 2.7f});
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_EQ(ring->localScale().z, 1.0f);
    h->stepSeconds(0.5f);
    EXPECT_FALSE(ring->activeSelf());
}

TEST_F(UiAnimation, ARingSwitchedOffAndOnWhileGrowingStartsOver) {
    Node* ring = hiddenNode("Shockwave");
    ring->addComponent<CircleCtrl>();
    ring->setActive(true);
    h->step(4);
    // A scale above 1 proves that growth was under way, so the 0.6 read below can only come from a
    // new start.
    ASSERT_GT(ring->localScale().x, 1.0f);
    ring->setActive(false);
    ring->setActive(true);
    EXPECT_NEAR(ring->localScale().x, 0.6f, 1e-5f);
    auto scales = valuesOverFrames(30, [&] { return ring->localScale().x; }, [&] { return ring->activeSelf(); });
    // A growth left over from before the switch-off would add its steps to the new one and leave
    // fewer than eight distinct scales.
    EXPECT_EQ(scales.size(), 8u);
}

class GlowBadge : public UiAnimation {
protected:
    // The two images get different colours and different alphas, 0.3 and 1, so a test can see that
    // the alpha is taken over on both while red, green and blue stay each image's own. The
    // controller is added last, when both images exist.
    void SetUp() override {
        UiAnimation::SetUp();
        badge = hiddenNode("Img_Glow");
        glow = badge->addComponent<Image>();
        glow->color = Color(1, 0.9f, 0.4f, 0.3f);
        Node* child = scene->createNode("Img_New", badge);
        fresh = child->addComponent<Image>();
        fresh->color = Color(0.2f, 0.5f, 1, 1);
        badge->addComponent<GlowEffectCtrl>();
    }
    // Up from 0.15 to 0.9, down to 0.45, up to 0.9 and so on.
    static std::vector<float> pulse(size_t count) {
        std::vector<float> out;
        // Counting in whole twentieths keeps the turning points exact: 3 is 0.15, 9 is 0.45 and 18
        // is 0.9.
        int step = 3;  // in twentieths
        int direction = 1;
        while (out.size() < count) {
            out.push_back(0.05f * static_cast<float>(step));
            // The turn is decided after the value is stored, so each end appears once: 0.85, 0.9,
            // 0.85. The first rise passes 0.45 without turning because the lower limit counts only
            // on the way down.
            if (direction > 0 && step >= 18) direction = -1;
            else if (direction < 0 && step <= 9) direction = 1;
            step += direction;
        }
        return out;
    }
    Node* badge = nullptr;
    Image* glow = nullptr;
    Image* fresh = nullptr;
};

TEST_F(GlowBadge, BothImagesPulseBetweenPointFourFiveAndPointNineInTheirOwnColours) {
    badge->setActive(true);
    auto alphas = valuesOverFrames(60, [&] {
        // Checked inside the reader, so the two images are compared in every frame and not just at
        // the end.
        EXPECT_EQ(glow->color.a, fresh->color.a);
        return glow->color.a;
    });
    expectNear(alphas, pulse(alphas.size()));
    // The expected list above is cut to the length of what was seen, so this minimum is what
    // catches a pulse that stands still. The first rise takes 16 values and each full swing after
    // it 18.
    EXPECT_GE(alphas.size(), 50u);
    EXPECT_EQ(Vec3(glow->color.r, glow->color.g, glow->color.b), Vec3(1, 0.9f, 0.4f));
    EXPECT_EQ(Vec3(fresh->color.r, fresh->color.g, fresh->color.b), Vec3(0.2f, 0.5f, 1));
}

TEST_F(GlowBadge, SwitchedOffAndOnItStartsFromTheLowestStepAgain) {
    badge->setActive(true);
    // 0.7 is in mid-pulse, eleven steps after 0.15 on the first rise.
    for (int i = 0; i < 40 && std::abs(glow->color.a - 0.7f) > 1e-4f; ++i) h->step();
    ASSERT_NEAR(glow->color.a, 0.7f, 1e-4f);
    badge->setActive(false);
    h->step(3);
    badge->setActive(true);
    // 0.15 lies below the pulse's lower turn of 0.45, so only a fresh start can give it. It must
    // be there before any frame has passed.
    EXPECT_NEAR(glow->color.a, 0.15f, 1e-5f);
    EXPECT_NEAR(fresh->color.a, 0.15f, 1e-5f);
}

class Floater : public UiAnimation {
protected:
    void SetUp() override {
        UiAnimation::SetUp();
        button = hiddenNode("Btn_Completed");
        rect = button->addComponent<RectTransform>();
        // Both coordinates are set before the floater is added, and x is not zero, so a change to
        // x would show.
        rect->setAnchoredPosition({30, 100});
        button->addComponent<UIFloater>();
    }
    std::vector<float> steps(int frames) {
        auto ys = valuesOverFrames(frames, [&] { return rect->anchoredPosition().y; });
        std::vector<float> out;
        // n positions give n - 1 steps. Frames without motion were already dropped, and the
        // smallest step of the swing, 0.21, is far above that filter's limit.
        for (size_t i = 1; i < ys.size(); ++i) out.push_back(ys[i] - ys[i - 1]);
        return out;
    }
    // 29 easing steps, one turning step of 0.5, 29 the other way, a turn back...
    static std::vector<float> swing(size_t count) {
        std::vector<float> out;
        float sign = -1;
        while (out.size() < count) {
            // The steps shrink from 0.49 to 0.21, and 29 of them add up to 29 * 0.5 - 0.01 * 435 =
            // 10.15.
            for (int i = 1; i <= 29 && out.size() < count; ++i) out.push_back(sign * (0.5f - 0.01f * static_cast<float>(i)));
            sign = -sign;
            // The turning step already goes the new way. From 100 the path is 89.85, 90.35, 100.5
            // and back to 100, a cycle of 60 steps.
            if (out.size() < count) out.push_back(sign * 0.5f);
        }
        return out;
    }
    Node* button = nullptr;
    RectTransform* rect = nullptr;
};

TEST_F(Floater, ItSwingsBetweenTenPointOneFiveBelowAndHalfAUnitAboveItsStart) {
    button->setActive(true);
    float low = 100, high = 100;
    // 125 frames cover two whole cycles of 60 steps, so both ends are passed twice.
    auto got = steps(125);
    expectNear(got, swing(got.size()));
    float y = 100;
    for (float d : got) {
        y += d;
        low = std::min(low, y);
        high = std::max(high, y);
    }
    EXPECT_NEAR(low, 100 - 10.15f, 1e-3f);
    EXPECT_NEAR(high, 100.5f, 1e-3f);
    EXPECT_EQ(rect->anchoredPosition().x, 30.0f);
}

TEST_F(Floater, SwitchedOffMidSwingItCarriesOnWhereItStopped) {
    button->setActive(true);
    h->step(12);
    button->setActive(false);
    const float stoppedAt = rect->anchoredPosition().y;
    // How many steps of the swing it took to get there.
    const auto all = swing(40);
    size_t taken = 0;
    // Walks the expected swing from 100 until it meets the stopping place, which leaves in `taken`
    // the number of steps done. Without a match it ends at 40 and the upper bound below fails.
    for (float y = 100; taken < all.size() && std::abs(y - stoppedAt) > 1e-3f; ++taken) y += all[taken];
    ASSERT_GE(taken, 10u);
    ASSERT_LT(taken, 20u);
    h->step(10);
    EXPECT_EQ(rect->anchoredPosition().y, stoppedAt);
    button->setActive(true);
    auto next = steps(4);
    ASSERT_FALSE(next.empty());
    // With twelve steps taken the next one is -0.37; a swing that started over would give -0.49.
    EXPECT_NEAR(next[0], all[taken], 1e-4f);
}

TEST_F(UiAnimation, AnEffectSwitchesItselfOffAfterItsDuration) {
    struct Case {
        float duration;
        int framesOn;  // frames it is still on after being switched on
    };
    // At 0.05 s a frame, 0.3 s is 6 frames and 1 s is 20. The effect must still be on one frame
    // before that and off one frame after it, which leaves room for rounding in the summed time.
    for (const Case& c : {Case{0.0f, 0}, Case{0.3f, 5}, Case{1.0f, 19}}) {
        SCOPED_TRACE("duration " + std::to_string(c.duration));
        Node* effect = hiddenNode("Eff");
        effect->addComponent<EffectCtrl>()->m_fTime_Duration = c.duration;
        for (int round = 0; round < 2; ++round) {  // and again after it switched itself off
            effect->setActive(true);
            for (int f = 0; f < c.framesOn; ++f) h->step();
            EXPECT_TRUE(effect->activeSelf());
            h->step(2);
            EXPECT_FALSE(effect->activeSelf());
        }
    }
}

// The cursor ring of the stage menu, in the puzzle scene.
TEST_F(HolderSceneTest, TheCursorRingShowsWhereTheFingerWentDownAndRestartsOnTheNextTouch) {
    Node* ring = h->find("UI Canvas/Panel_Cursor/Shockwave");
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->activeSelf());
    // The ring appears under the finger, so as a raycast target it could take the press meant for
    // a button.
    EXPECT_FALSE(ring->getComponent<Image>()->raycastTarget);
    UIGeneral::set_Cursor({300, 500});
    ASSERT_TRUE(ring->activeSelf());
    Vec2 at = screenCenterOf(*ring);
    EXPECT_NEAR(at.x, 300, 0.01f);
    EXPECT_NEAR(at.y, 500, 0.01f);
    h->step(6);
    ASSERT_TRUE(ring->activeSelf());
    EXPECT_GT(ring->localScale().x, 0.6f);
    // Called while the ring still grows: it must jump to the new place and begin again at 0.6
    // without being switched off first.
    UIGeneral::set_Cursor({900, 200});
    EXPECT_NEAR(ring->localScale().x, 0.6f, 1e-5f);
    at = screenCenterOf(*ring);
    EXPECT_NEAR(at.x, 900, 0.01f);
    EXPECT_NEAR(at.y, 200, 0.01f);
    // Eight steps of 0.05 s take 0.4 s, so half a second is enough for the ring to finish.
    h->stepSeconds(0.5f);
    EXPECT_FALSE(ring->activeSelf());
}

}  // namespace
}  // namespace fp
