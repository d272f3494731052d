// UIHolderCtrl: the in-play menu, the tips of the Easy stages, "Put All" and "Eject All", and
// the restart of a stage.
#include "data/PuzzleShared.h"
#include "feedback/UISoundManager.h"
#include "holder/UIHolderCtrl.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

namespace fp {

namespace {

constexpr float kMenuStepSeconds = 0.05f;
constexpr int kMenuOpenSteps = 9;      // scale 0.1 .. 0.9: the open menu rests at 0.9
constexpr int kMenuLastCloseStep = 2;  // scale 0.9 .. 0.2, then hidden
constexpr float kTipSeconds = 5.0f;
constexpr float kTipWaitSeconds = 30.0f;
const char* const kTagUIPopup = "UIPopup";

void playSound(UISoundManager::UISOUND_IDX sound) { UISoundManager::play_UISound(static_cast<int32_t>(sound)); }

float menuScale(int step) { return 0.1f * static_cast<float>(step); }

}  // namespace

// ---- The in-play menu ------------------------------------------------------------------------

bool UIHolderCtrl::isMenuShown() const { return pop_Menu && pop_Menu->activeSelf(); }

// A press on the menu itself (or on its items) keeps it open, a press on any other part of the
// interface closes it; a press on the play area alone leaves it open.
void UIHolderCtrl::closeMenuOnPressOutside() {
    Input& input = engine().input();
    if (input.getButtonDown("Fire1")) {
        auto* events = engine().service<EventSystem>();
        if (!events) return;
        const Vec3 pointer = input.mousePosition();
        const std::vector<UiHit> hits = events->raycastAll({pointer.x, pointer.y});
        if (!hits.empty() && hits.front().node && !hits.front().node->compareTag(kTagUIPopup)) Button_Menu();
    } else if (input.getButtonDown("Cancel")) {
        Button_Menu();
    }
}

// A menu that is already shrinking is left to finish: the press on the menu button that closes
// it reaches this handler twice (the press closes it, the click follows).
void UIHolderCtrl::Button_Menu() {
    if (!pop_Menu) return;
    if (isMenuShown()) {
        if (engine().scheduler().isRunning(m_MenuCloseSequence)) return;
        playSound(UISoundManager::UISOUND_IDX::Oop);
        // A close while the menu still grows wins.
        if (m_MenuOpenSequence) stopSequence(m_MenuOpenSequence);
        m_MenuOpenSequence = {};
        m_MenuCloseSequence = startSequence(Close_Menu());
    } else if (PuzzleShared::popupIdx == PuzzleShared::PopupIdx::None) {
        playSound(UISoundManager::UISOUND_IDX::Button);
        m_MenuOpenSequence = startSequence(Open_Menu());
    }
}

Sequence UIHolderCtrl::Open_Menu() {
    pop_Menu->setActive(true);
    labelMenuItems();
    for (int step = 1; step <= kMenuOpenSteps; ++step) {
        const float s = menuScale(step);
        pop_Menu->setLocalScale({s, s, 1});
        if (step < kMenuOpenSteps) co_await waitSeconds(kMenuStepSeconds);
    }
}

Sequence UIHolderCtrl::Close_Menu() {
    for (int step = kMenuOpenSteps; step >= kMenuLastCloseStep; --step) {
        const float s = menuScale(step);
        pop_Menu->setLocalScale({s, s, 1});
        if (step > kMenuLastCloseStep) co_await waitSeconds(kMenuStepSeconds);
    }
    pop_Menu->setActive(false);
}

void UIHolderCtrl::labelMenuItems() {
    auto label = [&](const char* path, const std::string& eng, const std::string& kor) {
        Node* n = pop_Menu->find(path);
        if (Text* t = n ? n->getComponent<Text>() : nullptr) t->text = textFor(PuzzleShared::m_Language, eng, kor);
    };
    label("Btn_Reset/Txt_Reset", "Reset", "원위치");
    label("Btn_Restart/Txt_Restart", "Restart", "재시작");
    label("Btn_Exit/Txt_Exit", "Exit", "종료");
}

// ---- Tips ------------------------------------------------------------------------------------

// A tip waits 30 s, shows for 5 s and stays in the message line until something replaces it.
// None comes while a hint is on; the timer keeps running meanwhile.
void UIHolderCtrl::updateTips() {
    m_fTimeTip += engine().time().deltaTime();
    if (isShowTip) {
        if (m_fTimeTip > kTipSeconds) {
            m_fTimeTip = 0;
            isShowTip = false;
        }
        return;
    }
    if (is_ShowHint() || m_fTimeTip <= kTipWaitSeconds) return;
    const auto r = static_cast<size_t>(engine().random().range(0, static_cast<int>(str_Tips.size())));
    Set_MessageText(str_Tips[r][0], str_Tips[r][1]);
    isShowTip = true;
    m_fTimeTip = 0;
}

// ---- Put all and eject all -------------------------------------------------------------------

int UIHolderCtrl::hideShownModels() {
    int hidden = 0;
    for (Holder& holder : m_Holders)
        for (Bone& bone : holder.Bones)
            if (bone.Obj && bone.Obj->activeSelf()) {
                bone.Obj->setActive(false);
                ++hidden;
            }
    return hidden;
}

int UIHolderCtrl::countHiddenModels() const {
    int hidden = 0;
    for (const Holder& holder : m_Holders)
        for (const Bone& bone : holder.Bones)
            if (bone.Obj && !bone.Obj->activeSelf()) ++hidden;
    return hidden;
}

// Every piece still in a button goes out next to the model; the panels fold out of its way.
void UIHolderCtrl::Button_AllOut() {
    if (Is_Folding()) return;
    if (hideShownModels() == 0) return;
    for (int i = 0; i < kHolderCount; ++i) {
        const Holder& holder = m_Holders[static_cast<size_t>(i)];
        if (!holder.isFolded && !holder.Bones.empty()) Button_Fold(i);
    }
    playSound(UISoundManager::UISOUND_IDX::Button);
    set_AllOut();
}

// Every piece out on the play area flies back; its model shows in its button when the move ends.
void UIHolderCtrl::Button_AllIn() {
    if (Is_Folding()) return;
    if (countHiddenModels() == 0) return;
    for (int i = 0; i < kHolderCount; ++i) {
        const Holder& holder = m_Holders[static_cast<size_t>(i)];
        if (holder.isFolded && !holder.Bones.empty()) Button_Fold(i);
    }
    playSound(UISoundManager::UISOUND_IDX::Button);
    set_AllIn();
}

// ---- Restarting the stage --------------------------------------------------------------------

// Every button again, fitted pieces' too, in the same order; the panels stay where they are and
// the folded ones slide in once the build is done. The count-up of the old run stops here so
// that it does not write over the restarted stage's "0%".
void UIHolderCtrl::Restart_Play() {
    isSet = false;
    isSliding = false;
    resetProgress();
    destroyButtons();
    Set_Bones(m_List);
}

}  // namespace fp
