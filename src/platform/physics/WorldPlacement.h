#pragma once
// A node's world transform as a 3x3 linear part and a translation: the same placement as
// Node::localToWorld, built with a third of the arithmetic, since ray casts need it for every
// collider on every query.
#include "platform/core/Math.h"

namespace fp {

class Node;

struct Affine {
    Mat3 linear{1.0f};
    Vec3 translation{0, 0, 0};

    Vec3 transformPoint(const Vec3& p) const { return linear * p + translation; }
};

Affine worldPlacement(const Node& node);

}  // namespace fp
