#pragma once
namespace fp {
class ComponentRegistry;
// Registers every engine component (cameras, renderers, UI, colliders, audio, animation).
void registerPlatformComponents(ComponentRegistry& registry);

// Each module registers its own.
void registerRenderComponents(ComponentRegistry& registry);
void registerPhysicsComponents(ComponentRegistry& registry);
void registerUiComponents(ComponentRegistry& registry);
void registerAudioComponents(ComponentRegistry& registry);
void registerAnimComponents(ComponentRegistry& registry);
}  // namespace fp
