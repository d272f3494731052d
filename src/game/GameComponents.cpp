#include "game/GameComponents.h"

#include "game/DemoComponents.h"
#include "platform/core/Registry.h"

namespace fp {

void registerGameComponents(ComponentRegistry& registry) {
    registerDemoComponents(registry);
}

}  // namespace fp
