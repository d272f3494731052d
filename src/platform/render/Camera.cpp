/*
 * Turns the node's position and rotation and the camera's settings into matrices, points and rays.
 * The point and ray conversions and the orthographic matrix share halfExtent, which combines the
 * aspect with the widened field of view or size, so that drawing and picking agree. The screen
 * conversions scale by screenSize and hand over to their viewport versions, where the view spans 0
 * to 1 on both axes. Nothing is cached here, so a changed setting counts from the next call.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/EnumField.h"

namespace fp {

namespace {
constexpr float kMinFieldOfView = 0.01f;
constexpr float kMaxFieldOfView = 179.0f;
constexpr float kMinDepth = 1e-6f;
constexpr float kMinOrthographicSize = 1e-4f;

// Keeps a division by the view depth finite for points on the camera's own plane.
float safeDepth(float z) {
    // The sign is kept, so a point just behind the camera's plane still counts as behind: -1e-9
    // becomes -1e-6, while 0 becomes 1e-6.
    if (std::fabs(z) >= kMinDepth) return z;
    return z < 0 ? -kMinDepth : kMinDepth;
}
}  // namespace

Camera* Camera::main(Scene& scene) {
    // Inactive nodes and disabled cameras are passed over without ending the search, so another
    // tagged node can still supply the camera. The result is null when none qualifies.
    for (Node* n : scene.nodesWithTag("MainCamera")) {
        if (!n->activeInHierarchy()) continue;
        Camera* camera = n->getComponent<Camera>();
        if (camera && camera->enabled()) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allByDepth(Scene& scene) {
    std::vector<Camera*> cameras;
    for (Camera* c : scene.activeComponents<Camera>())
        if (c->enabled()) cameras.push_back(c);
    // The sort is stable, so cameras of equal depth keep the order in which the scene lists them.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

Vec2 Camera::screenSize() const {
    Screen screen;  // the default size until the camera is in a scene
    if (scene()) screen = engine().screen();
    // At least one pixel each way, so that aspect() and the screen conversions do not divide by
    // zero.
    return {static_cast<float>(std::max(screen.width, 1)), static_cast<float>(std::max(screen.height, 1))};
}

float Camera::aspect() const {
    Vec2 size = screenSize();
    return size.x / size.y;
}

float Camera::effectiveFieldOfView() const {
    float fov = std::clamp(fieldOfView, kMinFieldOfView, kMaxFieldOfView);
    float a = aspect();
    if (minAspect <= 0 || a >= minAspect) return fov;
    // The view's half width at distance 1 is tan(fov / 2) * aspect, so scaling the tangent by
    // minAspect / a keeps the width seen at minAspect. With fov 60, minAspect 1 and a 0.5, the
    // tangent goes from 0.577 to 1.155 and the angle to about 98.2 degrees.
    float tanHalf = std::tan(fov * 0.5f * kDegToRad) * (minAspect / a);
    return std::clamp(2.0f * std::atan(tanHalf) * kRadToDeg, kMinFieldOfView, kMaxFieldOfView);
}

float Camera::effectiveOrthographicSize() const {
    // Written this way round so that NaN, which fails the comparison, also gives the minimum.
    const float size = orthographicSize > kMinOrthographicSize ? orthographicSize : kMinOrthographicSize;
    float a = aspect();
    if (minAspect <= 0 || a >= minAspect) return size;
    return size * (minAspect / a);
}

Vec2 Camera::halfExtent() const {
    float a = aspect();
    float halfHeight = projection == Projection::Perspective ? std::tan(effectiveFieldOfView() * 0.5f * kDegToRad)
                                                             : effectiveOrthographicSize();
    return {halfHeight * a, halfHeight};
}

Vec3 Camera::position() const { return node() ? node()->position() : Vec3(0); }

Quat Camera::rotation() const { return node() ? node()->rotation() : Quat(1, 0, 0, 0); }

Mat4 Camera::viewMatrix() const {
    // The inverse of the node's placement: the camera is moved to the origin first, then its
    // rotation is undone. The conjugate is the inverse only for a unit quaternion.
    return glm::mat4_cast(glm::conjugate(rotation())) * glm::translate(Mat4(1.0f), -position());
}

Mat4 Camera::projectionMatrix() const {
    float nearPlane = std::max(nearClip, 1e-4f);
    // Equal planes would divide by zero in the depth terms, so a far plane at or before the near
    // one is put 0.001 past it.
    float farPlane = std::max(farClip, nearPlane + 1e-3f);
    if (projection == Projection::Perspective)
        return glm::perspectiveLH_NO(effectiveFieldOfView() * kDegToRad, aspect(), nearPlane, farPlane);
    Vec2 half = halfExtent();
    return glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, nearPlane, farPlane);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
    Vec3 local = glm::conjugate(rotation()) * (world - position());
    Vec2 half = halfExtent();
    // A perspective view reaches half * z to each side at depth z, while an orthographic one has
    // the same extent at every depth. With a 90 degree field of view and aspect 1, the
    // camera-space point (1, 0, 2) gives ndc x 0.5 and viewport x 0.75.
    Vec2 ndc = projection == Projection::Perspective ? Vec2(local) / (half * safeDepth(local.z)) : Vec2(local) / half;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, local.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
    Vec3 viewport = worldToViewportPoint(world);
    Vec2 size = screenSize();
    return {viewport.x * size.x, viewport.y * size.y, viewport.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewportPoint) const {
    Vec2 ndc = Vec2(viewportPoint) * 2.0f - Vec2(1.0f);
    Vec2 half = halfExtent();
    float z = viewportPoint.z;
    // Undoes worldToViewportPoint. In perspective a z of 0 gives the camera's own position,
    // whatever x and y are.
    Vec2 xy = projection == Projection::Perspective ? ndc * half * z : ndc * half;
    return position() + rotation() * Vec3(xy, z);
}

Vec3 Camera::screenToWorldPoint(const Vec3& screenPoint) const {
    Vec2 size = screenSize();
    return viewportToWorldPoint({screenPoint.x / size.x, screenPoint.y / size.y, screenPoint.z});
}

Ray Camera::viewportPointToRay(const Vec3& viewportPoint) const {
    Vec2 ndc = Vec2(viewportPoint) * 2.0f - Vec2(1.0f);
    Vec2 half = halfExtent();
    float nearPlane = std::max(nearClip, 0.0f);
    Quat rot = rotation();
    Ray ray;
    if (projection == Projection::Perspective) {
        // The point at depth 1 on this line of sight. It is scaled by nearPlane before being
        // normalized, since a unit vector would end short of the near plane away from the view's
        // centre.
        Vec3 local(ndc * half, 1.0f);
        ray.origin = position() + rot * (local * nearPlane);
        ray.direction = glm::normalize(rot * local);
    } else {
        ray.origin = position() + rot * Vec3(ndc * half, nearPlane);
        ray.direction = glm::normalize(rot * Vec3(0, 0, 1));
    }
    return ray;
}

Ray Camera::screenPointToRay(const Vec3& screenPoint) const {
    Vec2 size = screenSize();
    return viewportPointToRay({screenPoint.x / size.x, screenPoint.y / size.y, 0});
}

void Camera::lookAt(const Vec3& target) {
    if (node()) node()->lookAt(target);
}

void FieldTraits<Camera::Projection>::read(Camera::Projection& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, Camera::Projection> names[] = {
        {"perspective", Camera::Projection::Perspective}, {"orthographic", Camera::Projection::Orthographic}};
    readNamedEnum(v, j, names);
}

void FieldTraits<Camera::ClearFlags>::read(Camera::ClearFlags& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, Camera::ClearFlags> names[] = {{"solidColor", Camera::ClearFlags::SolidColor},
                                                                       {"depthOnly", Camera::ClearFlags::DepthOnly},
                                                                       {"nothing", Camera::ClearFlags::Nothing}};
    readNamedEnum(v, j, names);
}

}  // namespace fp
