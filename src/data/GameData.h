#pragma once
// The player's progress: which stages may be played, how often each was completed and which
// dinosaurs live in the park. PuzzleManager keeps it as PuzzleManager::GameData.
#include <array>
#include <cstdint>

#include "data/StageCatalogue.h"

namespace fp {

struct GameData {
    std::array<bool, kStageCount> isPlayable{};     // by stage index
    std::array<int32_t, kStageCount> Completed{};   // completions by stage index
    std::array<bool, kDinosaurCount> isDinosaur{};  // by dinosaur index

    bool operator==(const GameData&) const = default;
};

}  // namespace fp
