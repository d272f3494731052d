/*
 * Gives the tests static doors into PuzzleManager's private state, so that the manager's own
 * interface need not widen for them. The fixtures and the save tests pass in the manager they run;
 * helpers that are static in the manager need none. The piece and place lists come back as mutable
 * references into the manager, the number tables as const ones.
 */
#pragma once
// What the tests read of PuzzleManager's private state.
#include "puzzle/PuzzleManager.h"

namespace fp {

struct PuzzleManagerTestAccess {
    using Piece = PuzzleManager::Piece;
    // A save, and the wait for the disk's answer.
    static void SaveGame(PuzzleManager& pm) {
        pm.SaveGame();
        // The save is written by the engine's disk writer, so a test that read the file without
        // this wait could still find the old record.
        pm.engine().diskWriter().finish();
    }
    static const std::array<int32_t, kStageCount>& numPieces(const PuzzleManager& pm) { return pm.m_iNumPieces; }
    static const std::array<float, kDinosaurCount>& scaleFactors(const PuzzleManager& pm) { return pm.m_fScaleFactors; }
    // Shares its index with pieces(): places(pm)[p] is where pieces(pm)[p] belongs.
    static std::vector<Piece>& places(PuzzleManager& pm) { return pm.m_Combined; }
    static std::vector<Piece>& pieces(PuzzleManager& pm) { return pm.m_Pieces; }
    static const std::vector<int32_t>& buttonOrder(const PuzzleManager& pm) { return pm.m_ButtonOrder; }
    static bool isFading(const PuzzleManager& pm) { return pm.isFading; }
    static bool isHit(const PuzzleManager& pm) { return pm.isHit; }
    static bool isPiece(const PuzzleManager& pm) { return pm.isPiece; }
    static int32_t selected(const PuzzleManager& pm) { return pm.m_iSelected; }
    static int32_t puzzleCount(const PuzzleManager& pm) { return pm.m_iPuzzleCount; }
    static int32_t trPosition(const PuzzleManager& pm) { return pm.m_iTrPosition; }
    static int32_t movingTr(const PuzzleManager& pm) { return pm.m_iMovingTr; }
    static Vec2 cameraBound(const PuzzleManager& pm) { return pm.m_vCameraBound; }
    static Node* model(const PuzzleManager& pm) { return pm.tr_Object; }
    static Node* playArea(const PuzzleManager& pm) { return pm.tr_Panel; }
    static Node* completed(const PuzzleManager& pm) { return pm.obj_Completed; }
    static float scaleFactor(const PuzzleManager& pm) { return pm.scaleFactor; }
    // Multiplied by (-25, 25, 0) it gives a held piece's offset from the pointer, which the
    // fixtures subtract to aim.
    static float depthFactor(float z) { return PuzzleManager::depthFactor(z); }
    static Vec3 spot(int k) { return PuzzleManager::spotPosition(k); }
    // Piece 7 starts at (280, 120, 0): odd goes right, 7 / 5 adds one column of 40, 7 % 5 gives
    // two rows of 60.
    static Vec3 ejectStart(int i) { return PuzzleManager::ejectStartPosition(i); }
    static void checkPuzzle(PuzzleManager& pm) { pm.Check_Puzzle(); }
    static void doScale(PuzzleManager& pm, float f) { pm.Do_Scale(f); }
};

}  // namespace fp
