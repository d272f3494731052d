/*
 * Binds the type and field names that content uses to the collider classes and their members;
 * changing a string breaks content using it.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

namespace fp {

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<MeshCollider>("MeshCollider").field("mesh", &MeshCollider::mesh);
    registry.add<BoxCollider>("BoxCollider").field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

}  // namespace fp
