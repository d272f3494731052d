#include "holder/UIHolderCtrl.h"

namespace fp {

// The panels' behaviour arrives with the holder panels themselves; until then the puzzle
// scene runs without piece buttons.
void UIHolderCtrl::Set_Bones(std::vector<int32_t>&) {}
void UIHolderCtrl::Set_ButtonObject(int32_t) {}
void UIHolderCtrl::Match_Fossil(int32_t) {}
void UIHolderCtrl::Set_MessageText(const std::string&, const std::string&) {}
void UIHolderCtrl::Activate_UIBones() {}

}  // namespace fp
