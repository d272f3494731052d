#pragma once
// A scroll view: the content rectangle moves inside the viewport when the pointer drags it, and
// stays within its limits (the content's edges never come inside the viewport's). The
// normalized position runs from 0 to 1 on each axis: vertically 1 shows the top of the content
// and 0 its bottom; sideways 0 shows the left end. Content that fits inside the viewport cannot
// scroll: it sits at the top (left) and reads as 1 (0).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Rect.h"

namespace fp {

class RectTransform;

class ScrollRect final : public ComponentOf<ScrollRect>, public DragHandler {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // nullptr: the scroll view's own rectangle
    bool horizontal = false;
    bool vertical = true;
    // False: the content moves only when told to (scroll buttons), never under a dragging finger.
    bool draggable = true;

    ScrollRect() = default;
    ScrollRect(const ScrollRect& other);

    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    float horizontalNormalizedPosition() const { return normalizedOn(0); }
    float verticalNormalizedPosition() const { return normalizedOn(1); }
    // Values outside 0..1 are taken as the nearer end; a value that is not a number changes nothing.
    void setNormalizedPosition(const Vec2& v);
    void setHorizontalNormalizedPosition(float v) { setNormalizedOn(0, v); }
    void setVerticalNormalizedPosition(float v) { setNormalizedOn(1, v); }

    // Puts the content back within its limits on the axes that scroll (each layout pass does).
    void clampContent();
    bool isDragging() const { return m_dragging; }

    void onBeginDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onEndDrag(PointerEventData& data) override;
    void onDisable() override { m_dragging = false; }

private:
    const RectTransform* viewRect() const;
    bool axisScrolls(int axis) const { return axis == 0 ? horizontal : vertical; }
    // The content's box and the viewport's rectangle, both in the viewport's space.
    bool bounds(Rect& contentBounds, Rect& viewBounds) const;
    float normalizedOn(int axis) const;
    void setNormalizedOn(int axis, float value);
    // Moves the content by `shift`, given in the viewport's space.
    void moveContent(Vec2 shift);
    bool pointerInViewport(const PointerEventData& data, Vec2& local) const;

    bool m_dragging = false;
    int m_dragPointer = 0;
    Vec2 m_pointerStart{0, 0};
    Vec2 m_contentStart{0, 0};
};

}  // namespace fp
