/*
 * Moves a piece model with the finger and hands the piece to PuzzleManager at most once per press.
 * awake() binds the callback and Set_Button supplies the model; the pointer methods then work on
 * both. isDragging means that the piece has already left, not that a drag is going on.
 */
#include "holder/ButtonHandler.h"

#include "feedback/UISoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {
// Sideways distance from the button's centre beyond which the piece leaves the panel.
constexpr float kHandOverDistance = 70.0f;
constexpr float kModelDepth = -50.0f;  // in front of the button, towards the interface camera
}  // namespace

void ButtonHandler::awake() {
    rect_Rect = node()->getComponent<RectTransform>();
    if (!rect_Rect) engine().log().write("ButtonHandler on " + node()->path() + ": no rectangle, its piece cannot be pulled out");
    Node* managerNode = scene() ? scene()->find("PuzzleManager") : nullptr;
    if (auto* manager = managerNode ? managerNode->getComponent<PuzzleManager>() : nullptr)
        set_Piece = dlg_SetPiece([manager](int32_t idx) { manager->Set_Piece(idx); });
    else
        engine().log().write("ButtonHandler on " + node()->path() + ": no PuzzleManager to hand its piece to");
    m_vFingerSize = {-25, 25};
}

void ButtonHandler::Set_Button(int32_t idx, Node* tr) {
    m_Index = idx;
    tr_Bone = tr;
}

bool ButtonHandler::isModelShown() const { return tr_Bone && tr_Bone->activeSelf(); }

void ButtonHandler::onPointerDown(PointerEventData&) {
    if (tr_Bone) tr_Bone->setLocalPosition({m_vFingerSize.x, m_vFingerSize.y, tr_Bone->localPosition().z});
    UISoundManager::play_UISound(static_cast<int32_t>(UISoundManager::UISOUND_IDX::Button));
}

void ButtonHandler::onDrag(PointerEventData& data) {
    if (isDragging || !isModelShown() || !rect_Rect) return;
    Vec2 local(0, 0);
    if (!rect_Rect->screenPointToLocal(data.position, data.pressEventCamera, local)) return;
    m_vMovedPos = local;
    tr_Bone->setLocalPosition({m_vMovedPos.x + m_vFingerSize.x, m_vMovedPos.y + m_vFingerSize.y, kModelDepth});
    // Measures the finger, not the shifted model: at x = 60 the model is drawn at 35 and stays, at
    // x = 71 the piece is handed over.
    if (m_vMovedPos.x > kHandOverDistance || m_vMovedPos.x < -kHandOverDistance) {
        isDragging = true;
        // Centred before it is hidden, so the model is in place when it is shown again.
        tr_Bone->setLocalPosition({0, 0, kModelDepth});
        tr_Bone->setActive(false);
        set_Piece(m_Index);
    }
}

void ButtonHandler::onPointerUp(PointerEventData&) {
    // Cleared even when the model is hidden, as it is after a hand-over; otherwise onDrag would
    // ignore the next press.
    isDragging = false;
    if (isModelShown()) tr_Bone->setLocalPosition({0, 0, kModelDepth});
}

}  // namespace fp
