/*
 * Converts between where the content lies and a 0..1 position on each axis, by measuring both
 * rectangles in the viewport's space. Setters, clamping and dragging all end in moveContent, which
 * turns a shift in that space into a change of anchoredPosition. A drag stores the pointer's and
 * the content's starting places in onBeginDrag, and each onDrag works from those two, so moves do
 * not add up rounding errors from one event to the next.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Node.h"
#include "platform/ui/ComponentLookup.h"
#include "platform/ui/RectTransform.h"

namespace fp {

namespace {
// In viewport units. An overhang or a shift no larger than this counts as none, which also keeps
// normalizedOn from dividing by almost zero.
constexpr float kAligned = 0.001f;

bool isFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

// The drag state is left out on purpose of the list: a copy starts with no drag under way, even
// when its source is being dragged.
ScrollRect::ScrollRect(const ScrollRect& other)
    : ComponentOf<ScrollRect>(other),
      DragHandler(other),
      content(other.content),
      viewport(other.viewport),
      horizontal(other.horizontal),
      vertical(other.vertical),
      draggable(other.draggable) {}

const RectTransform* ScrollRect::viewRect() const {
    if (viewport) return viewport;
    return node() ? exactComponent<RectTransform>(*node()) : nullptr;
}

// Takes the box around all transformed corners, so turned content is measured by its enclosing
// box. On false the outputs may be unset or not finite and must not be used.
bool ScrollRect::bounds(Rect& contentBounds, Rect& viewBounds) const {
    const RectTransform* view = viewRect();
    if (!content || !content->node() || !view || !view->node()) return false;
    viewBounds = view->rect();
    Mat4 toView = view->node()->worldToLocal();
    Vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const Vec3& corner : content->worldCorners()) {
        Vec2 p = Vec2(toView * Vec4(corner, 1.0f));
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    contentBounds = Rect::fromMinMax(low, high);
    return isFinite(low) && isFinite(high) && isFinite(viewBounds.min()) && isFinite(viewBounds.max());
}

float ScrollRect::normalizedOn(int axis) const {
    const float start = axis == 1 ? 1.0f : 0.0f;
    Rect contentBounds, viewBounds;
    if (!bounds(contentBounds, viewBounds)) return start;
    float hidden = contentBounds.size()[axis] - viewBounds.size()[axis];
    if (hidden <= kAligned) return start;
    // With a viewport from 0 to 100 and content from -100 to 300, hidden is 300 and the result is
    // (0 + 100) / 300, about 0.33.
    return std::clamp((viewBounds.min()[axis] - contentBounds.min()[axis]) / hidden, 0.0f, 1.0f);
}

void ScrollRect::setNormalizedPosition(const Vec2& v) {
    setNormalizedOn(0, v.x);
    setNormalizedOn(1, v.y);
}

void ScrollRect::setNormalizedOn(int axis, float value) {
    if (std::isnan(value)) return;
    Rect contentBounds, viewBounds;
    if (!bounds(contentBounds, viewBounds)) return;
    float hidden = contentBounds.size()[axis] - viewBounds.size()[axis];
    Vec2 shift(0);
    if (hidden <= kAligned) {
        // Too short to scroll: the top (or left) ends meet.
        shift[axis] = axis == 1 ? viewBounds.max().y - contentBounds.max().y : viewBounds.min().x - contentBounds.min().x;
    } else {
        // The inverse of normalizedOn: with hidden 300, viewport minimum 0 and value 0.25, the
        // content's minimum goes to -75, which reads back as 0.25.
        float targetMin = viewBounds.min()[axis] - std::clamp(value, 0.0f, 1.0f) * hidden;
        shift[axis] = targetMin - contentBounds.min()[axis];
    }
    if (std::fabs(shift[axis]) > kAligned) moveContent(shift);
}

void ScrollRect::moveContent(Vec2 shift) {
    const RectTransform* view = viewRect();
    if (!content || !content->node() || !view || !view->node()) return;
    // The shift is in the viewport's space; anchoredPosition is in the content parent's.
    Vec3 from = view->node()->transformPoint({0, 0, 0});
    // Converting two points and subtracting them cancels the translation, leaving just rotation
    // and scale to act on the shift.
    Vec3 to = view->node()->transformPoint({shift.x, shift.y, 0});
    const Node* parent = content->node()->parent();
    Vec2 parentShift = parent ? Vec2(parent->inverseTransformPoint(to) - parent->inverseTransformPoint(from))
                              : Vec2(to - from);
    if (!isFinite(parentShift)) return;
    content->setAnchoredPosition(content->anchoredPosition() + parentShift);
}

void ScrollRect::clampContent() {
    // Reading limits the value to 0..1 and writing it back moves content that lay outside. Content
    // starting at 20 in a viewport starting at 0 reads as 0 and is shifted by -20.
    for (int axis = 0; axis < 2; ++axis)
        if (axisScrolls(axis)) setNormalizedOn(axis, normalizedOn(axis));
}

bool ScrollRect::pointerInViewport(const PointerEventData& data, Vec2& local) const {
    const RectTransform* view = viewRect();
    return view && view->screenPointToLocal(data.position, data.pressEventCamera, local);
}

void ScrollRect::onBeginDrag(PointerEventData& data) {
    // While one pointer drags, a second one cannot take over.
    if (m_dragging || !draggable || !isActiveAndEnabled() || !content) return;
    Vec2 local;
    if (!pointerInViewport(data, local)) return;
    m_dragging = true;
    m_dragPointer = data.pointerId;
    m_pointerStart = local;
    m_contentStart = content->anchoredPosition();
}

void ScrollRect::onDrag(PointerEventData& data) {
    if (!m_dragging || data.pointerId != m_dragPointer || !isActiveAndEnabled() || !content) return;
    Vec2 local;
    if (!pointerInViewport(data, local)) return;
    Vec2 moved = local - m_pointerStart;
    if (!horizontal) moved.x = 0;
    if (!vertical) moved.y = 0;
    // Back to where the drag started, then by the whole movement, so that clamping at an end
    // does not lose the pointer's place.
    content->setAnchoredPosition(m_contentStart);
    moveContent(moved);
    clampContent();
}

void ScrollRect::onEndDrag(PointerEventData& data) {
    if (data.pointerId == m_dragPointer) m_dragging = false;
}

}  // namespace fp
