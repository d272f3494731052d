/*
 * Pulses the alpha of two images by stepping one shared value up and down in an endless sequence.
 * Waking finds the images and keeps their colours; each enabling resets the value and direction
 * and starts the sequence, which writes the value to whichever images exist.
 */
#include "feedback/GlowEffectCtrl.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/ui/Image.h"

namespace fp {

namespace {
constexpr float kFirstAlpha = 0.1f;
constexpr float kAlphaStep = 0.05f;
constexpr float kTopAlpha = 0.9f;
constexpr float kTurnUpBelow = 0.5f;
constexpr float kStepSeconds = 0.05f;

// The alpha moves in whole steps of 0.05: rounding to the grid keeps repeated sums from
// drifting, and the turning points are compared half a step wide.
float onStepGrid(float alpha) { return std::round(alpha / kAlphaStep) * kAlphaStep; }
// Half a step below 0.9 is 0.875, so 0.85 keeps rising and 0.9 turns, whatever the last float
// digit.
bool reachedTop(float alpha) { return alpha > kTopAlpha - kAlphaStep / 2; }
// The limit is 0.475: 0.5 still falls and 0.45 turns the pulse upwards.
bool belowTurn(float alpha) { return alpha < kTurnUpBelow - kAlphaStep / 2; }
}  // namespace

void GlowEffectCtrl::awake() {
    img_Glow = node()->getComponent<Image>();
    Node* child = node()->findChild("Img_New");
    img_New = child ? child->getComponent<Image>() : nullptr;
    if (!img_Glow) engine().log().write("GlowEffectCtrl on " + node()->path() + ": no image on its node");
    if (!img_New) engine().log().write("GlowEffectCtrl on " + node()->path() + ": no image on its child Img_New");
    // Taken before the first pulse overwrites the alpha; later steps reuse only red, green and
    // blue.
    if (img_Glow) c_Glow = img_Glow->color;
    if (img_New) c_New = img_New->color;
}

void GlowEffectCtrl::onEnable() {
    m_fAlpha = 0;
    isThickening = true;
    startSequence(Do_Glowing());
}

void GlowEffectCtrl::applyAlpha() {
    if (img_Glow) img_Glow->color = Color(c_Glow.r, c_Glow.g, c_Glow.b, m_fAlpha);
    if (img_New) img_New->color = Color(c_New.r, c_New.g, c_New.b, m_fAlpha);
}

Sequence GlowEffectCtrl::Do_Glowing() {
    m_fAlpha = kFirstAlpha;
    applyAlpha();
    for (;;) {
        if (isThickening) {
            m_fAlpha = onStepGrid(m_fAlpha + kAlphaStep);
            if (reachedTop(m_fAlpha)) isThickening = false;
        } else {
            m_fAlpha = onStepGrid(m_fAlpha - kAlphaStep);
            if (belowTurn(m_fAlpha)) isThickening = true;
        }
        applyAlpha();
        co_await waitSeconds(kStepSeconds);
    }
}

}  // namespace fp
