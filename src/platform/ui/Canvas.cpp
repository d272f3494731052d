/*
 * Sizes UI canvases to the screen, holds them before their camera and converts points between
 * screen, canvas and world. reference() feeds size(), and the rest builds on size():
 * unitsPerPixel(), the scale set by placeBeforeCamera() and the rectangle that layout() hands to
 * the children. layout() acts on root canvases alone and remembers its last rectangle, so an
 * unchanged canvas is not laid out again. The static functions find root canvases by walking the
 * scene or a node's parents.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/EnumField.h"
#include "platform/ui/ComponentLookup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace fp {

namespace {
const Vec2 kFallbackReference{1280.0f, 720.0f};

// A divisor of nearly zero, such as a parent scaled flat, leaves `a` undivided, so that no
// infinite scale reaches the node.
float safeDivide(float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; }

// Each side is at least one pixel, because callers divide by it. A component outside a scene gets
// the size of a default Screen.
Vec2 screenSizeOf(const Component& c) {
    Screen screen;
    if (c.scene()) screen = c.engine().screen();
    return {static_cast<float>(std::max(screen.width, 1)), static_cast<float>(std::max(screen.height, 1))};
}
}  // namespace

// The layout state and the report flags keep their defaults, so the first layout of a copy is a
// full one.
Canvas::Canvas(const Canvas& other)
    : ComponentOf<Canvas>(other),
      camera(other.camera),
      planeDistance(other.planeDistance),
      referenceResolution(other.referenceResolution),
      screenMatchMode(other.screenMatchMode),
      sortingOrder(other.sortingOrder) {}

bool Canvas::isRootCanvas() const {
    if (!node()) return false;
    for (const Node* n = node()->parent(); n; n = n->parent())
        if (exactComponent<Canvas>(*n)) return false;
    return true;
}

Vec2 Canvas::reference() const {
    const Vec2 r = referenceResolution;
    auto isSize = [](float v) { return std::isfinite(v) && v > 0; };
    // Height matching needs only the height; expanding needs both.
    const bool usable = isSize(r.y) && (screenMatchMode == ScreenMatchMode::Height || isSize(r.x));
    if (usable) return r;
    // The flag is set only once there is a scene to log through; a canvas asked for its size
    // before that still reports later.
    if (!m_reportedBadReference && scene()) {
        m_reportedBadReference = true;
        engine().log().write("canvas " + node()->path() + ": reference resolution " + std::to_string(r.x) + " x " +
                             std::to_string(r.y) + " is not a size; using 1280 x 720");
    }
    return kFallbackReference;
}

Vec2 Canvas::size() const {
    const Vec2 screen = screenSizeOf(*this);
    const Vec2 ref = reference();
    if (screenMatchMode == ScreenMatchMode::Expand) {
        // The smaller ratio wins, so neither side of the reference is cut off: 1920x1200 with a
        // 1280x720 reference gives min(1.5, 1.67) = 1.5 pixels per unit, a canvas of 1280x800.
        const float pixelsPerUnit = std::min(screen.x / ref.x, screen.y / ref.y);
        return screen / pixelsPerUnit;
    }
    return {ref.y * screen.x / screen.y, ref.y};
}

float Canvas::unitsPerPixel() const { return size().y / screenSizeOf(*this).y; }

float Canvas::worldUnitsPerUnit() const {
    if (!camera) return 1.0f;
    // Both branches give the full height of the view at the canvas plane, the orthographic size
    // being half of it. With a 60 degree field of view at distance 100 that is 2 * 100 * tan(30) =
    // 115.5 world units, or 0.16 per unit on a canvas 720 high.
    float viewHeight = camera->projection == Camera::Projection::Orthographic
                           ? 2.0f * camera->effectiveOrthographicSize()
                           : 2.0f * planeDistance * std::tan(camera->effectiveFieldOfView() * 0.5f * kDegToRad);
    return viewHeight / size().y;
}

// Screen points count from a corner, canvas points from the centre: on a 1920x1080 screen with a
// canvas of 1280x720, (0, 0) becomes (-640, -360) and (1920, 1080) becomes (640, 360).
Vec2 Canvas::screenToCanvasLocal(Vec2 screenPoint) const { return screenPoint * unitsPerPixel() - size() * 0.5f; }

Ray Canvas::screenPointToRay(Vec2 screenPoint) const {
    if (camera) return camera->screenPointToRay(Vec3(screenPoint, 0));
    // No camera: straight through the canvas plane, from in front of it.
    Ray ray;
    if (!node()) return ray;
    Vec2 local = screenToCanvasLocal(screenPoint);
    // The start is at least one unit off the plane, so a planeDistance of zero or less still gives
    // a ray that begins in front of it.
    ray.origin = node()->transformPoint({local.x, local.y, -std::max(planeDistance, 1.0f)});
    Vec3 forward = node()->transformDirection({0, 0, 1});
    ray.direction = glm::length(forward) > 0 ? glm::normalize(forward) : Vec3(0, 0, 1);
    return ray;
}

Vec2 Canvas::worldToScreenPoint(const Vec3& world) const {
    if (camera) return Vec2(camera->worldToScreenPoint(world));
    if (!node()) return {0, 0};
    Vec2 local = Vec2(node()->inverseTransformPoint(world));
    return (local + size() * 0.5f) / unitsPerPixel();
}

void Canvas::placeBeforeCamera() {
    Node& self = *node();
    Node* cameraNode = camera->node();
    if (!cameraNode) return;
    float s = worldUnitsPerUnit();
    Vec3 parentScale = self.parent() ? self.parent()->lossyScale() : Vec3(1);
    // The local scale is multiplied by the parents' scale, so that is divided out first: for s = 1
    // under a parent scaled by 2, the local scale is 0.5.
    self.setLocalScale({safeDivide(s, parentScale.x), safeDivide(s, parentScale.y), safeDivide(s, parentScale.z)});
    if (cameraNode->isChildOf(&self)) {
        // The camera moves with the canvas: it goes behind the canvas instead.
        cameraNode->setRotation(self.rotation());
        cameraNode->setPosition(self.position() - self.forward() * planeDistance);
    } else {
        self.setRotation(cameraNode->rotation());
        self.setPosition(cameraNode->position() + cameraNode->forward() * planeDistance);
    }
}

void Canvas::layout() {
    if (!node() || !isRootCanvas()) return;
    if (camera) {
        placeBeforeCamera();
    } else if (!m_reportedNoCamera && scene()) {
        m_reportedNoCamera = true;
        engine().log().write("canvas " + node()->path() + " has no camera: it maps the screen straight onto itself");
    }
    std::vector<ScrollRect*> scrollViews;
    Node& self = *node();
    const Rect now = rect();
    if (!m_laidOut || !(now == m_laidOutRect) || self.layoutChanged()) {
        layoutRectChildren(self, now, &scrollViews, LayoutChanges::Clear);
        m_laidOut = true;
        m_laidOutRect = now;
    } else if (self.layoutChangedBelow()) {
        layoutChangedRectChildren(self, now, scrollViews);
    }
    // Cleared after either kind of pass; marks left standing would make the next call lay out the
    // same rectangles again.
    self.clearLayoutChanges();
    // Clamping waits until the rectangles have been laid out, since it has to work with their new
    // sizes.
    for (ScrollRect* scroll : scrollViews) scroll->clampContent();
}

Canvas* Canvas::rootOf(const Node& node) {
    Canvas* found = nullptr;
    // The walk goes on past the first canvas found, so with nested canvases the outermost one is
    // returned.
    for (const Node* n = &node; n; n = n->parent())
        if (Canvas* c = exactComponent<Canvas>(*n)) found = c;
    return found;
}

std::vector<Canvas*> Canvas::rootCanvases(Scene& scene, bool includeInactive) {
    std::vector<Canvas*> out;
    for (size_t i = 0; i < scene.rootCount(); ++i)
        scene.root(i)->visit([&](Node& n) {
            // Returning false skips everything below. That is why activeSelf() is enough here: a
            // node under an inactive parent is never reached.
            if (n.isDestroyed() || (!includeInactive && !n.activeSelf())) return false;
            Canvas* canvas = exactComponent<Canvas>(n);
            if (!canvas) return true;
            out.push_back(canvas);
            return false;  // canvases below it are not roots
        });
    return out;
}

const std::vector<Canvas*>& Canvas::shownRootCanvases(Scene& scene) {
    // Structure counts are unique to each scene, so a new scene at an old one's address is not
    // taken for it.
    struct Kept {
        const Scene* scene = nullptr;
        uint64_t structure = 0;
        std::vector<Canvas*> canvases;
    };
    // Each thread keeps one list, for the scene it asked about last. The returned reference shows
    // different contents after a later call that rebuilds the list.
    thread_local Kept kept;
    if (kept.scene != &scene || kept.structure != scene.structureChanges()) {
        kept.canvases = rootCanvases(scene, false);
        kept.scene = &scene;
        kept.structure = scene.structureChanges();
    }
    return kept.canvases;
}

void Canvas::layoutScene(Scene& scene) {
    for (Canvas* canvas : rootCanvases(scene, true)) canvas->layout();
}

void FieldTraits<Canvas::ScreenMatchMode>::read(Canvas::ScreenMatchMode& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, Canvas::ScreenMatchMode> names[] = {
        {"height", Canvas::ScreenMatchMode::Height}, {"expand", Canvas::ScreenMatchMode::Expand}};
    readNamedEnum(v, j, names);
}

}  // namespace fp
