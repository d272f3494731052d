#pragma once
// The typed callbacks through which the puzzle scene's components talk: each is bound once,
// when its holder starts, to one method of one object.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Math.h"

namespace fp {

using dlg_SetBones = Callback<void(std::vector<int32_t>&)>;
using dlg_SetButtonObject = Callback<void(int32_t)>;
using dlg_MatchFossil = Callback<void(int32_t)>;
using dlg_SetMessageText = Callback<void(const std::string&, const std::string&)>;
using dlg_ActivateUIBones = Callback<void()>;
using dlg_DeactivateHintButton = Callback<void()>;
using dlg_PopupCondition = Callback<void()>;
using dlg_GetRotation = Callback<Quat()>;
using dlg_SetAllIn = Callback<void()>;
using dlg_SetAllOut = Callback<void()>;
using dlg_IsMoving = Callback<bool()>;
using dlg_GetCompleted = Callback<int32_t()>;
using dlg_IsShowHint = Callback<bool()>;
using dlg_SetPiece = Callback<void(int32_t)>;
using dlg_SetCursor = Callback<void(Vec2)>;

}  // namespace fp
