/*
 * Sums frame time since the last switch-on and turns the node off past the duration.
 */
#include "feedback/EffectCtrl.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace fp {

void EffectCtrl::update() {
    m_fTime_Awake += engine().time().deltaTime();
    if (m_fTime_Duration < m_fTime_Awake) node()->setActive(false);
}

}  // namespace fp
