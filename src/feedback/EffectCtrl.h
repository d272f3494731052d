#pragma once
// An effect that ends by itself: its node switches off m_fTime_Duration seconds after it was
// switched on (on its first frame when the duration is 0).
#include "platform/core/Component.h"

namespace fp {

class EffectCtrl : public ComponentOf<EffectCtrl> {
public:
    float m_fTime_Duration = 1.0f;  // seconds, set per effect in the scene

    void onEnable() override { m_fTime_Awake = 0; }
    void update() override;

private:
    float m_fTime_Awake = 0;
};

}  // namespace fp
