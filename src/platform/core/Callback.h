#pragma once
// A typed callback field, bound once to one method of one object. An unbound callback does
// nothing and returns an empty value, so a part of a scene that is missing never stops it.
#include <functional>
#include <utility>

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

}  // namespace fp
