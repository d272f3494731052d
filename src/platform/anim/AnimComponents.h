#pragma once
namespace fp {
class ComponentRegistry;
// Registers the animator under the names content uses.
void registerAnimComponents(ComponentRegistry& registry);
}  // namespace fp
