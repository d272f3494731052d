#pragma once
// The typed callbacks through which the puzzle scene's components talk: each is bound once,
// when its holder starts, to one method of one object. An unbound callback does nothing and
// returns an empty value, so a part of the scene that is missing never stops the game.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace fp {

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
public:
    Callback() = default;
    explicit Callback(std::function<R(Args...)> target) : m_target(std::move(target)) {}
    R operator()(Args... args) const {
        if (!m_target) return R();
        return m_target(std::forward<Args>(args)...);
    }
    explicit operator bool() const { return static_cast<bool>(m_target); }

private:
    std::function<R(Args...)> m_target;
};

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
