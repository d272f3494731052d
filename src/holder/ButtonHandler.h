#pragma once
// A piece button of a holder panel. While a finger is down on it, the piece model in the button
// lifts up and to the left of the finger and follows it; once the finger is more than 70 units
// to the left or right of the button's centre, the model disappears from the button and the
// loose piece of the puzzle takes over under the finger (through set_Piece). Up and down never
// pull a piece out, and a drag that starts on a button never scrolls the panel.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"
#include "puzzle/GameCallbacks.h"

namespace fp {

class RectTransform;

class ButtonHandler : public ComponentOf<ButtonHandler>, public PointerDownHandler, public PointerUpHandler, public DragHandler {
public:
    int32_t m_Index = 0;  // the piece index of the button's piece

    ButtonHandler() = default;
    // A copy takes the field values only: it looks up and binds its own.
    ButtonHandler(const ButtonHandler& other) : ComponentOf<ButtonHandler>(other), m_Index(other.m_Index) {}

    void awake() override;

    // The piece and its model node; the holder panels call it right after making the button.
    void Set_Button(int32_t idx, Node* tr);

    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;

private:
    bool isModelShown() const;

    RectTransform* rect_Rect = nullptr;
    Node* tr_Bone = nullptr;
    bool isDragging = false;
    Vec2 m_vMovedPos{0, 0};
    Vec2 m_vFingerSize{-25, 25};
    dlg_SetPiece set_Piece;
};

}  // namespace fp
