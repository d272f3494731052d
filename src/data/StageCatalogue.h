#pragma once
// The numbering of dinosaurs, difficulties and stages, the per-stage tables, the dinosaur
// names and the language rule. Every table indexed by dinosaur or stage uses these orders.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fp {

inline constexpr int kDinosaurCount = 6;   // Triceratops .. Edmontonia
inline constexpr int kDifficultyCount = 3;  // Easy, Normal, Hard
inline constexpr int kStageCount = kDinosaurCount * kDifficultyCount;
inline constexpr int kLanguageCount = 2;    // English, Korean

inline constexpr int kEnglish = 0;
inline constexpr int kKorean = 1;

constexpr int stageIndex(int dinosaur, int difficulty) { return dinosaur + kDinosaurCount * difficulty; }
constexpr int dinosaurOfStage(int stage) { return stage % kDinosaurCount; }
constexpr int difficultyOfStage(int stage) { return stage / kDinosaurCount; }

inline constexpr std::array<int32_t, kStageCount> kPiecesPerStage = {
    13, 13, 14, 14, 13, 14,  // Easy
    22, 23, 24, 23, 24, 24,  // Normal
    46, 42, 44, 42, 48, 44,  // Hard
};

// Converts the piece assets' own units into the units of the puzzle scene, by dinosaur.
inline constexpr std::array<float, kDinosaurCount> kScaleFactors = {30, 15, 30, 30, 20, 30};

// [language][dinosaur]. The English row also names each dinosaur's completed model.
inline constexpr std::array<std::array<std::string_view, kDinosaurCount>, kLanguageCount> kDinosaurNames = {{
    {"Triceratops", "Apatosaurus", "Maiasaura", "Stegosaurus", "Tyrannosaurus", "Edmontonia"},
    {"트리케라톱스", "아파토사우르스", "마이아사우라", "스테고사우르스", "티라노사우르스", "에드몬토니아"},
}};

// Tags that the puzzle scene's objects and assets carry.
inline constexpr const char* kTagCombined = "Fossil";    // places in the model
inline constexpr const char* kTagPiece = "Piece";        // loose pieces
inline constexpr const char* kTagCompleted = "Opponent"; // the completed model
inline constexpr const char* kTagHolder = "Holder";      // holder panel UI
inline constexpr const char* kTagPopupBlocker = "UIBlocker";  // under a question: takes every touch

std::string pieceFolder(int stage);                  // "Fossils/Puzzle_<stage>"
std::string pieceAssetPath(int stage, int piece);    // "Fossils/Puzzle_<stage>/Piece_<piece>"

// The language rule: 0 or less is English, anything above is Korean.
constexpr int languageIndex(int value) { return value <= 0 ? kEnglish : kKorean; }

template <class Text>
const Text& textFor(int language, const Text& english, const Text& korean) {
    return language <= 0 ? english : korean;
}

}  // namespace fp
