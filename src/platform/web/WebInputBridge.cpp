/*
 * Passes browser events on to the engine's Input. Free callbacks receive the bridge as their user
 * data, convert positions to drawing pixels where there are any, and call its methods. listen has
 * to come before any mouse or touch event is handled, since it stores the geometry pointer they
 * read; the bridge and that geometry must live as long as the callbacks. m_fingers ties a touch's
 * start, moves and end to one small id.
 */
#include "platform/web/WebInputBridge.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace fp {

namespace {

constexpr double kPixelsPerNotch = 100;  // what browsers report for one wheel click
constexpr double kLinesPerNotch = 3;

WebInputBridge& bridge(void* data) { return *static_cast<WebInputBridge*>(data); }

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto& b = bridge(data);
    b.mouse(type, e->button, WebInputBridge::toScreen(e->targetX, e->targetY, b.geometry()));
    // True cancels the browser's default action, which is done for presses and releases but not
    // for moves.
    return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto& b = bridge(data);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that did not cause this event, such as one resting still
        // beside a moving one.
        if (!t.isChanged) continue;
        Vec2 p = WebInputBridge::toScreen(t.targetX, t.targetY, b.geometry());
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: b.fingerDown(t.identifier, p); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: b.fingerMove(t.identifier, p); break;
            case EMSCRIPTEN_EVENT_TOUCHEND: b.fingerUp(t.identifier, p, false); break;
            default: b.fingerUp(t.identifier, p, true); break;
        }
    }
    return EM_TRUE;  // no mouse events made up from the touch, no page scrolling or zoom
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* data) {
    float notches = WebInputBridge::notchesFor(e->deltaY, e->deltaMode);
    if (notches != 0) bridge(data).scroll(notches);
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    bridge(data).key(e->key, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat);
    // Only keys the game knows are taken from the browser; Tab or F5, for instance, keep their
    // usual effect.
    return WebInputBridge::keyFor(e->key).has_value();
}

EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void* data) {
    // Releases may now go to another window, so what is held must be let go here.
    bridge(data).releaseAll();
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    if (e->hidden) bridge(data).releaseAll();
    return EM_FALSE;
}

}  // namespace

Vec2 WebInputBridge::toScreen(double cssX, double cssY, const CanvasGeometry& c) {
    // A canvas of 640x360 CSS pixels drawn at 1280x720 scales by 2: the event position (100, 90)
    // becomes (200, 720 - 180) = (200, 540). Positions outside land on the edge, non-finite ones
    // count as 0, and a size of zero skips the division.
    const double sx = c.cssWidth > 0 ? c.pixelWidth / c.cssWidth : 1.0;
    const double sy = c.cssHeight > 0 ? c.pixelHeight / c.cssHeight : 1.0;
    const double x = std::isfinite(cssX) ? std::clamp(cssX, 0.0, c.cssWidth) : 0.0;
    const double y = std::isfinite(cssY) ? std::clamp(cssY, 0.0, c.cssHeight) : 0.0;
    return {static_cast<float>(x * sx), static_cast<float>(c.pixelHeight - y * sy)};
}

std::optional<Key> WebInputBridge::keyFor(std::string_view key) {
    // '7' becomes Alpha0 + 7, so the digit keys of Key must stay consecutive.
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (key[0] - '0'));
    if (key == "Escape" || key == "GoBack" || key == "BrowserBack") return Key::Escape;
    if (key == "Enter") return Key::Return;
    if (key == " ") return Key::Space;
    if (key == "ArrowLeft") return Key::Left;
    if (key == "ArrowRight") return Key::Right;
    if (key == "ArrowUp") return Key::Up;
    if (key == "ArrowDown") return Key::Down;
    return std::nullopt;
}

float WebInputBridge::notchesFor(double deltaY, unsigned long deltaMode) {
    if (!std::isfinite(deltaY) || deltaY == 0) return 0;
    // 250 pixels down make 2.5 notches and 6 lines make 2, returned as -2.5 and -2; a page counts
    // as one. The clamp cuts a jump of 3000 pixels, 30 notches, to 10.
    const double notches = deltaMode == DOM_DELTA_PIXEL ? deltaY / kPixelsPerNotch
                           : deltaMode == DOM_DELTA_LINE ? deltaY / kLinesPerNotch
                                                         : deltaY;
    return static_cast<float>(-std::clamp(notches, -10.0, 10.0));
}

void WebInputBridge::listen(const char* canvas, const CanvasGeometry* geometry) {
    m_geometry = geometry;
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, onMouse);
    // On the window, so that letting go outside the canvas still ends the press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, onTouch);
    emscripten_set_wheel_callback(canvas, this, EM_TRUE, onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onBlur);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
}

void WebInputBridge::mouse(int type, int button, Vec2 p) {
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        m_input.mouseMove(p);
        return;
    }
    if (button != 0) return;  // the left button only
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) m_input.mouseDown(p);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) m_input.mouseUp(p);
}

int WebInputBridge::idFor(long identifier, bool create) { return m_fingers.idFor(identifier, create); }

void WebInputBridge::fingerDown(long identifier, Vec2 p) {
    if (idFor(identifier, false) >= 0) return;  // already down
    m_input.touchDown(idFor(identifier, true), p);
}

void WebInputBridge::fingerMove(long identifier, Vec2 p) {
    const int id = idFor(identifier, false);
    if (id >= 0) m_input.touchMove(id, p);
}

void WebInputBridge::fingerUp(long identifier, Vec2 p, bool cancelled) {
    const int id = idFor(identifier, false);
    if (id < 0) return;  // went down before the page listened
    if (cancelled)
        m_input.touchCancel(id);
    else
        m_input.touchUp(id, p);
    // Erased last, since the id is needed above; the browser may use the identifier again for a
    // new touch.
    m_fingers.erase(identifier);
}

void WebInputBridge::key(std::string_view name, bool down, bool repeat) {
    if (repeat) return;
    std::optional<Key> k = keyFor(name);
    if (!k) return;
    if (down)
        m_input.keyDown(*k);
    else
        m_input.keyUp(*k);
}

void WebInputBridge::scroll(float notches) { m_input.scroll(notches); }

void WebInputBridge::back() {
    // No release event follows a back navigation, so both halves are sent at once.
    m_input.keyDown(Key::Escape);
    m_input.keyUp(Key::Escape);
}

void WebInputBridge::releaseAll() {
    m_input.releaseAll();
    // Late moves and ends of these fingers then find no id and are ignored.
    m_fingers.clear();
}

}  // namespace fp
