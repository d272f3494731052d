#pragma once
// The rectangle of a UI node, laid out inside its parent's rectangle:
//   anchorMin / anchorMax  where the rectangle's corners hang in the parent (0..1 of its size);
//   pivot                  the point of the rectangle (0..1 of its size) that sits on the node's
//                          origin: rotation and scale of the node turn and scale about it;
//   anchoredPosition       the pivot's offset from the point between the anchors;
//   sizeDelta              the size beyond the distance between the anchors.
// Layout sets the node's local x and y; its z, rotation and scale stay the node's own. The
// setters lay the node and everything below it out at once and mark it changed
// (Node::markLayoutChanged); the canvas's layout pass, twice a frame, lays out again only what
// was marked since the last pass (new parents, nodes shown or hidden, rectangles added,
// setters) and everything when the canvas's size changed: a frame in which nothing changed
// places nothing. A node moved by its own transform (local or world position, a new parent)
// keeps that place: the move goes into its anchored position, as if it had been made there
// (a move by hand needs no layout: the node already is where it goes).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Geometry.h"
#include "platform/ui/Rect.h"

namespace fp {

class Camera;
class Canvas;
class ComponentRegistry;
class ScrollRect;

class RectTransform final : public ComponentOf<RectTransform> {
public:
    RectTransform() = default;
    // A copy (a node instantiated anywhere) keeps the anchored position it had.
    RectTransform(const RectTransform& other);

    const Vec2& anchorMin() const { return m_anchorMin; }
    const Vec2& anchorMax() const { return m_anchorMax; }
    const Vec2& pivot() const { return m_pivot; }
    Vec2 anchoredPosition() const;
    const Vec2& sizeDelta() const { return m_sizeDelta; }
    void setAnchorMin(const Vec2& v);
    void setAnchorMax(const Vec2& v);
    void setAnchors(const Vec2& min, const Vec2& max);
    void setPivot(const Vec2& v);
    void setAnchoredPosition(const Vec2& v);
    void setSizeDelta(const Vec2& v);
    // Sets sizeDelta so that the rectangle gets this size in its current parent.
    void setSize(const Vec2& size);

    // The rectangle in the node's own space (origin at the pivot).
    Rect rect() const;
    // The same for a given parent rectangle (layout passes hand it down).
    Rect rectIn(const Rect& parentRect) const;
    // Where the pivot goes in the parent's space for a given parent rectangle.
    Vec2 localPositionIn(const Rect& parentRect) const { return anchorReferenceIn(parentRect) + anchoredPosition(); }
    // The point between the anchors that the anchored position counts from.
    Vec2 anchorReferenceIn(const Rect& parentRect) const;
    // The parent's rectangle in the parent's space; an empty rectangle at the parent's origin
    // when the parent has none.
    Rect parentRect() const;

    // Corners in world space: bottom left, top left, top right, bottom right.
    std::array<Vec3, 4> worldCorners() const;
    // The smallest screen rectangle (pixels) around the corners, as the canvas shows them.
    Rect screenRect() const;
    // Where a ray meets the rectangle's plane, in the node's own space; false when it runs
    // along the plane or meets it behind its origin.
    bool raycastPlane(const Ray& worldRay, Vec2& local) const;
    // The point of the node's plane under a screen point, in the node's own space, seen through
    // `camera` (nullptr: through the canvas the node is on). False when there is none.
    bool screenPointToLocal(Vec2 screenPoint, const Camera* camera, Vec2& local) const;

    // Lays this node out in its parent and everything below it in this node.
    void applyLayout();
    // Puts the node where it belongs in a parent rectangle.
    void placeIn(const Rect& parentRect);

    void awake() override;

    // How many times layout has put a rectangle in its place, over all rectangles (tests
    // watch that a frame without changes does no layout work).
    static uint64_t placements();

private:
    friend void registerUiComponents(ComponentRegistry& registry);
    // Content gives these; the canvas's rectangle on its own node follows the screen instead.
    Vec2 m_anchorMin{0.5f, 0.5f};
    Vec2 m_anchorMax{0.5f, 0.5f};
    Vec2 m_pivot{0.5f, 0.5f};
    Vec2 m_anchoredPosition{0, 0};
    Vec2 m_sizeDelta{100, 100};
    // Where layout last put the node, in which parent: a different local x, y since then is a
    // move by hand, a different parent a new place to count from.
    Vec2 m_placed{0, 0};
    const Node* m_placedParent = nullptr;
    bool m_hasPlaced = false;
    // Sets the change flag and lays the node out now.
    void changed();
};

// Whether a layout clears the change flags of the nodes it lays out: only the canvas's pass
// does, so that a setter's own layout still leaves the change for the pass (which clamps the
// scroll views around it).
enum class LayoutChanges { Keep, Clear };

// Lays out every rectangle below `node`, whose own rectangle is `rect`. Scroll views found on
// the way are added to `scrollViews` when it is given (the canvas clamps them afterwards).
void layoutRectChildren(Node& node, const Rect& rect, std::vector<ScrollRect*>* scrollViews = nullptr,
                        LayoutChanges changes = LayoutChanges::Keep);
// Lays out only the marked nodes below `node` (and everything below each), clearing the flags
// on the way; the scroll views on the paths to them are added to `scrollViews`.
void layoutChangedRectChildren(Node& node, const Rect& rect, std::vector<ScrollRect*>& scrollViews);

// The screen point (pixels) of the centre of a UI node's rectangle, after laying its canvas out
// for the current screen. For a node without a rectangle, its origin. (0, 0) when it is on no
// canvas.
Vec2 screenCenterOf(Node& node);

}  // namespace fp
