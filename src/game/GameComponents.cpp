#include "game/GameComponents.h"

#include "platform/core/Registry.h"

namespace fp {

void registerGameComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace fp
