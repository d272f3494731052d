// PuzzleManager: the pointer during play and on the result screen. One finger drags a loose
// piece over a plane parallel to the screen, or turns the model; two fingers or the wheel
// zoom it; two arrow buttons shift it sideways.
#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {
// In world units; a piece or model farther along the ray than this cannot be picked.
constexpr float kPickRayLength = 500.0f;
// Set_Piece multiplies by this, and holdPointer or releasePointer divides by it again. A new way
// of ending a drag that keeps the piece in play must divide too, or the piece grows by a quarter
// with each pick-up.
constexpr float kHeldEnlargement = 1.25f;
}  // namespace

// Without a camera, or when the ray misses m_Plane, the result is {0, 0}, which a caller cannot
// tell from a real hit at the origin.
Vec2 PuzzleManager::Get_PositionOnPlane() {
    if (!mainCamera) return {0, 0};
    Ray ray = mainCamera->screenPointToRay(engine().input().mousePosition());
    float enter = 0;
    if (!m_Plane.raycast(ray, enter)) return {0, 0};
    Vec3 p = ray.getPoint(enter);
    return {p.x, p.y};
}

Vec2 PuzzleManager::Get_CameraBound() {
    if (!mainCamera) return {0, 0};
    Ray ray = mainCamera->screenPointToRay(Vec3(0, 0, 0));
    float enter = 0;
    if (!m_Plane.raycast(ray, enter)) return {0, 0};
    Vec3 p = ray.getPoint(enter);
    return {p.x, p.y};
}

// m_fZCoord is the screen depth of the selected piece's place, stored by Set_Piece. The held piece
// thus moves at the depth of its place, and the child only has to match it sideways and in height.
Vec3 PuzzleManager::Get_MouseWorldPos() {
    m_vMousePos.z = m_fZCoord;
    return mainCamera ? mainCamera->screenToWorldPoint(m_vMousePos) : Vec3(0);
}

// Grows with the square of the depth: z = 100 gives 1.25 and z = -100 gives 0.75. Between -1 and 1
// it is exactly 1, and the cap of 0.9 keeps it from falling below 0.1, reached near z = -190.
float PuzzleManager::depthFactor(float z) {
    float d = 0.005f * z;
    if (z > 1) return 1 + d * d;
    if (z > -1) return 1;
    return 1 - std::min(d * d, 0.9f);
}

// Goes through the whole hit list, not just its first entry, so a tagged node counts even when
// other UI is hit along with it.
bool PuzzleManager::isPointerOverTagged(Vec2 screenPoint, const std::string& tag) const {
    auto* events = engine().service<EventSystem>();
    if (!events) return false;
    for (const UiHit& hit : events->raycastAll(screenPoint))
        if (hit.node && hit.node->compareTag(tag)) return true;
    return false;
}

bool PuzzleManager::isPointerOverHolder(Vec2 screenPoint) const { return isPointerOverTagged(screenPoint, tagHolder); }

// An open question lies over a blocker that covers the whole screen: a touch anywhere but on
// the question's own buttons changes nothing of the puzzle.
bool PuzzleManager::isPointerOnPopupBlocker(Vec2 screenPoint) const {
    return isPointerOverTagged(screenPoint, kTagPopupBlocker);
}

// At most one of press, hold and release runs per call, so the frame of the press does not drag
// yet. The wheel is handled apart from them and also zooms during a drag.
void PuzzleManager::onMouseEvent() {
    Input& input = engine().input();
    if (input.getButtonDown("Fire1"))
        pressPointer();
    else if (input.getButton("Fire1"))
        holdPointer();
    else if (input.getButtonUp("Fire1"))
        releasePointer();
    float wheel = input.getAxis("Mouse ScrollWheel");
    if (wheel != 0) Do_Scale(wheel);
}

// Decides what the rest of the gesture does: isHit lets holdPointer act, and isPiece chooses
// between dragging a piece and turning the model.
void PuzzleManager::pressPointer() {
    Vec3 pointer = engine().input().mousePosition();
    if (isPointerOnPopupBlocker({pointer.x, pointer.y})) {
        isHit = false;
        m_vPrevious = {pointer.x, pointer.y};
        return;
    }
    RaycastHit hit;
    if (mainCamera && Physics::raycast(*scene(), mainCamera->screenPointToRay(pointer), kPickRayLength, hit)) {
        if (hit.tag == tagPiece) {
            // The hit mesh's parent is the loose piece "Piece_<k>".
            Node* parent = hit.node ? hit.node->parent() : nullptr;
            const std::string name = parent ? parent->name() : std::string();
            int idx = -1;
            // Skips the six characters of "Piece_", so "Piece_12" gives 12. That number is also
            // the index in m_Pieces, since the shuffle in Create_PuzzleObject swaps spots and ids
            // but leaves names and entries in place. Text that is not a number would read as 0, so
            // the names must keep this form.
            if (name.size() > 6) idx = std::atoi(name.c_str() + 6);
            if (idx >= 0 && idx < m_iPuzzleSize) Set_Piece(idx);
        } else if (hit.tag == tagCombined || hit.tag == tagCompleted) {
            isHit = true;
            isPiece = false;
        } else {
            isHit = false;
        }
    }
    m_vPrevious = {pointer.x, pointer.y};
}

void PuzzleManager::holdPointer() {
    if (!isHit) return;
    Vec3 pointer = engine().input().mousePosition();
    // Must be stored before dragging or turning, as Get_MouseWorldPos and turnModel both read it.
    m_vMousePos = pointer;
    isHolder = isPointerOverHolder({pointer.x, pointer.y});
    if (isPiece) {
        if (m_iSelected < 0 || m_iSelected >= static_cast<int>(m_Pieces.size())) return;
        Piece& held = m_Pieces[static_cast<size_t>(m_iSelected)];
        if (isHolder) {
            // Dropped onto a holder panel: the piece goes back into its button.
            set_ButtonObject(m_iSelected);
            // The enlargement is undone here because clearing isHit below makes releasePointer
            // skip this piece.
            held.Tr->setLocalScale(held.Tr->localScale() / kHeldEnlargement);
            held.Obj->setActive(false);
            isHit = isPiece = false;
            if (eff_Fiery) eff_Fiery->setActive(false);
        }
        dragHeldPiece(held);
    } else if (!isHolder) {
        turnModel();
    }
    // Moves on even over a holder panel, where the model does not turn; otherwise the model would
    // jump by the whole skipped way once the finger left the panel.
    m_vPrevious = {m_vMousePos.x, m_vMousePos.y};
}

// A pointer beyond the bounds puts the piece 10 units inside the edge: with a bound of 200, x =
// 230 becomes 190. The lower edge lies 40 units further out, so with a bound of 100, y = -150
// becomes -130. Outside, the clamped point is set as a local position with z kept; inside, the
// piece follows the pointer in world space.
void PuzzleManager::dragHeldPiece(Piece& piece) {
    Vec2 p = Get_PositionOnPlane();
    float bx = m_vCameraBound.x, by = m_vCameraBound.y;
    float x1 = p.x > bx ? bx - 10 : p.x;
    float x2 = x1 < -bx ? 10 - bx : x1;
    float y1 = p.y > by ? by - 10 : p.y;
    float y2 = y1 < -40 - by ? -30 - by : y1;
    bool outside = p.x > bx || x1 < -bx || p.y > by || y1 < -40 - by;
    float z = piece.Tr->localPosition().z;
    float e = depthFactor(z);
    if (outside)
        piece.Tr->setLocalPosition({e * (x2 + m_vOffset.x), e * (y2 + m_vOffset.y), z});
    else
        piece.Tr->setPosition(Get_MouseWorldPos() + e * m_vOffset);
    if (eff_Fiery) eff_Fiery->setLocalPosition(piece.Tr->localPosition());
}

// The axes come from the panel, not the model, so a sideways drag turns it the same way on screen
// however it already lies. A drag of 100 pixels to the right gives an angle of about -28.6. No
// frame time enters, since the movement since the last frame already contains it.
void PuzzleManager::turnModel() {
    if (!tr_Object || !tr_Panel) return;
    float dx = m_vMousePos.x - m_vPrevious.x;
    float dy = m_vMousePos.y - m_vPrevious.y;
    m_vMoved.y = -0.5f * dx;
    m_vMoved.x = 0.5f * dy;
    if (dx != 0 || dy != 0) {
        tr_Object->rotate(tr_Panel->up(), m_vMoved.y * 57.29578f * 0.01f, Space::World);
        tr_Object->rotate(tr_Panel->right(), m_vMoved.x * 57.29578f * 0.01f, Space::World);
    }
    Rotate_EnabledPieces();
}

// Runs only for a drag still open: a fit or a return to the holder has cleared isHit before, so
// the enlargement is not taken off twice.
void PuzzleManager::releasePointer() {
    if (!isHit) return;
    isHit = false;
    if (!isPiece || m_iSelected < 0 || m_iSelected >= static_cast<int>(m_Pieces.size())) return;
    Piece& held = m_Pieces[static_cast<size_t>(m_iSelected)];
    held.Tr->setLocalScale(held.Tr->localScale() / kHeldEnlargement);
    held.Tr->setPosition(held.Tr->position() - m_vOffset);
    if (eff_Fiery) eff_Fiery->setActive(false);
}

void PuzzleManager::Set_Piece(int idx) {
    if (idx < 0 || idx >= static_cast<int>(m_Pieces.size()) || !tr_Object) return;
    isHit = true;
    isPiece = true;
    m_iSelected = idx;
    Piece& piece = m_Pieces[static_cast<size_t>(idx)];
    piece.Obj->setActive(true);
    piece.isEnabled = true;
    // The loose piece takes the model's rotation, so it already faces as its place does and needs
    // only to be moved there.
    piece.Tr->setLocalRotation(tr_Object->localRotation());
    if (mainCamera) m_fZCoord = mainCamera->worldToScreenPoint(m_Combined[static_cast<size_t>(idx)].Tr->position()).z;
    piece.Tr->setPosition(Get_MouseWorldPos());
    piece.Tr->setLocalScale(piece.Tr->localScale() * kHeldEnlargement);
    if (eff_Fiery) {
        eff_Fiery->setActive(true);
        eff_Fiery->setLocalPosition(piece.Tr->localPosition());
    }
    // In hint mode the first piece picked becomes the hinted one. Enable_Hint reads m_iSelected,
    // so this must follow its assignment above.
    if (isShowHint && m_iHintIdx < 0) Enable_Hint();
}

// Gives the pieces lying out the model's rotation and puts them at one common depth, taken from
// the place of the last selected piece. Until a piece has been selected there is no such depth,
// and nothing changes.
void PuzzleManager::Rotate_EnabledPieces() {
    if (!tr_Object || m_iSelected < 0 || m_iSelected >= static_cast<int>(m_Combined.size())) return;
    float depth = m_Combined[static_cast<size_t>(m_iSelected)].Tr->position().z - tr_Object->localPosition().z;
    for (int i = 0; i < m_iPuzzleSize && i < static_cast<int>(m_Pieces.size()); ++i) {
        Piece& piece = m_Pieces[static_cast<size_t>(i)];
        if (piece.isSet || !piece.isEnabled) continue;
        piece.Tr->setLocalRotation(tr_Object->localRotation());
        Vec3 p = piece.Tr->localPosition();
        piece.Tr->setLocalPosition({p.x, p.y, depth});
    }
}

void PuzzleManager::Do_Scale(float sFactor) {
    if (!tr_Object) return;
    float s = tr_Object->localScale().x + sFactor;
    // At scale 3.0 a step of 0.2 leaves the model at 3.0 rather than moving it to the limit. Both
    // limits are themselves excluded.
    if (s >= 3.1f || s <= 1.0f) return;  // a step that would leave the range is dropped whole
    tr_Object->setLocalScale(tr_Object->localScale() + Vec3(sFactor));
    // The same 0.8 as in Create_PuzzleObject keeps loose pieces smaller than their places. Hidden
    // pieces are scaled as well, so one taken out later matches the current zoom.
    float pieceScale = s * scaleFactor * 0.8f;
    for (auto& piece : m_Pieces)
        if (piece.Tr) piece.Tr->setLocalScale({pieceScale, pieceScale, pieceScale});
}

// Zooms by the change in the gap between two fingers. The second finger's phase drives it: its
// touch-down only stores the gap, and later frames compare with that.
void PuzzleManager::onTouchEvent() {
    Input& input = engine().input();
    if (input.touchCount() < 2) return;
    m_Touches[0] = input.touch(0);
    m_Touches[1] = input.touch(1);
    if (isPointerOnPopupBlocker(m_Touches[0].position) || isPointerOnPopupBlocker(m_Touches[1].position)) return;
    float distance = glm::distance(m_Touches[0].position, m_Touches[1].position);
    switch (m_Touches[1].phase) {
        case TouchPhase::Moved:
        case TouchPhase::Stationary: {
            m_fMovedDistance = distance;
            // A gap 40 pixels wider in a frame of 0.025 s adds 0.1 to the scale; a shrinking gap
            // gives a negative step.
            float f = (m_fMovedDistance - m_fDistance) * engine().time().deltaTime() * 0.1f;
            if (f != 0) Do_Scale(f);
            m_fDistance = m_fMovedDistance;
            break;
        }
        case TouchPhase::Began:
            m_fDistance = distance;
            m_fMovedDistance = 0;
            break;
        case TouchPhase::Ended:
            // The finger that stays down becomes the reference for turning, so the model does not
            // jump by the distance between the two fingers. The first finger's lift is handled the
            // same way below.
            m_vPrevious = m_Touches[0].position;
            m_fMovedDistance = m_fDistance = 0;
            break;
        case TouchPhase::Cancelled:
            break;
    }
    if (m_Touches[0].phase == TouchPhase::Ended) {
        m_vPrevious = m_Touches[1].position;
        m_fMovedDistance = m_fDistance = 0;
    }
}

void PuzzleManager::Button_Left() {
    // Tested before the step, so -4 may still become -5: the position runs from -5 to 5, which
    // Do_MoveTr turns into -250 to 250 units.
    if (m_iTrPosition < -4) return;
    m_iMovingTr = -1;
    --m_iTrPosition;
    setTrPositionText();
}

void PuzzleManager::Button_Right() {
    if (m_iTrPosition > 4) return;
    m_iMovingTr = 1;
    ++m_iTrPosition;
    setTrPositionText();
}

// Covers about 100 units a second, so one press of 50 units takes half a second. Frames longer
// than 0.1 s are capped at 10 units, and passing the target lands exactly on it.
void PuzzleManager::Do_MoveTr() {
    if (!tr_Object) return;
    Vec3 p = tr_Object->localPosition();
    float target = 50.0f * static_cast<float>(m_iTrPosition);
    float t = std::min(1.0f, 10.0f * engine().time().deltaTime());
    float x = p.x;
    if (m_iMovingTr == 1) {
        x += 10 * t;
        if (x >= target) {
            x = target;
            m_iMovingTr = 0;
        }
    } else {
        // A direction of 0 comes here too: a model resting on its target steps left, counts as
        // arrived and is put back.
        x -= 10 * t;
        if (x <= target) {
            x = target;
            m_iMovingTr = 0;
        }
    }
    tr_Object->setLocalPosition({x, p.y, p.z});
}

Quat PuzzleManager::Get_RotationOfPuzzle() const { return tr_Object ? tr_Object->localRotation() : Quat(1, 0, 0, 0); }

}  // namespace fp
