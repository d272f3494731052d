/*
 * Slides the hint button up on each enabling and down on request, using two timed sequences. Both
 * step the shared m_vPos and write it to the RectTransform, so only one may run at a time. The
 * button can be pressed only between the end of the slide up and the start of the slide down.
 */
#include "puzzle/BtnHintCtrl.h"

#include "platform/core/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace fp {

namespace {
constexpr float kStep = 5.0f;
constexpr float kStepSeconds = 0.05f;
}  // namespace

void BtnHintCtrl::awake() {
    m_Rect = node()->getComponent<RectTransform>();
    m_Button = node()->getComponent<Button>();
    eff_Stars = node()->child(0);
}

void BtnHintCtrl::onEnable() {
    setPosition({currentPosition().x, kHiddenY});
    m_vPos = currentPosition();
    m_SlideIn = startSequence(Slide_In());
    if (eff_Stars) eff_Stars->setActive(false);
    setPressable(false);
}

void BtnHintCtrl::Deactivate_HintButton() {
    // The slide-out takes over from a slide-in that is still running.
    stopSequence(m_SlideIn);
    m_SlideIn = {};
    startSequence(Slide_Out());
}

Sequence BtnHintCtrl::Slide_In() {
    for (;;) {
        if (currentPosition().y >= kShownY) co_return;
        m_vPos.y += kStep;
        setPosition(m_vPos);
        // The last step snaps to the exact place: from -80, the 18th step reaches 10, the first
        // value above 5.
        if (m_vPos.y > kShownY - kStep) {
            setPosition({m_vPos.x, kShownY});
            if (eff_Stars) eff_Stars->setActive(true);
            setPressable(true);
            co_return;
        }
        co_await waitSeconds(kStepSeconds);
    }
}

Sequence BtnHintCtrl::Slide_Out() {
    setPressable(false);
    for (;;) {
        if (currentPosition().y <= kHiddenY) co_return;  // already down: the node stays shown
        m_vPos.y -= kStep;
        setPosition(m_vPos);
        if (m_vPos.y < kHiddenY + kStep) {
            setPosition({m_vPos.x, kHiddenY});
            // Hiding the node lets the next showing run onEnable and start again from the hidden
            // place.
            node()->setActive(false);
            co_return;
        }
        co_await waitSeconds(kStepSeconds);
    }
}

Vec2 BtnHintCtrl::currentPosition() const { return m_Rect ? m_Rect->anchoredPosition() : m_vPos; }

void BtnHintCtrl::setPosition(Vec2 position) {
    if (m_Rect) m_Rect->setAnchoredPosition(position);
}

void BtnHintCtrl::setPressable(bool pressable) {
    if (m_Button) m_Button->interactable = pressable;
}

}  // namespace fp
