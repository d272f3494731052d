/*
 * Feeds raw mouse, touch, wheel and key events to an Input and checks what a game reads from it.
 * Events posted between two beginFrame() calls show up only after the second, so each test posts,
 * begins a frame and then looks. The last test leaves input aside and checks that seeded Random
 * draws repeat and stay in their half-open range.
 */
#include <gtest/gtest.h>

#include "platform/core/Input.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

TEST(Input, PressHoldReleaseAreSeenInSuccessiveFrames) {
    Input in;
    in.mouseDown({10, 20});
    in.mouseUp({10, 20});  // same frame: the release waits
    in.beginFrame();
    EXPECT_TRUE(in.getButtonDown("Fire1"));
    EXPECT_TRUE(in.getButton("Fire1"));
    EXPECT_FALSE(in.getButtonUp("Fire1"));
    EXPECT_EQ(in.mousePosition(), Vec3(10, 20, 0));
    in.beginFrame();
    EXPECT_FALSE(in.getButtonDown("Fire1"));
    EXPECT_FALSE(in.getButton("Fire1"));
    EXPECT_TRUE(in.getButtonUp("Fire1"));
    in.beginFrame();
    EXPECT_FALSE(in.getButtonUp("Fire1"));
}

TEST(Input, FirstTouchDrivesFire1AndThePointer) {
    Input in;
    in.touchDown(3, {100, 100});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.getButtonDown("Fire1"));
    in.touchDown(4, {300, 100});
    in.touchMove(3, {110, 90});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    // Movement since the finger's last frame: 110 - 100 = 10 and 90 - 100 = -10.
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(10, -10));
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
    EXPECT_EQ(in.mousePosition(), Vec3(110, 90, 0));
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    in.touchUp(3, {110, 90});
    in.touchMove(4, {320, 100});
    in.beginFrame();
    EXPECT_TRUE(in.getButtonUp("Fire1"));
    // A lifted finger stays in the list for one more frame as Ended, so its release can be seen.
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.mousePosition(), Vec3(110, 90, 0));  // the second finger does not take the pointer
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    // Finger 3 has left the list and finger 4 moved down to index 0. An index is therefore no
    // lasting identity, while fingerId is. Finger 4 is still down but does not take over Fire1.
    EXPECT_EQ(in.touch(0).fingerId, 4);
    EXPECT_FALSE(in.getButton("Fire1"));
}

TEST(Input, CancelWheelAndKeys) {
    Input in;
    in.keyDown(Key::AndroidBack);
    in.scroll(2);
    in.scroll(1);
    in.keyDown(Key::Alpha1);
    in.beginFrame();
    EXPECT_TRUE(in.getButtonDown("Cancel"));
    EXPECT_TRUE(in.getKeyDown(Key::Alpha1));
    // Scrolls within one frame add up, at 0.1 a step: (2 + 1) * 0.1 = 0.3. The next frame starts
    // from zero again.
    EXPECT_NEAR(in.getAxis("Mouse ScrollWheel"), 0.3f, 1e-6f);
    in.beginFrame();
    EXPECT_FALSE(in.getButtonDown("Cancel"));
    EXPECT_TRUE(in.getKey(Key::Alpha1));
    EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 0.0f);
    in.keyUp(Key::Alpha1);
    // AndroidBack never got a keyUp, yet a fresh press of the other Cancel key still counts as a
    // new button down.
    in.keyDown(Key::Escape);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyUp(Key::Alpha1));
    EXPECT_TRUE(in.getButtonDown("Cancel"));
}

TEST(Input, LosingFocusReleasesEverything) {
    Input in;
    in.mouseDown({1, 1});
    in.touchDown(1, {5, 5});
    in.keyDown(Key::Space);
    in.beginFrame();
    in.releaseAll();
    // releaseAll(), like the other events, shows from the next frame on. The touch ends as
    // Cancelled, not Ended, so a game can tell it from a real lift.
    in.beginFrame();
    EXPECT_TRUE(in.getButtonUp("Fire1"));
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Cancelled);
    EXPECT_TRUE(in.getKeyUp(Key::Space));
}

TEST(Random, SeededDrawsRepeatAndStayInRange) {
    Random a(7), b(7);
    std::vector<int> counts(6, 0);
    for (int i = 0; i < 6000; ++i) {
        int x = a.range(0, 6);
        EXPECT_EQ(x, b.range(0, 6));
        // Asserts rather than expects, since x is used as an index just below.
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 6);
        ++counts[static_cast<size_t>(x)];
    }
    for (int c : counts) EXPECT_GT(c, 800);  // uniform enough: expected 1000 each
    // An empty range gives back its lower bound. From -3 up to but excluding -2 leaves only -3.
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(-3, -2), -3);
}

}  // namespace
}  // namespace fp
