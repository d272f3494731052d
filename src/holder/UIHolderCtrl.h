#pragma once
// The two holder panels of the play screen, on "Panel_Play": one piece button per loose piece.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace fp {

class UIHolderCtrl : public ComponentOf<UIHolderCtrl> {
public:
    void Set_Bones(std::vector<int32_t>& list);
    void Set_ButtonObject(int32_t idx);
    void Match_Fossil(int32_t idx);
    void Set_MessageText(const std::string& eng, const std::string& kor);
    void Activate_UIBones();
};

}  // namespace fp
