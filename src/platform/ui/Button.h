#pragma once
// A button: clicks when a press is released over it, while it is pressable (interactable, and
// active and enabled). A click calls the handlers content bound to it (onClick), then the
// callbacks code added. A drag that a scroll view around the button takes over is no click.
//
// The renderer tints the target graphic by the button's state (stateTint).
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/ui/PointerEvents.h"

namespace fp {

class Graphic;

class Button : public ComponentOf<Button>, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
public:
    bool interactable = true;
    std::vector<Binding> onClick;
    Graphic* targetGraphic = nullptr;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    Button() = default;
    // Copies keep what content gave; callbacks added by code stay with the original.
    Button(const Button& other);

    bool isPressable() const { return interactable && isActiveAndEnabled(); }
    bool isPressed() const { return m_pressed; }
    Color stateTint() const;

    void addListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
    void removeAllListeners() { m_listeners.clear(); }
    // Clicks the button as a release over it would (nothing when it is not pressable).
    void click();

    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onPointerClick(PointerEventData& data) override;
    void onDisable() override { m_pressed = false; }

private:
    std::vector<std::function<void()>> m_listeners;
    bool m_pressed = false;
};

}  // namespace fp
