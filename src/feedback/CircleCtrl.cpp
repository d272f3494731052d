#include "feedback/CircleCtrl.h"

#include "platform/core/Node.h"

namespace fp {

namespace {
constexpr float kStartScale = 0.3f;
constexpr float kScaleStep = 0.3f;
constexpr float kEndScale = 3.0f;
// The step that reaches 3 switches the ring off; the margin keeps float sums from drawing 3.0.
constexpr float kLastShownScale = 2.9f;
constexpr float kStepSeconds = 0.05f;
}  // namespace

void CircleCtrl::onEnable() {
    m_fScaleFactor = kStartScale;
    applyScale();
    startSequence(Scaler());
}

void CircleCtrl::applyScale() { node()->setLocalScale({m_fScaleFactor, m_fScaleFactor, 1.0f}); }

Sequence CircleCtrl::Scaler() {
    while (m_fScaleFactor < kEndScale) {
        m_fScaleFactor += kScaleStep;
        applyScale();
        if (m_fScaleFactor > kLastShownScale) {
            node()->setActive(false);  // ends this sequence too
            co_return;
        }
        co_await waitSeconds(kStepSeconds);
    }
}

}  // namespace fp
