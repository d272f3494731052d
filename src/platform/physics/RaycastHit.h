#pragma once
#include <string>

#include "platform/core/Math.h"

namespace fp {

class Collider;
class Node;

// Where a ray met a collider. The normal is unit length and faces back towards the ray's
// origin, so a surface hit from behind reports the side that was hit.
struct RaycastHit {
    Collider* collider = nullptr;
    Node* node = nullptr;
    std::string tag;  // the tag of the collider's node
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
};

}  // namespace fp
