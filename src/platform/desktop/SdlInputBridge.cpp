/*
 * Sorts each SDL event by type, converts its position with the window geometry passed alongside,
 * and forwards the result to the shared Input. Mouse and key events pass straight through after
 * filtering, while fingers also go through m_fingers, which holds an id for each finger from its
 * down to its up. Losing focus or entering the background empties both the Input's held state and
 * that table together. A finger that has no id is ignored until it goes down again.
 */
#include "platform/desktop/SdlInputBridge.h"

#include <algorithm>
#include <cmath>

namespace fp {

namespace {

// Pixels per point, such as 2560 / 1280 = 2. A window size of zero gives 1 instead of a division
// by zero.
float ratio(int pixels, int points) { return points > 0 ? static_cast<float>(pixels) / static_cast<float>(points) : 1.0f; }

// Finger coordinates come from the touch device; a broken one must not send the pointer to
// infinity.
float unitOrZero(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

Vec2 SdlInputBridge::toScreen(int x, int y, const WindowGeometry& w) {
    // Pixel centres: the top-left pixel of the window is (0.5, height - 0.5).
    float sx = ratio(w.drawableWidth, w.windowWidth);
    float sy = ratio(w.drawableHeight, w.windowHeight);
    // The half is added before scaling, so it marks the centre of a point: with 1280x720 points on
    // 2560x1440 pixels, (0, 0) becomes (1, 1439).
    return {(static_cast<float>(x) + 0.5f) * sx, static_cast<float>(w.drawableHeight) - (static_cast<float>(y) + 0.5f) * sy};
}

Vec2 SdlInputBridge::fingerToScreen(float x, float y, const WindowGeometry& w) {
    // Clamping happens before the flip, so a y below 0 or not finite lands on the top edge, at
    // drawableHeight, and a y above 1 on the bottom edge, at 0.
    return {unitOrZero(x) * static_cast<float>(w.drawableWidth),
            (1.0f - unitOrZero(y)) * static_cast<float>(w.drawableHeight)};
}

std::optional<Key> SdlInputBridge::keyFor(SDL_Keycode key) {
    // Relies on Key listing Alpha0 to Alpha9 consecutively, as SDL does its digits: SDLK_3 becomes
    // Alpha0 + 3.
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (key - SDLK_0));
    switch (key) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_AC_BACK: return Key::AndroidBack;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_SPACE: return Key::Space;
        case SDLK_F11: return Key::F11;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return std::nullopt;
    }
}

void SdlInputBridge::handle(const SDL_Event& event, const WindowGeometry& window) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            handleMouseButton(event.button, window);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) m_input.mouseMove(toScreen(event.motion.x, event.motion.y, window));
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            // preciseY keeps the fractions of a notch that smooth wheels and touchpads send; the
            // whole-number y stands in when it is not finite.
            float notches = std::isfinite(event.wheel.preciseY) ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
            // SDL reverses the sign of flipped wheels, so negating brings both kinds to one
            // direction.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) m_input.scroll(notches);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            handleFinger(event.tfinger, window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event.key);
            break;
        case SDL_WINDOWEVENT:
            // Key and button releases may go to another window from here on, which would leave
            // them held.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            releaseAll();
            break;
        default:
            break;
    }
}

void SdlInputBridge::releaseAll() {
    m_input.releaseAll();
    // Must go with the Input's release: a finger still on the glass then finds no id, so its later
    // moves and its up are not sent for a touch already ended.
    m_fingers.clear();
}

void SdlInputBridge::handleMouseButton(const SDL_MouseButtonEvent& e, const WindowGeometry& window) {
    if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return;
    Vec2 p = toScreen(e.x, e.y, window);
    if (e.type == SDL_MOUSEBUTTONDOWN)
        m_input.mouseDown(p);
    else
        m_input.mouseUp(p);
}

// Keyed by device and finger together, since two touch devices may use the same finger id. Callers
// read a negative result as a finger not known.
int SdlInputBridge::idFor(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    return m_fingers.idFor(std::make_pair(touch, finger), create);
}

void SdlInputBridge::handleFinger(const SDL_TouchFingerEvent& e, const WindowGeometry& window) {
    if (e.touchId == SDL_MOUSE_TOUCHID) return;  // a mouse reported as a touch
    Vec2 p = fingerToScreen(e.x, e.y, window);
    if (e.type == SDL_FINGERDOWN) {
        if (idFor(e.touchId, e.fingerId, false) >= 0) return;  // already down
        m_input.touchDown(idFor(e.touchId, e.fingerId, true), p);
        return;
    }
    int id = idFor(e.touchId, e.fingerId, false);
    if (id < 0) return;  // never seen going down (pressed before the window had focus)
    if (e.type == SDL_FINGERMOTION) {
        m_input.touchMove(id, p);
        return;
    }
    m_input.touchUp(id, p);
    // Frees the id for another finger. If the entry stayed, the next down with the same finger id
    // would be dropped as already down.
    m_fingers.erase(std::make_pair(e.touchId, e.fingerId));
}

void SdlInputBridge::handleKey(const SDL_KeyboardEvent& e) {
    // Only the first press counts, so a key let go by releaseAll while physically held stays up
    // until it is pressed anew.
    if (e.repeat) return;
    std::optional<Key> key = keyFor(e.keysym.sym);
    if (!key) return;
    if (e.type == SDL_KEYDOWN)
        m_input.keyDown(*key);
    else
        m_input.keyUp(*key);
}

}  // namespace fp
