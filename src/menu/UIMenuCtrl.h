#pragma once
// The stage-select menu on "Panel_Menu".
#include "platform/core/Component.h"

namespace fp {

class UIMenuCtrl : public ComponentOf<UIMenuCtrl> {
public:
    void Popup_Condition();
};

}  // namespace fp
