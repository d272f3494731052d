#pragma once
// The input state of one frame. Backends (the window, the test harness) queue events at any
// time; beginFrame() applies them. A press and its release never land in the same frame: the
// release waits for the next one, so every press is seen as down, then up.
// Screen positions are pixels with the origin at the bottom left, y up.
#include <array>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace fp {

enum class Key {
    Escape, AndroidBack, Return, Space, F11,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Left, Right, Up, Down,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Queries for the game. Button names: "Fire1" (left button or first touch), "Cancel"
    // (Escape, Android back). Axis names: "Mouse ScrollWheel" (notches x 0.1).
    bool getButtonDown(std::string_view name) const;
    bool getButton(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    float getAxis(std::string_view name) const;
    bool getKeyDown(Key key) const { return m_keyDown[idx(key)]; }
    bool getKey(Key key) const { return m_keyHeld[idx(key)]; }
    bool getKeyUp(Key key) const { return m_keyUp[idx(key)]; }
    Vec3 mousePosition() const { return {m_pointer.x, m_pointer.y, 0}; }
    // The mouse button itself is down (not a touch standing in for it).
    bool mouseButtonHeld() const { return m_mouseHeld; }
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    const Touch& touch(int index) const { return m_touches.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& touches() const { return m_touches; }

    // Events from a backend.
    void mouseDown(Vec2 position);
    void mouseMove(Vec2 position);
    void mouseUp(Vec2 position);
    void touchDown(int fingerId, Vec2 position);
    void touchMove(int fingerId, Vec2 position);
    void touchUp(int fingerId, Vec2 position);
    void touchCancel(int fingerId);
    void keyDown(Key key);
    void keyUp(Key key);
    void scroll(float notches);
    // Forget everything held (window lost focus).
    void releaseAll();

    void beginFrame();

private:
    enum class EventType { MouseDown, MouseMove, MouseUp, TouchDown, TouchMove, TouchUp, TouchCancel, KeyDown, KeyUp, Scroll };
    struct Event {
        EventType type;
        int id = 0;
        Vec2 position{0, 0};
        float amount = 0;
    };
    static size_t idx(Key k) { return static_cast<size_t>(k); }
    bool apply(const Event& e);  // false: the event must wait for the next frame
    Touch* findTouch(int fingerId);
    void primaryDown(Vec2 p);
    void primaryUp(Vec2 p);

    std::deque<Event> m_queue;
    Vec2 m_pointer{0, 0};
    bool m_mouseHeld = false;
    int m_primaryFinger = -1;  // the touch that drives "Fire1" and the pointer
    bool m_fireDown = false, m_fireHeld = false, m_fireUp = false;
    float m_scroll = 0;
    std::array<bool, static_cast<size_t>(Key::Count)> m_keyDown{}, m_keyHeld{}, m_keyUp{};
    std::vector<Touch> m_touches;
};

}  // namespace fp
