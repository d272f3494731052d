/*
 * Turns pointer events into a pressed flag, which picks the tint, and into clicks, which run the
 * content bindings before the code listeners.
 */
#include "platform/ui/Button.h"

namespace fp {

// m_pressed is not in the list either, so a copy made during a press starts out unpressed.
Button::Button(const Button& other)
    : ComponentOf<Button>(other),
      PointerDownHandler(other),
      PointerUpHandler(other),
      PointerClickHandler(other),
      interactable(other.interactable),
      onClick(other.onClick),
      targetGraphic(other.targetGraphic),
      normalColor(other.normalColor),
      pressedColor(other.pressedColor),
      disabledColor(other.disabledColor) {}

Color Button::stateTint() const {
    // Tested first: a button made non-interactable while held shows the disabled colour although
    // m_pressed is still true.
    if (!interactable) return disabledColor;
    return m_pressed ? pressedColor : normalColor;
}

void Button::click() {
    if (!isPressable()) return;
    // Copies: a handler may add listeners or change the bindings while they run.
    auto bindings = onClick;
    for (const Binding& binding : bindings) binding.invoke();
    auto listeners = m_listeners;
    for (auto& listener : listeners)
        if (listener) listener();
}

void Button::onPointerDown(PointerEventData&) { m_pressed = isPressable(); }

void Button::onPointerUp(PointerEventData&) { m_pressed = false; }

void Button::onPointerClick(PointerEventData&) { click(); }

}  // namespace fp
