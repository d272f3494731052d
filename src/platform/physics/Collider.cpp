/*
 * Keeps a collider in the engine's registry while it is enabled and casts world rays against its
 * shape. A derived shape supplies localBounds and raycastLocal in the node's space; this code
 * carries the ray there and the hit back. Output arguments are written only on success.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/ColliderRegistry.h"
#include "platform/physics/RayBox.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/WorldPlacement.h"

namespace fp {

namespace {
// Below this the node is squashed flat (a zero scale) and there is nothing to hit.
constexpr float kMinDeterminant = 1e-30f;
}  // namespace

// Covers a collider destroyed while still registered, so the registry is not left pointing at it.
Collider::~Collider() {
    if (m_registry) m_registry->remove(*this);
}

void Collider::onEnable() {
    if (scene()) ColliderRegistry::of(engine())->add(*this);
}

void Collider::onDisable() {
    if (m_registry) m_registry->remove(*this);
}

bool Collider::worldBounds(Bounds& out) {
    Bounds local;
    if (!node() || !localBounds(local)) return false;
    const Affine placement = worldPlacement(*node());
    out = raybox::transformed(local, placement.linear, placement.translation);
    return true;
}

bool Collider::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) {
    Bounds local;
    if (!node() || !localBounds(local)) return false;
    const Affine placement = worldPlacement(*node());
    const Mat3& linear = placement.linear;

    // Cheap rejection in world space before carrying the ray into the node's space.
    float entry;
    Bounds world = raybox::padded(raybox::transformed(local, linear, placement.translation));
    if (!raybox::meets(raybox::SlabRay(ray.origin, ray.direction), world.min, world.max, maxDistance, entry))
        return false;

    const float det = glm::determinant(linear);
    // Written as a negated comparison so that a NaN determinant is refused too; the inverse below
    // needs a usable one.
    if (!(std::fabs(det) > kMinDeterminant) || !std::isfinite(det)) return false;
    const Mat3 toLocal = glm::inverse(linear);
    const Vec3 localOrigin = toLocal * (ray.origin - placement.translation);
    // Left unnormalized on purpose, so t means the same in both spaces. At scale 2 a unit
    // direction becomes 0.5 long, and a face 1 local unit away gives t = 2, the world distance.
    // That is why maxDistance is passed on unchanged.
    const Vec3 localDirection = toLocal * ray.direction;
    if (!raybox::isFinite(localOrigin) || !raybox::isFinite(localDirection)) return false;

    float t;
    Vec3 localNormal;
    if (!raycastLocal(localOrigin, localDirection, maxDistance, t, localNormal)) return false;

    // Normals follow the inverse transpose, which keeps them upright under uneven scale.
    Vec3 normal = glm::transpose(toLocal) * localNormal;
    float length = glm::length(normal);
    // A normal that cannot be normalized is replaced by one facing back along the ray.
    normal = length > 0.0f && std::isfinite(length) ? normal / length : -ray.direction;
    // The reported normal is turned against the ray, whichever side of the surface was struck.
    if (glm::dot(normal, ray.direction) > 0.0f) normal = -normal;

    hit.collider = this;
    hit.node = node();
    hit.point = ray.getPoint(t);
    hit.normal = normal;
    hit.distance = t;
    return true;
}

}  // namespace fp
