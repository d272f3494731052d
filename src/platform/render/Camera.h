#pragma once
// A camera: perspective (vertical field of view) or orthographic; aspect from the screen.
// Screen points are pixels with the origin at the bottom left; the z of a screen point is the
// distance from the camera along its forward axis. The view looks along the node's +z with
// +x to the right and +y up; the camera node's scale plays no part.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/render/Geometry.h"

namespace fp {

class Scene;

class Camera : public ComponentOf<Camera> {
public:
    enum class Projection { Perspective, Orthographic };
    enum class ClearFlags { SolidColor, DepthOnly, Nothing };

    Projection projection = Projection::Perspective;
    float fieldOfView = 60.0f;        // vertical, degrees
    float orthographicSize = 5.0f;    // half the view height, world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float depth = 0;                  // draw order: lower first
    uint32_t cullingMask = 0xFFFFFFFFu;  // bit n: draws layer n
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color backgroundColor{0.45f, 0.7f, 0.9f, 1.0f};
    // On screens narrower than this aspect (width / height) the view widens vertically so that
    // it still shows as much sideways as at this aspect. 0: the height of the view is fixed.
    float minAspect = 0;

    // The active camera on a node tagged "MainCamera".
    static Camera* main(Scene& scene);
    // Every active camera, lowest depth first.
    static std::vector<Camera*> allByDepth(Scene& scene);

    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u); }
    float aspect() const;
    Vec2 screenSize() const;
    // The vertical field of view in use (degrees), after widening for narrow screens.
    float effectiveFieldOfView() const;
    // Half the view height in use (orthographic), after widening for narrow screens.
    float effectiveOrthographicSize() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;  // OpenGL clip space (z in -1..1), left-handed view

    Ray screenPointToRay(const Vec3& screenPoint) const;
    Vec3 worldToScreenPoint(const Vec3& world) const;
    Vec3 screenToWorldPoint(const Vec3& screenPoint) const;
    Vec3 worldToViewportPoint(const Vec3& world) const;
    Vec3 viewportToWorldPoint(const Vec3& viewportPoint) const;
    Ray viewportPointToRay(const Vec3& viewportPoint) const;
    void lookAt(const Vec3& target);

private:
    // Half the view's width and height at distance 1 (perspective) or in world units.
    Vec2 halfExtent() const;
    Vec3 position() const;
    Quat rotation() const;
};

template <>
struct FieldTraits<Camera::Projection> {
    static void read(Camera::Projection& v, const Json& j, FieldContext&);
};
template <>
struct FieldTraits<Camera::ClearFlags> {
    static void read(Camera::ClearFlags& v, const Json& j, FieldContext&);
};

}  // namespace fp
