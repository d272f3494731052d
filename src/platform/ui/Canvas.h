#pragma once
// The root of a UI: a canvas drawn by its UI camera ("screen space - camera"). Its size in
// canvas units follows the screen by its screen match mode:
// - height (the default): the height is fixed at the reference height: a 1280x720 reference
//   gives 720 units from bottom to top on every screen and 720 x aspect from side to side;
// - expand: the whole reference always fits and the canvas grows in the other direction: one
//   unit is min(screen width / reference width, screen height / reference height) pixels, so
//   a 1024x768 screen gives 1280x960 units, 2560x1080 gives 1706.7x720, 720x1280 gives
//   1280x2275.6.
// Each layout pass puts the canvas plane `planeDistance` in front
// of the camera, turned like it, and scales it so that it fills the camera's view; with an
// orthographic camera of size 360 one canvas unit is one world unit.
//
// Without a camera the canvas stays where it is and maps the screen straight onto its plane.
//
// A canvas inside another canvas is not a root: it is laid out like any other rectangle.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/render/Geometry.h"
#include "platform/ui/Rect.h"

namespace fp {

class Camera;
class Scene;

class Canvas final : public ComponentOf<Canvas> {
public:
    enum class ScreenMatchMode { Height, Expand };

    Camera* camera = nullptr;  // the UI camera that draws this canvas
    float planeDistance = 100.0f;
    Vec2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Height;
    int sortingOrder = 0;  // among canvases of the same camera depth, higher is in front

    Canvas() = default;
    Canvas(const Canvas& other);

    bool isRootCanvas() const;
    // Canvas units.
    Vec2 size() const;
    // The canvas's rectangle in its node's space, centred on the node.
    Rect rect() const { return Rect{-size().x * 0.5f, -size().y * 0.5f, size().x, size().y}; }
    // Canvas units per screen pixel.
    float unitsPerPixel() const;
    // World units per canvas unit for the camera's view.
    float worldUnitsPerUnit() const;

    Ray screenPointToRay(Vec2 screenPoint) const;
    Vec2 worldToScreenPoint(const Vec3& world) const;

    // Places the canvas before its camera and lays out the rectangles on it: all of them the
    // first time and whenever the canvas's size changed, otherwise only those marked changed
    // since (RectTransform.h).
    void layout();

    void awake() override { layout(); }

    // The root canvas `node` is on (the node itself included), or nullptr.
    static Canvas* rootOf(const Node& node);
    // The root canvases of the scene in hierarchy order (only those shown, unless asked).
    static std::vector<Canvas*> rootCanvases(Scene& scene, bool includeInactive);
    // rootCanvases(scene, false), found again only after the scene's structure changed (a
    // pointer frame asks for it without walking the whole scene).
    static const std::vector<Canvas*>& shownRootCanvases(Scene& scene);
    // Lays out every root canvas of the scene, shown or hidden.
    static void layoutScene(Scene& scene);

private:
    // The reference size, with a size that is not one replaced by 1280x720 (and reported once).
    Vec2 reference() const;
    void placeBeforeCamera();
    Vec2 screenToCanvasLocal(Vec2 screenPoint) const;

    // The rectangle of the last layout pass: another one lays everything out again.
    Rect m_laidOutRect;
    bool m_laidOut = false;
    mutable bool m_reportedNoCamera = false;
    mutable bool m_reportedBadReference = false;
};

template <>
struct FieldTraits<Canvas::ScreenMatchMode> {
    static void read(Canvas::ScreenMatchMode& v, const Json& j, FieldContext&);
};

}  // namespace fp
