#pragma once
namespace fp {
class ComponentRegistry;
// Registers the canvas, rect layout, images, texts, buttons and scroll views under the names content uses.
void registerUiComponents(ComponentRegistry& registry);
}  // namespace fp
