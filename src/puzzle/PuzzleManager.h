#pragma once
// The controller of the puzzle scene "scPuzzle" on the node "PuzzleManager". It holds the
// state the other components of the game share (the saved progress, the scene state, the open
// popup, the current dinosaur or stage and the language) and the stage tables. Its work is
// split over source files by concern; the saved progress is in PuzzleManagerSave.cpp.
#include <array>
#include <cstdint>
#include <string>

#include "data/GameData.h"
#include "data/StageCatalogue.h"
#include "platform/core/Component.h"

namespace fp {

class PuzzleManager : public ComponentOf<PuzzleManager> {
public:
    using GameData = fp::GameData;

    enum class PuzzleState : int32_t { Title = 0, Menu = 1, Play = 2, Result = 3, Collection = 4 };
    enum class PopupIdx : int32_t { None = 0, Quit = 1, Restart = 2, Exit = 3, HintGuide = 4, Condition = 5 };

    // Shared state, kept across scene changes.
    static GameData savedGame;
    static PuzzleState puzzleState;
    static PopupIdx popupIdx;
    static const std::array<std::array<std::string, kDinosaurCount>, kLanguageCount> str_Names;  // [language][dinosaur]
    static int32_t m_Index;     // dinosaur index while the menu shows; stage index while a stage is played
    static int32_t m_Language;  // 0 English, 1 Korean

    PuzzleManager();

    void awake() override;
    void start() override;

    // False until the puzzle scene has loaded the progress once (the park may start on its own).
    static bool Is_SavedGameLoaded() { return s_isSavedGameLoaded; }
    // Puts the shared state back as it is when the app starts (for tests).
    static void ResetStatics();

private:
    friend struct PuzzleManagerTestAccess;

    void LoadGame();
    void SaveGame();

    static bool s_isSavedGameLoaded;

    std::string tagCombined;
    std::string tagPiece;
    std::string tagCompleted;
    std::string tagHolder;
    std::string isNewDino;
    std::array<int32_t, kStageCount> m_iNumPieces{};
    std::array<float, kDinosaurCount> m_fScaleFactors{};
    float scaleFactor = 0;
};

}  // namespace fp
