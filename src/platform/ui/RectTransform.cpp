/*
 * Computes where a UI node sits in its parent's rectangle, writes that to its local position and
 * carries the result down the tree. Setters store a value, mark the node and lay out its subtree
 * at once; the two recursive walks hand each child its parent's rectangle. A placement records the
 * position and parent it used, and the next placement or read of the anchored position compares
 * them with the node's to take in moves made outside layout. On a root canvas's node the canvas's
 * rectangle replaces the one from the anchors.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ComponentLookup.h"
#include "platform/ui/ScrollRect.h"

namespace fp {

namespace {
constexpr float kParallel = 1e-8f;
uint64_t g_placements = 0;

const Canvas* rootCanvasOnNode(const Node& node) {
    const Canvas* canvas = exactComponent<Canvas>(node);
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

// The rectangle a node gives its children, if it has one.
bool ownRect(const Node& node, Rect& out) {
    if (const Canvas* canvas = rootCanvasOnNode(node)) {
        out = canvas->rect();
        return true;
    }
    if (const RectTransform* rt = exactComponent<RectTransform>(node)) {
        out = rt->rect();
        return true;
    }
    return false;
}
}  // namespace

// Reads anchoredPosition() instead of the field, so that a move of the source not yet taken in is
// copied too. The placement record keeps its defaults: the copy's first layout must not mistake
// its position for a move.
RectTransform::RectTransform(const RectTransform& other)
    : ComponentOf<RectTransform>(other),
      m_anchorMin(other.m_anchorMin),
      m_anchorMax(other.m_anchorMax),
      m_pivot(other.m_pivot),
      m_anchoredPosition(other.anchoredPosition()),
      m_sizeDelta(other.m_sizeDelta) {}

uint64_t RectTransform::placements() { return g_placements; }

void RectTransform::awake() { changed(); }

void RectTransform::changed() {
    if (node()) node()->markLayoutChanged();
    applyLayout();
}

void RectTransform::setAnchorMin(const Vec2& v) {
    m_anchorMin = v;
    changed();
}

void RectTransform::setAnchorMax(const Vec2& v) {
    m_anchorMax = v;
    changed();
}

void RectTransform::setAnchors(const Vec2& min, const Vec2& max) {
    m_anchorMin = min;
    m_anchorMax = max;
    changed();
}

void RectTransform::setPivot(const Vec2& v) {
    m_pivot = v;
    changed();
}

void RectTransform::setAnchoredPosition(const Vec2& v) {
    m_anchoredPosition = v;
    m_hasPlaced = false;  // the new value wins over any move by hand
    changed();
}

Vec2 RectTransform::anchoredPosition() const {
    if (!node() || !m_hasPlaced) return m_anchoredPosition;
    const Vec2 local(node()->localPosition());
    // Under the same parent only the difference from the last placement counts, because the
    // anchors may have shifted since: an offset of 10 placed at 60 still reads 10 when the
    // reference has gone to 80, where 60 - 80 would give -20.
    if (node()->parent() != m_placedParent) return local - anchorReferenceIn(parentRect());
    return m_anchoredPosition + (local - m_placed);
}

void RectTransform::placeIn(const Rect& parentRect) {
    if (!node()) return;
    // Moves are taken in before the position is overwritten below, or layout would undo them.
    // Under a new parent the offset becomes local minus reference, so the node lands where it
    // already is.
    if (m_hasPlaced) {
        const Vec2 local(node()->localPosition());
        m_anchoredPosition = node()->parent() != m_placedParent ? local - anchorReferenceIn(parentRect)
                                                                : m_anchoredPosition + (local - m_placed);
    }
    ++g_placements;
    Vec2 p = anchorReferenceIn(parentRect) + m_anchoredPosition;
    node()->setLocalPosition({p.x, p.y, node()->localPosition().z});
    m_placed = p;
    m_placedParent = node()->parent();
    m_hasPlaced = true;
}

void RectTransform::setSizeDelta(const Vec2& v) {
    m_sizeDelta = v;
    changed();
}

void RectTransform::setSize(const Vec2& size) {
    Rect parent = parentRect();
    // Anchors 0 and 1 in a parent 300 wide already span 300, so a size of 200 stores -100. That
    // difference stays when the parent resizes later.
    setSizeDelta(size - (m_anchorMax - m_anchorMin) * parent.size());
}

Rect RectTransform::parentRect() const {
    Rect out;
    if (node() && node()->parent() && ownRect(*node()->parent(), out)) return out;
    return Rect{};
}

Rect RectTransform::rect() const {
    if (node())
        if (const Canvas* canvas = rootCanvasOnNode(*node())) return canvas->rect();
    return rectIn(parentRect());
}

Rect RectTransform::rectIn(const Rect& parent) const {
    // Anchors 0.25 and 0.75 in a parent 200 wide with a sizeDelta of 20 give a width of 120; pivot
    // 0.5 then puts the left edge at -60.
    Vec2 size = (m_anchorMax - m_anchorMin) * parent.size() + m_sizeDelta;
    return Rect{-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::anchorReferenceIn(const Rect& parent) const {
    Vec2 lowAnchor = parent.min() + m_anchorMin * parent.size();
    Vec2 highAnchor = parent.min() + m_anchorMax * parent.size();
    // With the anchors at -100 and 100, pivot 0.25 gives -50. When the anchors coincide the pivot
    // makes no difference.
    return lowAnchor + (highAnchor - lowAnchor) * m_pivot;
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    Rect r = rect();
    std::array<Vec3, 4> corners = {Vec3(r.x, r.y, 0), Vec3(r.x, r.yMax(), 0), Vec3(r.xMax(), r.yMax(), 0),
                                   Vec3(r.xMax(), r.y, 0)};
    if (!node()) return corners;
    Mat4 toWorld = node()->localToWorld();
    for (Vec3& c : corners) c = Vec3(toWorld * Vec4(c, 1.0f));
    return corners;
}

Rect RectTransform::screenRect() const {
    const Canvas* canvas = node() ? Canvas::rootOf(*node()) : nullptr;
    if (!canvas) return Rect{};
    Vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const Vec3& corner : worldCorners()) {
        Vec2 p = canvas->worldToScreenPoint(corner);
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    return Rect::fromMinMax(low, high);
}

bool RectTransform::raycastPlane(const Ray& worldRay, Vec2& local) const {
    if (!node()) return false;
    Mat4 toLocal = node()->worldToLocal();
    Vec3 origin = Vec3(toLocal * Vec4(worldRay.origin, 1.0f));
    Vec3 direction = Vec3(toLocal * Vec4(worldRay.direction, 0.0f));
    if (std::fabs(direction.z) < kParallel) return false;
    // Solves origin.z + t * direction.z = 0, as the rectangle lies at local z = 0. The negated
    // comparison below rejects NaN as well.
    float t = -origin.z / direction.z;
    if (!(t >= 0.0f) || !std::isfinite(t)) return false;
    local = Vec2(origin + direction * t);
    // `local` is already written even when this returns false, so callers must check the result.
    return std::isfinite(local.x) && std::isfinite(local.y);
}

bool RectTransform::screenPointToLocal(Vec2 screenPoint, const Camera* camera, Vec2& local) const {
    if (!node()) return false;
    if (camera) return raycastPlane(camera->screenPointToRay(Vec3(screenPoint, 0)), local);
    if (const Canvas* canvas = Canvas::rootOf(*node())) return raycastPlane(canvas->screenPointToRay(screenPoint), local);
    return false;
}

void RectTransform::applyLayout() {
    if (!node()) return;
    if (const Canvas* canvas = rootCanvasOnNode(*node())) {
        layoutRectChildren(*node(), canvas->rect());
        return;
    }
    Rect parent = parentRect();
    placeIn(parent);
    layoutRectChildren(*node(), rectIn(parent));
}

void layoutRectChildren(Node& node, const Rect& rect, std::vector<ScrollRect*>* scrollViews, LayoutChanges changes) {
    for (size_t i = 0; i < node.childCount(); ++i) {
        Node& child = *node.child(i);
        Rect childRect;  // a child without a rectangle passes an empty one at its origin down
        if (RectTransform* rt = exactComponent<RectTransform>(child)) {
            rt->placeIn(rect);
            childRect = rt->rectIn(rect);
        }
        if (changes == LayoutChanges::Clear) child.clearLayoutChanges();
        // Added before the descent, so an outer scroll view comes ahead of those inside it.
        if (scrollViews)
            if (ScrollRect* scroll = exactComponent<ScrollRect>(child)) scrollViews->push_back(scroll);
        layoutRectChildren(child, childRect, scrollViews, changes);
    }
}

void layoutChangedRectChildren(Node& node, const Rect& rect, std::vector<ScrollRect*>& scrollViews) {
    for (size_t i = 0; i < node.childCount(); ++i) {
        Node& child = *node.child(i);
        const bool changed = child.layoutChanged();
        // Skips the whole subtree, so a mark must also show as layoutChangedBelow on every
        // ancestor up to `node`.
        if (!changed && !child.layoutChangedBelow()) continue;
        child.clearLayoutChanges();
        if (ScrollRect* scroll = exactComponent<ScrollRect>(child)) scrollViews.push_back(scroll);
        RectTransform* rt = exactComponent<RectTransform>(child);
        if (rt && changed) rt->placeIn(rect);
        const Rect childRect = rt ? rt->rectIn(rect) : Rect{};
        // A marked node may have a new size, which affects everything below it; an unmarked one
        // keeps its place and only leads to marked ones.
        if (changed)
            layoutRectChildren(child, childRect, &scrollViews, LayoutChanges::Clear);
        else
            layoutChangedRectChildren(child, childRect, scrollViews);
    }
}

Vec2 screenCenterOf(Node& node) {
    Canvas* canvas = Canvas::rootOf(node);
    if (!canvas) return {0, 0};
    canvas->layout();
    Vec3 world = node.position();
    // The origin is at the pivot: with pivot (0, 0) and size 100 x 40 the centre is at (50, 20).
    if (const RectTransform* rt = exactComponent<RectTransform>(node)) {
        Vec2 center = rt->rect().center();
        world = node.transformPoint({center.x, center.y, 0});
    }
    return canvas->worldToScreenPoint(world);
}

}  // namespace fp
