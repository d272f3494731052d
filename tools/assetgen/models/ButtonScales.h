#pragma once
// The scale of each piece's model in its holder button, by stage and piece index. Three rows
// are fixed by the game's design; the pieces of those stages are ordered to fit them. Every
// other row comes from the pieces' sizes.
#include <vector>

namespace assetgen {

inline constexpr int kStageCount = 18;
inline constexpr int kPiecesPerStage[kStageCount] = {13, 13, 14, 14, 13, 14, 22, 23, 24,
                                                     23, 24, 24, 46, 42, 44, 42, 48, 44};
inline constexpr int kTableColumns[3] = {14, 24, 48};  // easy, normal, hard

// The fixed row of a stage, or an empty list.
std::vector<int> fixedButtonScales(int stage);

}  // namespace assetgen
