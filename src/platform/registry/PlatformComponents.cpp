/*
 * Passes one registry to each engine module in turn, so that a single call registers all their
 * components.
 */
#include "platform/registry/PlatformComponents.h"

namespace fp {

void registerPlatformComponents(ComponentRegistry& registry) {
    registerRenderComponents(registry);
    registerPhysicsComponents(registry);
    registerUiComponents(registry);
    registerAudioComponents(registry);
    registerAnimComponents(registry);
}

}  // namespace fp
