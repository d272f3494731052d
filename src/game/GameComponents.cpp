#include "game/GameComponents.h"

#include "game/DemoComponents.h"
#include "platform/core/Registry.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

void registerGameComponents(ComponentRegistry& registry) {
    registerDemoComponents(registry);
    registry.add<PuzzleManager>("PuzzleManager");
}

}  // namespace fp
