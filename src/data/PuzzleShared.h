#pragma once
// What the puzzle scene's controller shares with the other components of the game: the saved
// progress, the scene state, the open popup, the current dinosaur or stage, the language, the
// dinosaur names and the unlock table. PuzzleManager exposes all of it under its own name
// (PuzzleManager::m_Index ...); components that only read or write this state include this
// header instead of the controller's. Static, so it keeps its values across scene changes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/StageCatalogue.h"

namespace fp {

namespace detail {
inline std::array<std::array<std::string, kDinosaurCount>, kLanguageCount> dinosaurNameTable() {
    std::array<std::array<std::string, kDinosaurCount>, kLanguageCount> names;
    for (size_t language = 0; language < names.size(); ++language)
        for (size_t dinosaur = 0; dinosaur < names[language].size(); ++dinosaur)
            names[language][dinosaur] = std::string(kDinosaurNames[language][dinosaur]);
    return names;
}
}  // namespace detail

struct PuzzleShared {
    enum class PuzzleState : int32_t { Title = 0, Menu = 1, Play = 2, Result = 3, Collection = 4 };
    enum class PopupIdx : int32_t { None = 0, Quit = 1, Restart = 2, Exit = 3, HintGuide = 4, Condition = 5 };
    using NameTable = std::array<std::array<std::string, kDinosaurCount>, kLanguageCount>;  // [language][dinosaur]

    inline static GameData savedGame;
    inline static PuzzleState puzzleState = PuzzleState::Title;
    inline static PopupIdx popupIdx = PopupIdx::None;
    inline static const NameTable str_Names = detail::dinosaurNameTable();
    inline static int32_t m_Index = 0;     // dinosaur index while the menu shows; stage index while a stage is played
    inline static int32_t m_Language = 0;  // 0 English, 1 Korean

    // What a completion of `stage` opens: stages made playable and the park dinosaur (-1: none).
    struct Unlock {
        std::vector<int> stages;
        int dinosaur = -1;
    };
    static const Unlock& unlocksOf(int stage) {
        static const std::array<Unlock, kStageCount> table = {{
            {{1}, 0},        {{2}, -1},       {{3}, 2},        {{4, 6}, -1},  {{5}, -1},      {{10, 11}, -1},
            {{7}, -1},       {{8}, -1},       {{9}, -1},       {{15}, 3},     {{}, 4},        {{12, 13}, 5},
            {{14}, -1},      {{}, 1},         {{16}, -1},      {{17}, -1},    {{}, -1},       {{}, -1},
        }};
        static const Unlock none;
        return stage >= 0 && stage < kStageCount ? table[static_cast<size_t>(stage)] : none;
    }
};

}  // namespace fp
