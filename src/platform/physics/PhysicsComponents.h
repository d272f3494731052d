#pragma once
namespace fp {
class ComponentRegistry;
// Registers the box and mesh colliders under the names content uses.
void registerPhysicsComponents(ComponentRegistry& registry);
}  // namespace fp
