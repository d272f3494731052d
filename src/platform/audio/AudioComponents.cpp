#include "platform/core/Registry.h"
#include "platform/registry/PlatformComponents.h"

namespace fp {

void registerAudioComponents(ComponentRegistry& registry) { (void)registry; }

}  // namespace fp
