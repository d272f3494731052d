#pragma once
// The scale of each piece's model in its holder button: one table per difficulty, a row per
// dinosaur, a column per piece index. Three rows are fixed by the game's design (the asset tool
// orders those stages' pieces to fit them); the asset tool measures every other row from the
// pieces it makes and writes it to "ui_scales.json". The game and the asset tool both read this.
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "data/StageCatalogue.h"

namespace fp {

// A difficulty's table has a column for each piece of its largest stage.
constexpr int buttonScaleColumns(int difficulty) {
    int most = 0;
    for (int dinosaur = 0; dinosaur < kDinosaurCount; ++dinosaur)
        most = std::max(most, static_cast<int>(kPiecesPerStage[static_cast<size_t>(stageIndex(dinosaur, difficulty))]));
    return most;
}

inline constexpr int kEasyScaleColumns = buttonScaleColumns(0);
inline constexpr int kNormalScaleColumns = buttonScaleColumns(1);
inline constexpr int kHardScaleColumns = buttonScaleColumns(2);

// The fixed row of a stage, one value per piece, or an empty list for a measured row.
inline std::vector<int> fixedButtonScales(int stage) {
    auto runs = [](std::initializer_list<std::pair<int, int>> valueAndTimes) {
        std::vector<int> row;
        for (const auto& [value, times] : valueAndTimes) row.insert(row.end(), static_cast<size_t>(times), value);
        return row;
    };
    switch (stage) {
        case stageIndex(0, 0):  // Easy Triceratops
            return {40, 40, 30, 25, 35, 35, 35, 30, 60, 30, 30, 40, 40};
        case stageIndex(1, 1):  // Normal Apatosaurus
            return {30, 30, 30, 30, 22, 25, 25, 25, 60, 60, 20, 20, 20, 20, 20, 18, 25, 22, 22, 18, 18, 17, 20};
        case stageIndex(4, 2):  // Hard Tyrannosaurus
            return runs({{90, 4}, {40, 4}, {60, 12}, {40, 8}, {60, 5}, {40, 15}});
        default:
            return {};
    }
}

}  // namespace fp
