#pragma once
// Ray against axis-aligned box tests shared by the colliders and the triangle tree.
#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/render/Geometry.h"

namespace fp::raybox {

// A ray prepared for many box tests. The direction need not be unit length: distances are in
// multiples of it. Axes the ray runs parallel to get a huge finite reciprocal instead of an
// infinite one, so the slab arithmetic never produces NaN.
struct SlabRay {
    Vec3 origin;
    Vec3 inverseDirection;

    SlabRay(const Vec3& o, const Vec3& direction) : origin(o) {
        for (int axis = 0; axis < 3; ++axis) {
            float d = direction[axis];
            constexpr float kTiny = 1e-30f;
            if (std::fabs(d) < kTiny) d = std::signbit(d) ? -kTiny : kTiny;
            inverseDirection[axis] = 1.0f / d;
        }
    }
};

// True when the ray meets the box between 0 and maxT; `entry` is where it goes in (0 when the
// origin is inside).
inline bool meets(const SlabRay& ray, const Vec3& boxMin, const Vec3& boxMax, float maxT, float& entry) {
    Vec3 t1 = (boxMin - ray.origin) * ray.inverseDirection;
    Vec3 t2 = (boxMax - ray.origin) * ray.inverseDirection;
    Vec3 nearT = glm::min(t1, t2);
    Vec3 farT = glm::max(t1, t2);
    float enter = std::max(std::max(nearT.x, nearT.y), std::max(nearT.z, 0.0f));
    float leave = std::min(std::min(farT.x, farT.y), std::min(farT.z, maxT));
    entry = enter;
    return enter <= leave;
}

// The axis-aligned box around `local` placed by the linear map and translation given.
inline Bounds transformed(const Bounds& local, const Mat3& linear, const Vec3& translation) {
    Vec3 center = linear * local.center() + translation;
    Vec3 half = local.extents();
    Vec3 reach = glm::abs(linear[0]) * half.x + glm::abs(linear[1]) * half.y + glm::abs(linear[2]) * half.z;
    return {center - reach, center + reach};
}

// Grows a box by a hair (relative to its coordinates) so that rays grazing a flat or thin shape
// are not lost to rounding before the exact test runs.
inline Bounds padded(const Bounds& b) {
    Vec3 magnitude = glm::max(glm::abs(b.min), glm::abs(b.max));
    float largest = std::max(std::max(magnitude.x, magnitude.y), magnitude.z);
    Vec3 pad(largest * 1e-5f + 1e-6f);
    return {b.min - pad, b.max + pad};
}

inline bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace fp::raybox
