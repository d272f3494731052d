// PuzzleManager: hints. After a minute of play without a fit the hint button slides in; its
// press opens a guide that asks for a piece, and the next piece the child picks gets its place
// on the skeleton drawn solid and outlined for ten seconds while the message line counts down.
#include "feedback/UISoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/OutlineHighlight.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {

constexpr float kHintWaitSeconds = 60.0f;
constexpr float kHintShowSeconds = 10.0f;
// A warm, bright orange-yellow that stands out against the pale, translucent skeleton.
const Color kHintOutlineColour{1.0f, 0.72f, 0.12f, 1.0f};
constexpr float kHintOutlineWidth = 5.0f;

}  // namespace

bool PuzzleManager::Is_ShowHint() const { return isShowHint; }

void PuzzleManager::updateHintTimer() {
    if (!isShowHint) {
        if (btn_ShowHint && !btn_ShowHint->activeSelf()) {
            m_fTimeHint += engine().time().deltaTime();
            if (m_fTimeHint > kHintWaitSeconds) Set_Hint();
        }
        if (!isShowHint) return;
    }
    if (m_iHintIdx < 0) return;  // hint mode, but no piece picked yet
    countDownHint();
}

void PuzzleManager::Set_Hint() {
    if (btn_ShowHint) btn_ShowHint->setActive(true);  // its BtnHintCtrl slides it in
    set_MessageText("Hint is avaliable now. Touch hint button.",
                    "힌트를 사용할 수 있습니다. 힌트버튼을 터치해주세요.");
    playUISound(static_cast<int>(UISoundManager::UISOUND_IDX::Hint));
}

void PuzzleManager::Button_Hint() {
    isShowHint = true;
    deactivate_HintButton();
    Popup_HintGuide();
}

void PuzzleManager::Popup_HintGuide() {
    if (!pop_HintGuide) return;
    Node* label = pop_HintGuide->findChild("Txt_HintGuide");
    if (Text* t = label ? label->getComponent<Text>() : nullptr)
        t->text = textFor<std::string>(m_Language, "Select the piece\nyou want to see the hint.",
                                       "힌트를 보고 싶은\n조각을 선택하세요.");
    startSequence(Open_Popup(pop_HintGuide));
}

void PuzzleManager::setPlaceOutline(Piece& place, bool outlined) {
    for (int i = 0; i < place.ChildCount && i < static_cast<int>(place.Children.size()); ++i) {
        Node* child = place.Children[static_cast<size_t>(i)];
        if (!child) continue;
        OutlineHighlight* outline = child->getComponent<OutlineHighlight>();
        if (outlined && !outline) {
            outline = child->addComponent<OutlineHighlight>();
            outline->color = kHintOutlineColour;
            outline->width = kHintOutlineWidth;
        } else if (!outlined && outline) {
            child->removeComponent(outline);
        }
    }
}

void PuzzleManager::Enable_Hint() {
    if (m_iSelected < 0 || m_iSelected >= static_cast<int>(m_Combined.size())) return;
    m_fTimeShowHint = kHintShowSeconds;
    m_iHintIdx = m_iSelected;
    Piece& place = m_Combined[static_cast<size_t>(m_iHintIdx)];
    setPlaceColour(place, c_Piece);
    setPlaceOutline(place, true);
    if (pop_HintGuide && pop_HintGuide->activeSelf()) startSequence(Close_Popup());
}

void PuzzleManager::countDownHint() {
    m_fTimeShowHint -= engine().time().deltaTime();
    const std::string seconds = std::to_string(static_cast<int>(m_fTimeShowHint + 1.0f));
    set_MessageText("Hint will be disappeared in " + seconds + " sec.",
                    "힌트보기 남은시간: " + seconds + "초");
    if (m_fTimeShowHint < 0) Disable_Hint(false);
}

void PuzzleManager::Disable_Hint(bool isMatch) {
    isShowHint = false;
    if (m_iHintIdx >= 0 && m_iHintIdx < static_cast<int>(m_Combined.size())) {
        Piece& place = m_Combined[static_cast<size_t>(m_iHintIdx)];
        // A fit of another piece ends the hint too; the hinted place is then still empty and
        // must not go on looking fitted.
        if (!isMatch || !place.isSet) setPlaceColour(place, c_Combined);
        setPlaceOutline(place, false);
    }
    m_iHintIdx = -1;
    m_fTimeHint = 0;
}

}  // namespace fp
