#pragma once
// A flat ring that grows from 0.3 to 3 times its size in 0.4 seconds each time its node is
// switched on, then switches its node off. Switching it off and on again starts it over: the
// touch markers ("Shockwave") restart this way at every touch.
#include "platform/core/Component.h"

namespace fp {

class CircleCtrl : public ComponentOf<CircleCtrl> {
public:
    void onEnable() override;

private:
    Sequence Scaler();
    void applyScale();

    float m_fScaleFactor = 0.3f;
};

}  // namespace fp
