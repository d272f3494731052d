#include "puzzle/BtnHintCtrl.h"

#include "platform/core/Node.h"

namespace fp {

void BtnHintCtrl::Deactivate_HintButton() { node()->setActive(false); }

}  // namespace fp
