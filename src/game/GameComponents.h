#pragma once
namespace fp {
class ComponentRegistry;
// Registers every component of the game with the content loader.
void registerGameComponents(ComponentRegistry& registry);
}  // namespace fp
