#pragma once
namespace fp {
class ComponentRegistry;
// Registers cameras, mesh renderers, the outline highlight and particle emitters under the names content uses.
void registerRenderComponents(ComponentRegistry& registry);
}  // namespace fp
