#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace fp {

void registerAnimComponents(ComponentRegistry& registry) {
    registry.add<Animator>("Animator")
        .field("parameters", &Animator::parameters)
        .field("states", &Animator::states)
        .field("transitions", &Animator::transitions)
        .field("defaultState", &Animator::defaultState)
        .field("speed", &Animator::speed);
}

}  // namespace fp
