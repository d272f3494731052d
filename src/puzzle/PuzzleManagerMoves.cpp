// PuzzleManager: putting all pieces back and ejecting all. Eject-all brings every piece that is
// not fitted out onto the play area, each flying to its laid-out spot; put-all sends the pieces
// lying out towards the two holder panels. Either move ends for every piece at the first
// arrival, which comes sooner the more the model is zoomed in.
#include <algorithm>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {

// Squared arrival distances at model scale 1: 2 units from a spot, 6 from a landing point.
constexpr float kOutArrivalSquared = 4.0f;
constexpr float kInArrivalSquared = 36.0f;
// Each frame a moving piece covers this fraction of its remaining way per second of frame.
constexpr float kMoveRate = 2.0f;

std::string formatDistance(float d2) {
    std::ostringstream out;
    out << d2;
    return out.str();
}

}  // namespace

bool PuzzleManager::Is_Moving() const { return isAllIn || isAllOut; }

Vec3 PuzzleManager::ejectStartPosition(int i) {
    const float column = 40.0f * static_cast<float>(i / 5);
    const float x = i % 2 == 1 ? 240.0f + column : -240.0f - column;
    return {x, 60.0f * static_cast<float>(i % 5), 0.0f};
}

void PuzzleManager::endMoves() {
    isAllOut = false;
    isAllIn = false;
    list_MovingIdx.clear();
}

void PuzzleManager::Set_AllOut() {
    if (isAllIn || isAllOut) return;
    list_MovingIdx.clear();
    for (int i = 0; i < m_iPuzzleSize && i < static_cast<int>(m_Pieces.size()); ++i) {
        Piece& piece = m_Pieces[static_cast<size_t>(i)];
        if (piece.isSet || !piece.Obj) continue;
        piece.Obj->setActive(true);
        if (!piece.isEnabled) piece.Tr->setLocalPosition(ejectStartPosition(i));
        piece.isEnabled = true;
        list_MovingIdx.push_back(i);
    }
    isAllOut = true;
}

void PuzzleManager::Set_AllIn() {
    if (isAllIn || isAllOut) return;
    list_MovingIdx.clear();
    for (int i = 0; i < m_iPuzzleSize && i < static_cast<int>(m_Pieces.size()); ++i) {
        const Piece& piece = m_Pieces[static_cast<size_t>(i)];
        if (!piece.isSet && piece.isEnabled) list_MovingIdx.push_back(i);
    }
    isAllIn = true;
}

void PuzzleManager::Move_AllOut() {
    if (list_MovingIdx.empty()) {
        endMoves();
        return;
    }
    const float t = std::clamp(kMoveRate * engine().time().deltaTime(), 0.0f, 1.0f);
    const float arrival = kOutArrivalSquared * (tr_Object ? tr_Object->localScale().x : 1.0f);
    for (size_t k = 0; k < list_MovingIdx.size(); ++k) {
        const int i = list_MovingIdx[k];
        if (i < 0 || i >= static_cast<int>(m_Pieces.size()) || !m_Pieces[static_cast<size_t>(i)].Tr) continue;
        Piece& piece = m_Pieces[static_cast<size_t>(i)];
        const Vec3 moved = glm::mix(piece.Tr->localPosition(), piece.Pos, t);
        piece.Tr->setLocalPosition(moved);
        const Vec3 left = piece.Pos - moved;
        const float d2 = glm::dot(left, left);
        if (d2 < arrival) {
            piece.Tr->setLocalPosition(piece.Pos);
            endMoves();
            engine().log().write("moving out done..." + formatDistance(d2));
            return;
        }
    }
}

void PuzzleManager::Move_AllIn() {
    if (list_MovingIdx.empty()) {
        endMoves();
        return;
    }
    const float t = std::clamp(kMoveRate * engine().time().deltaTime(), 0.0f, 1.0f);
    const float arrival = kInArrivalSquared * (tr_Object ? tr_Object->localScale().x : 1.0f);
    for (size_t k = 0; k < list_MovingIdx.size(); ++k) {
        const int i = list_MovingIdx[k];
        if (i < 0 || i >= static_cast<int>(m_Pieces.size()) || !m_Pieces[static_cast<size_t>(i)].Tr) continue;
        Piece& piece = m_Pieces[static_cast<size_t>(i)];
        // The landing point follows the place in the list, not the piece.
        const Vec3& landing = m_vHolderPos[k % m_vHolderPos.size()];
        const Vec3 moved = glm::mix(piece.Tr->localPosition(), landing, t);
        piece.Tr->setLocalPosition(moved);
        const Vec3 left = landing - moved;
        if (glm::dot(left, left) < arrival) {
            engine().log().write("moving in done..." + std::to_string(i));
            for (int j : list_MovingIdx) {
                if (j < 0 || j >= static_cast<int>(m_Pieces.size())) continue;
                Piece& back = m_Pieces[static_cast<size_t>(j)];
                back.isEnabled = false;
                if (back.Obj) back.Obj->setActive(false);
            }
            endMoves();
            activate_UIBones();
            return;
        }
    }
}

}  // namespace fp
