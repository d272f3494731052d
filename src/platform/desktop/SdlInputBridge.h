#pragma once
// Turns SDL's window events into the engine's input: screen positions in drawable pixels with
// the origin at the bottom left, the left button and the first touch as "Fire1" and the
// pointer, fingers as touches, Escape and the Android back key as "Cancel", wheel notches,
// digit keys. SDL also reports each touch a second time as a mouse; those copies are dropped
// so that a tap is one press, not two.
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/core/FingerIds.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace fp {

// The window in SDL's coordinates (points) and in pixels: they differ on HiDPI screens.
struct WindowGeometry {
    int windowWidth = 1280;
    int windowHeight = 720;
    int drawableWidth = 1280;
    int drawableHeight = 720;
};

class SdlInputBridge {
public:
    explicit SdlInputBridge(Input& input) : m_input(input) {}

    // Feeds one event into the input; events that are not input are ignored.
    void handle(const SDL_Event& event, const WindowGeometry& window);
    // Everything held is let go (the window lost focus, the app went to the background).
    void releaseAll();

    // A window position (points, origin top left) in drawable pixels with the origin at the
    // bottom left.
    static Vec2 toScreen(int x, int y, const WindowGeometry& window);
    // A finger position (0..1 of the window, origin top left) the same way.
    static Vec2 fingerToScreen(float x, float y, const WindowGeometry& window);
    static std::optional<Key> keyFor(SDL_Keycode key);

    size_t fingersDown() const { return m_fingers.size(); }

private:
    void handleMouseButton(const SDL_MouseButtonEvent& e, const WindowGeometry& window);
    void handleFinger(const SDL_TouchFingerEvent& e, const WindowGeometry& window);
    void handleKey(const SDL_KeyboardEvent& e);
    // A small id for a finger: the lowest one no finger holds now.
    int idFor(SDL_TouchID touch, SDL_FingerID finger, bool create);

    Input& m_input;
    FingerIds<std::pair<SDL_TouchID, SDL_FingerID>> m_fingers;
};

}  // namespace fp
