#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/RayBox.h"

namespace fp {

bool BoxCollider::localBounds(Bounds& out) {
    // A negative size means the same box; a non-finite one is no box at all.
    Vec3 half = glm::abs(size) * 0.5f;
    if (!raybox::isFinite(center) || !raybox::isFinite(half)) return false;
    out = {center - half, center + half};
    return true;
}

bool BoxCollider::raycastLocal(const Vec3& origin, const Vec3& direction, float maxT, float& t, Vec3& normal) {
    Bounds box;
    if (!localBounds(box)) return false;
    float enter = -INFINITY;
    float leave = INFINITY;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis];
        const float d = direction[axis];
        if (d == 0.0f) {
            if (o < box.min[axis] || o > box.max[axis]) return false;
            continue;
        }
        float t1 = (box.min[axis] - o) / d;
        float t2 = (box.max[axis] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            enterAxis = axis;
        }
        leave = std::min(leave, t2);
    }
    // Starting inside (enter < 0) the ray only leaves the box: no hit.
    if (enterAxis < 0 || !(enter >= 0.0f && enter <= leave && enter <= maxT)) return false;
    t = enter;
    normal = Vec3(0);
    normal[enterAxis] = direction[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

}  // namespace fp
