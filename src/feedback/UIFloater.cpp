/*
 * Moves a rectangle by steps that shrink within each swing. Waking stores the start position and
 * swing state; enabling only starts the loop, so both carry over a switch-off.
 */
#include "feedback/UIFloater.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/ui/RectTransform.h"

namespace fp {

namespace {
constexpr float kStartY = 0.3f;
constexpr float kYStep = 0.01f;
constexpr float kTurnStep = 0.5f;
constexpr float kBaseStep = 0.2f;
constexpr float kStepSeconds = 0.05f;

// m_fY moves in hundredths; rounding keeps 29 subtractions from ending a hair off the turn.
float onHundredths(float v) { return std::round(v * 100.0f) / 100.0f; }
}  // namespace

void UIFloater::awake() {
    rect_Rect = node()->getComponent<RectTransform>();
    if (!rect_Rect) engine().log().write("UIFloater on " + node()->path() + ": no rectangle on its node, it stays still");
    m_vPos = rect_Rect ? rect_Rect->anchoredPosition() : Vec2(0, 0);
    isUp = false;
    m_fY = kStartY;
}

void UIFloater::onEnable() {
    if (rect_Rect) startSequence(PingPongButton());
}

float UIFloater::nextStep() {
    // From 0.30 the steps run 0.49, 0.48 down to 0.21; at 0 the direction flips and the turn
    // itself moves 0.5.
    m_fY = onHundredths(m_fY - kYStep);
    if (m_fY < kYStep) {
        isUp = !isUp;
        m_fY = kStartY;
        return kTurnStep;
    }
    return m_fY + kBaseStep;
}

Sequence UIFloater::PingPongButton() {
    for (;;) {
        co_await waitSeconds(kStepSeconds);
        // Called before isUp is read: a turning step already moves the new way.
        const float step = nextStep();
        m_vPos.y += isUp ? step : -step;
        rect_Rect->setAnchoredPosition(m_vPos);
    }
}

}  // namespace fp
