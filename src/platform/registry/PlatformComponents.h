#pragma once
// Each engine module registers its own components; this registers them all.
#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"

namespace fp {
// Registers every engine component (cameras, renderers, UI, colliders, audio, animation).
void registerPlatformComponents(ComponentRegistry& registry);
}  // namespace fp
