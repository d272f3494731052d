#include "puzzle/PuzzleManager.h"

#include "data/StoredSettings.h"
#include "platform/core/Engine.h"

namespace fp {

namespace {
std::array<std::array<std::string, kDinosaurCount>, kLanguageCount> makeNames() {
    std::array<std::array<std::string, kDinosaurCount>, kLanguageCount> names;
    for (size_t language = 0; language < names.size(); ++language)
        for (size_t dinosaur = 0; dinosaur < names[language].size(); ++dinosaur)
            names[language][dinosaur] = std::string(kDinosaurNames[language][dinosaur]);
    return names;
}
}  // namespace

PuzzleManager::GameData PuzzleManager::savedGame;
PuzzleManager::PuzzleState PuzzleManager::puzzleState = PuzzleManager::PuzzleState::Title;
PuzzleManager::PopupIdx PuzzleManager::popupIdx = PuzzleManager::PopupIdx::None;
const std::array<std::array<std::string, kDinosaurCount>, kLanguageCount> PuzzleManager::str_Names = makeNames();
int32_t PuzzleManager::m_Index = 0;
int32_t PuzzleManager::m_Language = 0;
bool PuzzleManager::s_isSavedGameLoaded = false;

PuzzleManager::PuzzleManager()
    : tagCombined(kTagCombined),
      tagPiece(kTagPiece),
      tagCompleted(kTagCompleted),
      tagHolder(kTagHolder),
      isNewDino(kNewDinoKey),
      m_iNumPieces(kPiecesPerStage),
      m_fScaleFactors(kScaleFactors),
      scaleFactor(0.3f) {}

void PuzzleManager::awake() {
    m_Language = readLanguageSetting(engine().settings());
    puzzleState = PuzzleState::Title;
}

void PuzzleManager::start() {
    // The menu reads the record when it becomes active, so the load comes before it is shown.
    LoadGame();
}

void PuzzleManager::ResetStatics() {
    savedGame = GameData{};
    puzzleState = PuzzleState::Title;
    popupIdx = PopupIdx::None;
    m_Index = 0;
    m_Language = 0;
    s_isSavedGameLoaded = false;
}

}  // namespace fp
