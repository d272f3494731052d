// Window events become the input a player gives: positions from the bottom left in pixels,
// the left button or first finger as "Fire1", touches with their phases, one press per tap
// even though SDL reports touches a second time as a mouse.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/desktop/SdlInputBridge.h"

namespace fp {
namespace {

// Builds SDL events by hand, passes them through the bridge and checks what the game-side input
// then reports. Small helpers fill in just the event fields these tests need. The fixture sends
// each event to the bridge, which writes into a shared input object, and the tests start a new
// frame before reading buttons, touches or the pointer. Presses, releases and touch phases
// describe a single frame, so the order of sends and frames is part of what is tested. The
// coordinate and key mappings are static and are checked without the fixture.
const WindowGeometry kWindow{1280, 720, 1280, 720};
const WindowGeometry kHiDpi{640, 360, 1280, 720};  // two pixels per point

// Positions are in window points from the top left, as SDL gives them. Passing SDL_TOUCH_MOUSEID
// as `which` turns the event into SDL's mouse copy of a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Here x and y are fractions of the window, 0 to 1 from the top left, not points. A finger is told
// apart by its touch device as well as its id.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event wheel(float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    // The cast drops the fraction, so half a notch is 0 here and survives in preciseY alone.
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.direction = direction;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class InputBridge : public ::testing::Test {
protected:
    void send(const SDL_Event& e, const WindowGeometry& w = kWindow) { bridge.handle(e, w); }
    // What was sent shows up in the queries once the next frame begins.
    void frame() { input.beginFrame(); }

    Input input;
    // Must stay below `input`: members are built in the order they are declared, and the bridge is
    // given that object.
    SdlInputBridge bridge{input};
};

TEST(InputBridgeGeometry, WindowPointsBecomePixelsFromTheBottomLeft) {
    struct Case {
        WindowGeometry window;
        int x, y;
        Vec2 expected;
    };
    // A point maps to the middle of its area, and y is flipped. On kHiDpi, 320 becomes (320 + 0.5)
    // * 2 = 641 and 180 becomes 720 - (180 + 0.5) * 2 = 359.
    const Case cases[] = {
        {kWindow, 0, 0, {0.5f, 719.5f}},
        {kWindow, 1279, 719, {1279.5f, 0.5f}},
        {kHiDpi, 0, 0, {1.0f, 719.0f}},
        {kHiDpi, 320, 180, {641.0f, 359.0f}},
        {WindowGeometry{0, 0, 800, 600}, 10, 10, {10.5f, 589.5f}},  // no size yet: one pixel per point
    };
    for (const Case& c : cases) {
        Vec2 p = SdlInputBridge::toScreen(c.x, c.y, c.window);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.x << ", " << c.y;
    }
    // Fractions get no half-pixel shift: 0.25 * 1280 = 320, and 720 - 0.25 * 720 = 540.
    Vec2 f = SdlInputBridge::fingerToScreen(0.25f, 0.25f, kHiDpi);
    EXPECT_FLOAT_EQ(f.x, 320);
    EXPECT_FLOAT_EQ(f.y, 540);
    // Not-a-number becomes 0, and 7 is held to 1, the bottom edge, where y is 0.
    Vec2 broken = SdlInputBridge::fingerToScreen(NAN, 7.0f, kWindow);
    EXPECT_FLOAT_EQ(broken.x, 0);
    EXPECT_FLOAT_EQ(broken.y, 0);
}

TEST_F(InputBridge, LeftButtonIsFire1AtItsPosition) {
    send(mouseMotion(100, 700));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 700));
    frame();
    EXPECT_TRUE(input.getButtonDown("Fire1"));
    EXPECT_FLOAT_EQ(input.mousePosition().x, 100.5f);
    EXPECT_FLOAT_EQ(input.mousePosition().y, 19.5f);
    // No motion comes first, so the release itself must move the pointer: 720 - 500.5 = 219.5.
    send(mouseButton(SDL_MOUSEBUTTONUP, 300, 500));
    frame();
    EXPECT_TRUE(input.getButtonUp("Fire1"));
    EXPECT_FLOAT_EQ(input.mousePosition().y, 219.5f);
}

TEST_F(InputBridge, OtherButtonsDoNotPress) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_MIDDLE));
    frame();
    EXPECT_FALSE(input.getButton("Fire1"));
}

TEST_F(InputBridge, ATapIsOnePressThoughSdlAlsoReportsItAsAMouse) {
    send(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    send(mouseMotion(640, 360, SDL_TOUCH_MOUSEID));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 640, 360, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    frame();
    EXPECT_TRUE(input.getButtonDown("Fire1"));
    EXPECT_EQ(input.touchCount(), 1);
    send(finger(SDL_FINGERUP, 77, 0.5f, 0.5f));
    send(mouseButton(SDL_MOUSEBUTTONUP, 640, 360, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    frame();
    EXPECT_TRUE(input.getButtonUp("Fire1"));
    // Had the copy counted, a second press would start here.
    frame();
    EXPECT_FALSE(input.getButtonDown("Fire1"));
    EXPECT_FALSE(input.getButton("Fire1"));
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputBridge, TwoFingersAreTwoTouchesWithTheirPhasesAndTheFirstDrivesThePointer) {
    send(finger(SDL_FINGERDOWN, 1001, 0.25f, 0.5f));
    send(finger(SDL_FINGERDOWN, 1002, 0.75f, 0.5f));
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.touch(1).phase, TouchPhase::Began);
    EXPECT_NE(input.touch(0).fingerId, input.touch(1).fingerId);
    // The second finger came down later, at x = 960, yet the pointer stays with the first: 0.25 *
    // 1280 = 320.
    EXPECT_FLOAT_EQ(input.mousePosition().x, 320);

    // Pinching: both move towards each other.
    send(finger(SDL_FINGERMOTION, 1001, 0.4f, 0.5f));
    send(finger(SDL_FINGERMOTION, 1002, 0.6f, 0.5f));
    frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
    // From 0.25 to 0.4 of 1280 is 192 pixels; the other finger goes as far to the left.
    EXPECT_FLOAT_EQ(input.touch(0).deltaPosition.x, 0.15f * 1280);
    EXPECT_FLOAT_EQ(input.touch(1).deltaPosition.x, -0.15f * 1280);
    EXPECT_FLOAT_EQ(input.mousePosition().x, 0.4f * 1280);

    frame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);

    send(finger(SDL_FINGERUP, 1002, 0.6f, 0.5f));
    frame();
    // A lifted finger stays in the list for the frame that reports its end.
    EXPECT_EQ(input.touch(1).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.getButton("Fire1")) << "the first finger still holds";
}

TEST_F(InputBridge, FingerIdsStaySmallAndAFreedIdIsUsedAgain) {
    send(finger(SDL_FINGERDOWN, 123456789, 0.1f, 0.1f));
    send(finger(SDL_FINGERDOWN, 5, 0.2f, 0.2f, 2));  // another touch device
    frame();
    EXPECT_EQ(input.touch(0).fingerId, 0);
    EXPECT_EQ(input.touch(1).fingerId, 1);
    send(finger(SDL_FINGERUP, 123456789, 0.1f, 0.1f));
    // The first frame reports the finger as ended, the second drops it; then its id 0 is free.
    frame();
    frame();
    send(finger(SDL_FINGERDOWN, 42, 0.3f, 0.3f));
    frame();
    ASSERT_EQ(input.touchCount(), 2);
    // The index is the place in the list, not the id: the finger still down has moved to index 0,
    // and the new one follows it with the freed id 0.
    EXPECT_EQ(input.touch(1).fingerId, 0);
    EXPECT_EQ(bridge.fingersDown(), 2u);
}

TEST_F(InputBridge, FingersNeverSeenGoingDownAndMouseAsTouchAreIgnored) {
    send(finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f));
    send(finger(SDL_FINGERUP, 9, 0.5f, 0.5f));
    // SDL_MOUSE_TOUCHID marks a touch that SDL made from the mouse, which would otherwise count
    // twice.
    send(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.getButton("Fire1"));
}

TEST_F(InputBridge, EscapeAndTheBackKeyAreCancelAndRepeatsAreNotNewPresses) {
    for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        send(key(SDL_KEYDOWN, back));
        frame();
        EXPECT_TRUE(input.getButtonDown("Cancel")) << back;
        send(key(SDL_KEYDOWN, back, true));
        frame();
        EXPECT_FALSE(input.getButtonDown("Cancel")) << back;
        EXPECT_TRUE(input.getButton("Cancel")) << back;
        // Released at the end of each round, so that the second key starts from an unpressed
        // "Cancel".
        send(key(SDL_KEYUP, back));
        frame();
        EXPECT_TRUE(input.getButtonUp("Cancel")) << back;
    }
}

TEST(InputBridgeKeys, DigitsAndNamedKeysMapToTheGamesKeys) {
    // Adding d works because the digit keycodes follow one another, and the game's Alpha keys must
    // do so too.
    for (int d = 0; d <= 9; ++d)
        EXPECT_EQ(SdlInputBridge::keyFor(SDLK_0 + d), static_cast<Key>(static_cast<int>(Key::Alpha0) + d)) << d;
    EXPECT_EQ(SdlInputBridge::keyFor(SDLK_F11), Key::F11);
    EXPECT_EQ(SdlInputBridge::keyFor(SDLK_KP_ENTER), Key::Return);
    EXPECT_EQ(SdlInputBridge::keyFor(SDLK_a), std::nullopt);
}

TEST_F(InputBridge, WheelNotchesScrollAtATenthEach) {
    struct Case {
        SDL_Event event;
        float axis;
    };
    const Case cases[] = {
        {wheel(2), 0.2f},
        {wheel(-1), -0.1f},
        {wheel(0.5f), 0.05f},
        {wheel(1, SDL_MOUSEWHEEL_FLIPPED), -0.1f},
        {wheel(3, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID), 0.0f},
    };
    // All cases share one input, so the last one, expecting 0 after -0.1, also shows that
    // scrolling does not carry over into the next frame.
    for (const Case& c : cases) {
        send(c.event);
        frame();
        EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), c.axis);
    }
}

TEST_F(InputBridge, LosingFocusLetsGoOfEverything) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
    send(finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f));
    send(key(SDL_KEYDOWN, SDLK_1));
    frame();
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    frame();
    // The mouse and the finger both held "Fire1", so both must have let go for this release.
    EXPECT_TRUE(input.getButtonUp("Fire1"));
    EXPECT_TRUE(input.getKeyUp(Key::Alpha1));
    ASSERT_EQ(input.touchCount(), 1);
    // Cancelled rather than Ended lets the game tell a lost touch from a finger lifted on purpose.
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(bridge.fingersDown(), 0u);
    // The finger's later release (if SDL sends one) is not a touch any more.
    send(finger(SDL_FINGERUP, 4, 0.5f, 0.5f));
    frame();
    EXPECT_EQ(input.touchCount(), 0);
}

}  // namespace
}  // namespace fp
