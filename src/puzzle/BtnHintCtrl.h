#pragma once
// The hint button of the play screen, "Panel_Right/Btn_Hint" under "Panel_Play".
#include "platform/core/Component.h"

namespace fp {

class BtnHintCtrl : public ComponentOf<BtnHintCtrl> {
public:
    // Slides the button out of view.
    void Deactivate_HintButton();
};

}  // namespace fp
