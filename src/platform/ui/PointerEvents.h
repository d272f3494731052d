#pragma once
// Pointer events of the UI. Every finger is a pointer of its own (its finger id); the mouse is
// pointer -1. Components take events by implementing the handler interfaces below; the event
// system finds the handler on the front-most element under the pointer that accepts rays, or on
// its nearest ancestor that has one.
//
//   press    -> onPointerDown on the nearest PointerDownHandler
//   move     -> once the pointer is `dragThreshold` pixels from where it went down:
//               onBeginDrag, then onDrag on every move, on the nearest DragHandler of the
//               pressed element (so a list's drag reaches the scroll view that holds the button)
//   release  -> onPointerUp where the press went, onPointerClick when the release is over the
//               element that took the press and no drag elsewhere took it over, onEndDrag
#include "platform/core/Math.h"

namespace fp {

class Camera;
class Canvas;
class Collider;
class Graphic;
class Node;

// One UI element under a screen point: a picture or text on a canvas, or a 3D node of the UI
// layer with a collider.
struct UiHit {
    Node* node = nullptr;
    Graphic* graphic = nullptr;    // set for pictures and texts
    Collider* collider = nullptr;  // set for 3D nodes
    Canvas* canvas = nullptr;      // the canvas the element is on, if any
    Camera* camera = nullptr;      // the camera that sees it (nullptr: a canvas without one)
    Vec3 worldPosition{0, 0, 0};
    float distance = 0;            // along the ray from the camera
    explicit operator bool() const { return node != nullptr; }
};

struct PointerEventData {
    static constexpr int kMouse = -1;

    int pointerId = kMouse;
    Vec2 position{0, 0};       // screen pixels, origin bottom left
    Vec2 delta{0, 0};          // since the last frame
    Vec2 pressPosition{0, 0};  // where the pointer went down
    Node* pointerPress = nullptr;     // the element that took the press (its handler's node)
    Node* rawPointerPress = nullptr;  // what was hit at the press
    Node* pointerDrag = nullptr;      // the element that takes the drag
    UiHit pointerCurrentRaycast;      // the front-most element under the pointer at the press,
                                      // then at the release (moves do not look again)
    UiHit pointerPressRaycast;        // ... at the press
    Camera* pressEventCamera = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;  // a drag handler may clear it in onInitializePotentialDrag
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& data) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& data) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& data) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    // At the press, before any drag: the handler that would take a drag.
    virtual void onInitializePotentialDrag(PointerEventData&) {}
    virtual void onBeginDrag(PointerEventData&) {}
    virtual void onDrag(PointerEventData& data) = 0;
    virtual void onEndDrag(PointerEventData&) {}
};

}  // namespace fp
