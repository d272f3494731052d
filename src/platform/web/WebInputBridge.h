#pragma once
// Turns the page's pointer, touch, wheel and key events (html5.h) into the engine's input, the
// same input the desktop's window gives: positions in canvas pixels with the origin at the
// bottom left, the left button and the first finger as "Fire1" and the pointer, fingers as
// touches with small ids, Escape (and the browser's back navigation) as "Cancel", wheel
// notches, digit keys. Touch events are kept from turning into mouse events, so a tap is one
// press, not two.
#include <map>
#include <optional>
#include <string_view>

#include "platform/core/FingerIds.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace fp {

// The canvas in CSS pixels (what events report) and in drawing pixels.
struct CanvasGeometry {
    double cssWidth = 1280;
    double cssHeight = 720;
    int pixelWidth = 1280;
    int pixelHeight = 720;
};

class WebInputBridge {
public:
    explicit WebInputBridge(Input& input) : m_input(input) {}

    // Hooks every event of the canvas (and the keys of the window) into the input.
    void listen(const char* canvasSelector, const CanvasGeometry* geometry);

    // A CSS position on the canvas (origin top left) in drawing pixels, origin bottom left.
    static Vec2 toScreen(double cssX, double cssY, const CanvasGeometry& canvas);
    // The key of a KeyboardEvent.key text ("Escape", "1", "ArrowLeft", "Enter", " ").
    static std::optional<Key> keyFor(std::string_view key);
    // Wheel deltas (DOM_DELTA_PIXEL 0, LINE 1, PAGE 2) in notches, up positive as on the desktop.
    static float notchesFor(double deltaY, unsigned long deltaMode);

    void mouse(int type, int button, Vec2 p);
    void fingerDown(long identifier, Vec2 p);
    void fingerMove(long identifier, Vec2 p);
    void fingerUp(long identifier, Vec2 p, bool cancelled);
    void key(std::string_view key, bool down, bool repeat);
    void scroll(float notches);
    void back();  // the browser's back navigation: a press of Escape
    void releaseAll();

    size_t fingersDown() const { return m_fingers.size(); }
    const CanvasGeometry& geometry() const { return *m_geometry; }

private:
    int idFor(long identifier, bool create);

    Input& m_input;
    const CanvasGeometry* m_geometry = nullptr;
    FingerIds<long> m_fingers;  // browser touch identifier -> small id
};

}  // namespace fp
