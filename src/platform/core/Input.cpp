/*
 * Turns queued backend events into the state the game polls during one frame. The event methods
 * only append to m_queue; beginFrame() clears the previous frame's edges and feeds the queue to
 * apply() in order. When apply() returns false, that event and those behind it stay queued, so
 * nothing overtakes a waiting release. Mouse and touch share one pointer and one "Fire1", and
 * whichever presses first owns the button until it lets go.
 */
#include "platform/core/Input.h"

#include <algorithm>

namespace fp {

bool Input::getButtonDown(std::string_view name) const {
    if (name == "Fire1") return m_fireDown;
    if (name == "Cancel") return getKeyDown(Key::Escape) || getKeyDown(Key::AndroidBack);
    return false;
}

bool Input::getButton(std::string_view name) const {
    if (name == "Fire1") return m_fireHeld;
    if (name == "Cancel") return getKey(Key::Escape) || getKey(Key::AndroidBack);
    return false;
}

bool Input::getButtonUp(std::string_view name) const {
    if (name == "Fire1") return m_fireUp;
    if (name == "Cancel") return getKeyUp(Key::Escape) || getKeyUp(Key::AndroidBack);
    return false;
}

float Input::getAxis(std::string_view name) const { return name == "Mouse ScrollWheel" ? m_scroll : 0.0f; }

void Input::mouseDown(Vec2 p) { m_queue.push_back({EventType::MouseDown, 0, p}); }
void Input::mouseMove(Vec2 p) { m_queue.push_back({EventType::MouseMove, 0, p}); }
void Input::mouseUp(Vec2 p) { m_queue.push_back({EventType::MouseUp, 0, p}); }
void Input::touchDown(int id, Vec2 p) { m_queue.push_back({EventType::TouchDown, id, p}); }
void Input::touchMove(int id, Vec2 p) { m_queue.push_back({EventType::TouchMove, id, p}); }
void Input::touchUp(int id, Vec2 p) { m_queue.push_back({EventType::TouchUp, id, p}); }
void Input::touchCancel(int id) { m_queue.push_back({EventType::TouchCancel, id, {}}); }
void Input::keyDown(Key k) { m_queue.push_back({EventType::KeyDown, static_cast<int>(k), {}}); }
void Input::keyUp(Key k) { m_queue.push_back({EventType::KeyUp, static_cast<int>(k), {}}); }
void Input::scroll(float notches) { m_queue.push_back({EventType::Scroll, 0, {}, notches}); }

// Queues ordinary releases instead of clearing the flags, so the game still sees the up edges
// after the next beginFrame(). Touches end as Cancelled, at their last position.
void Input::releaseAll() {
    if (m_mouseHeld) mouseUp(m_pointer);
    for (auto& t : m_touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled) touchCancel(t.fingerId);
    for (size_t k = 0; k < m_keyHeld.size(); ++k)
        if (m_keyHeld[k]) keyUp(static_cast<Key>(k));
}

Touch* Input::findTouch(int fingerId) {
    for (auto& t : m_touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void Input::primaryDown(Vec2 p) {
    m_pointer = p;
    m_fireDown = true;
    m_fireHeld = true;
}

void Input::primaryUp(Vec2 p) {
    m_pointer = p;
    m_fireUp = true;
    m_fireHeld = false;
}

bool Input::apply(const Event& e) {
    switch (e.type) {
        case EventType::MouseDown:
            if (m_fireUp) return false;  // the previous press ended in this frame
            // A mouse press while a finger owns the pointer is dropped. m_mouseHeld stays false,
            // so the matching release is dropped as well.
            if (m_mouseHeld || m_primaryFinger >= 0) return true;
            m_mouseHeld = true;
            primaryDown(e.position);
            return true;
        case EventType::MouseMove:
            // While a finger owns the pointer, mouse moves must not pull it away.
            if (m_primaryFinger < 0) m_pointer = e.position;
            return true;
        case EventType::MouseUp:
            if (!m_mouseHeld) return true;
            // With a down and an up queued together, frame 1 applies the down and stops here;
            // frame 2 has cleared m_fireDown and applies the up.
            if (m_fireDown) return false;  // seen as held for one frame first
            m_mouseHeld = false;
            primaryUp(e.position);
            return true;
        case EventType::TouchDown: {
            Touch* t = findTouch(e.id);
            // An ended touch stays listed until the next beginFrame(), so a new press with the
            // same id waits until it is gone. A second down for a finger still on the screen is
            // dropped.
            if (t) return t->phase == TouchPhase::Ended || t->phase == TouchPhase::Cancelled ? false : true;
            m_touches.push_back({e.id, e.position, {0, 0}, TouchPhase::Began});
            if (m_primaryFinger < 0 && !m_mouseHeld) {
                if (m_fireUp) {  // the previous primary touch ended in this frame
                    // The event is applied again next frame, so the touch just added has to go:
                    // left in the list, it would make the retry look like a duplicate and the
                    // press would be lost.
                    m_touches.pop_back();
                    return false;
                }
                // Finger ids must not be negative, since -1 here means that no finger owns the
                // pointer.
                m_primaryFinger = e.id;
                primaryDown(e.position);
            }
            return true;
        }
        case EventType::TouchMove: {
            Touch* t = findTouch(e.id);
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Cancelled) return true;
            // Moves within a frame add up: x going from 10 to 13 to 18 gives a delta of 3 + 5 = 8.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // A touch that began in this frame stays Began even if it has moved, so the game does
            // not miss its start.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            if (e.id == m_primaryFinger) m_pointer = e.position;
            return true;
        }
        case EventType::TouchUp:
        case EventType::TouchCancel: {
            Touch* t = findTouch(e.id);
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Cancelled) return true;
            if (t->phase == TouchPhase::Began) return false;  // let it be seen as begun first
            Vec2 p = e.type == EventType::TouchUp ? e.position : t->position;
            t->position = p;
            t->phase = e.type == EventType::TouchUp ? TouchPhase::Ended : TouchPhase::Cancelled;
            if (e.id == m_primaryFinger) {
                // Other fingers still down do not take over; the next new touch or mouse press
                // does.
                m_primaryFinger = -1;
                primaryUp(p);
            }
            return true;
        }
        case EventType::KeyDown: {
            size_t k = static_cast<size_t>(e.id);
            if (m_keyUp[k]) return false;
            // Repeated downs of a held key do not raise the edge again.
            if (!m_keyHeld[k]) m_keyDown[k] = true;
            m_keyHeld[k] = true;
            return true;
        }
        case EventType::KeyUp: {
            size_t k = static_cast<size_t>(e.id);
            if (!m_keyHeld[k]) return true;
            if (m_keyDown[k]) return false;
            m_keyHeld[k] = false;
            m_keyUp[k] = true;
            return true;
        }
        case EventType::Scroll:
            // Scroll events of one frame are summed: three single notches read as about 0.3.
            m_scroll += e.amount * 0.1f;
            return true;
    }
    return true;
}

void Input::beginFrame() {
    m_fireDown = m_fireUp = false;
    m_scroll = 0;
    m_keyDown.fill(false);
    m_keyUp.fill(false);
    // Touches that ended were visible for one whole frame and can go now. This must come before
    // the queue is applied, or a reused finger id would keep waiting.
    m_touches.erase(std::remove_if(m_touches.begin(), m_touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
                                   }),
                    m_touches.end());
    for (auto& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    while (!m_queue.empty()) {
        if (!apply(m_queue.front())) break;
        m_queue.pop_front();
    }
}

}  // namespace fp
