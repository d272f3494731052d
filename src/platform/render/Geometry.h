#pragma once
#include "platform/core/Math.h"

namespace fp {

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

// The plane of points p with dot(normal, p) + distance = 0.
struct Plane {
    Vec3 normal{0, 0, 1};
    float distance = 0;
    Plane() = default;
    Plane(const Vec3& n, float d);
    Plane(const Vec3& n, const Vec3& point);  // through a point
    float getDistanceToPoint(const Vec3& p) const { return glm::dot(normal, p) + distance; }
    // True when the ray meets the plane in front of its origin; `enter` is the distance
    // along the ray (negative for a hit behind, 0 when parallel).
    bool raycast(const Ray& ray, float& enter) const;
};

struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    void encapsulate(const Vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    bool contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    // The axis-aligned box around this box transformed by m.
    Bounds transformed(const Mat4& m) const;
    // Distance along the ray to the box, if it meets it within maxDistance.
    bool intersects(const Ray& ray, float maxDistance, float& distance) const;
};

}  // namespace fp
