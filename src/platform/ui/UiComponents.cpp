#include "platform/core/Registry.h"
#include "platform/registry/PlatformComponents.h"

namespace fp {

void registerUiComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace fp
