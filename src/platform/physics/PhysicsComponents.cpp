#include "platform/core/Registry.h"
#include "platform/registry/PlatformComponents.h"

namespace fp {

void registerPhysicsComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace fp
