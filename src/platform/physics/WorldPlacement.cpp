/*
 * Composes a node's local placement with those of its ancestors, from the node up to the root,
 * into one affine map from the node's space to world space.
 */
#include "platform/physics/WorldPlacement.h"

#include "platform/core/Node.h"

namespace fp {

namespace {
// Translate * rotate * scale, as a node places its children.
Affine localPlacement(const Node& node) {
    Affine a;
    a.linear = glm::mat3_cast(node.localRotation());
    const Vec3& s = node.localScale();
    a.linear[0] *= s.x;
    a.linear[1] *= s.y;
    a.linear[2] *= s.z;
    a.translation = node.localPosition();
    return a;
}
}  // namespace

Affine worldPlacement(const Node& node) {
    Affine world = localPlacement(node);
    for (const Node* parent = node.parent(); parent; parent = parent->parent()) {
        const Affine up = localPlacement(*parent);
        // up(world(p)) is U(Lp + t) + u, so the new translation is Ut + u and the new linear part
        // is UL.
        world.translation = up.linear * world.translation + up.translation;
        world.linear = up.linear * world.linear;
    }
    return world;
}

}  // namespace fp
