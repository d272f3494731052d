#pragma once
// A glowing badge: an image with a child image "Img_New" whose alphas pulse together between
// 0.45 and 0.9, one swing about every 0.9 seconds, while the node is shown. Each switch-on
// starts the pulse again from its lowest step. The colours the scene gives both images keep
// their red, green and blue.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

class Image;

class GlowEffectCtrl : public ComponentOf<GlowEffectCtrl> {
public:
    void awake() override;
    void onEnable() override;

private:
    Sequence Do_Glowing();
    void applyAlpha();

    Image* img_New = nullptr;
    Image* img_Glow = nullptr;
    Color c_Glow;
    Color c_New;
    float m_fAlpha = 0;
    bool isThickening = true;
};

}  // namespace fp
