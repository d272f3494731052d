#pragma once
// A camera: perspective (vertical field of view) or orthographic; aspect from the screen.
// Screen points are pixels with the origin at the bottom left; the z of a screen point is the
// distance from the camera along its forward axis.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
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

    // The active camera on a node tagged "MainCamera".
    static Camera* main(Scene& scene);
    // Every active camera, lowest depth first.
    static std::vector<Camera*> allByDepth(Scene& scene);

    bool drawsLayer(int layer) const { return (cullingMask >> layer) & 1u; }
    float aspect() const;
    Vec2 screenSize() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;  // OpenGL clip space (z in -1..1), left-handed view

    Ray screenPointToRay(const Vec3& screenPoint) const;
    Vec3 worldToScreenPoint(const Vec3& world) const;
    Vec3 screenToWorldPoint(const Vec3& screenPoint) const;
    Vec3 worldToViewportPoint(const Vec3& world) const;
    Vec3 viewportToWorldPoint(const Vec3& viewportPoint) const;
    void lookAt(const Vec3& target);
};

}  // namespace fp
