#pragma once
// Bobs a UI element (a button that wants pressing) up and down: from where it stands it sinks
// about 10 units in 30 easing steps, rises back past its start by half a unit, and so on, one
// step every 0.05 seconds while it is shown. The swing survives a switch-off: shown again, the
// element carries on from where it stopped.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

class RectTransform;

class UIFloater : public ComponentOf<UIFloater> {
public:
    void awake() override;
    void onEnable() override;

private:
    Sequence PingPongButton();
    float nextStep();

    RectTransform* rect_Rect = nullptr;
    Vec2 m_vPos{0, 0};
    float m_fY = 0.3f;
    bool isUp = false;
};

}  // namespace fp
