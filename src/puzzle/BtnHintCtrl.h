#pragma once
// The hint button of the play screen, "Panel_Right/Btn_Hint" under "Panel_Play". Each time it
// is shown it slides up from its hidden place (y -80 from its anchor) to its shown place (y 10)
// in steps of 5 every 0.05 s, about 0.85 s, and only then can it be pressed and its stars
// sparkle. Deactivate_HintButton slides it down the same way and hides it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

class Button;
class Node;
class RectTransform;

class BtnHintCtrl : public ComponentOf<BtnHintCtrl> {
public:
    static constexpr float kHiddenY = -80.0f;
    static constexpr float kShownY = 10.0f;

    void awake() override;
    void onEnable() override;

    // Reached by PuzzleManager through its callback: slides the button out of view.
    void Deactivate_HintButton();

private:
    Sequence Slide_In();
    Sequence Slide_Out();
    void setPosition(Vec2 position);
    Vec2 currentPosition() const;
    void setPressable(bool pressable);

    Node* eff_Stars = nullptr;
    RectTransform* m_Rect = nullptr;
    Button* m_Button = nullptr;
    Vec2 m_vPos{0, 0};
    SequenceId m_SlideIn;
};

}  // namespace fp
