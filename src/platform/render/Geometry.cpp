/*
 * Finds where rays meet planes and boxes, and refits a box after a transform. Both plane
 * constructors bring the normal to unit length, but a distance passed in is taken as it is,
 * unscaled. Hit distances count in lengths of the ray's direction, so they are world distances
 * only when it is a unit vector.
 */
#include "platform/render/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fp {

namespace {
constexpr float kParallelEpsilon = 1e-7f;

Vec3 normalizedOrForward(const Vec3& v) {
    float len = glm::length(v);
    return len > 1e-12f ? v / len : Vec3(0, 0, 1);
}
}  // namespace

Plane::Plane(const Vec3& n, float d) : normal(normalizedOrForward(n)), distance(d) {}

// Members are initialized in the order they are declared, so normal is already the unit one when
// distance is computed from it. Swapping the two fields would break this.
Plane::Plane(const Vec3& n, const Vec3& point) : normal(normalizedOrForward(n)), distance(-glm::dot(normal, point)) {}

bool Plane::raycast(const Ray& ray, float& enter) const {
    float along = glm::dot(ray.direction, normal);
    float fromOrigin = -glm::dot(ray.origin, normal) - distance;
    if (std::fabs(along) < kParallelEpsilon) {
        enter = 0;
        return false;
    }
    enter = fromOrigin / along;
    return enter > 0;
}

Bounds Bounds::transformed(const Mat4& m) const {
    // Each output axis gathers the extreme contribution of every input axis (Arvo's method).
    Vec3 translation(m[3]);
    Bounds out{translation, translation};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) {
            // A negative entry swaps the ends: with -2 and a range of 1 to 3 the products are -2
            // and -6, and the minimum must take -6.
            float a = m[col][row] * min[col];
            float b = m[col][row] * max[col];
            out.min[row] += std::min(a, b);
            out.max[row] += std::max(a, b);
        }
    return out;
}

bool Bounds::intersects(const Ray& ray, float maxDistance, float& hitDistance) const {
    // Starting at 0 rejects boxes behind the origin and gives distance 0 when the ray starts
    // inside.
    float tNear = 0;
    float tFar = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        float o = ray.origin[axis];
        float d = ray.direction[axis];
        if (std::fabs(d) < 1e-12f) {
            if (o < min[axis] || o > max[axis]) return false;
            continue;
        }
        float t1 = (min[axis] - o) / d;
        float t2 = (max[axis] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    hitDistance = tNear;
    return true;
}

}  // namespace fp
