/*
 * Builds stage and piece asset paths from their numbers, without checking either range.
 */
#include "data/StageCatalogue.h"

namespace fp {

std::string pieceFolder(int stage) { return "Fossils/Puzzle_" + std::to_string(stage); }

std::string pieceAssetPath(int stage, int piece) {
    return pieceFolder(stage) + "/Piece_" + std::to_string(piece);
}

}  // namespace fp
