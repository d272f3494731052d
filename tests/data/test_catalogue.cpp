/*
 * Checks the stage and dinosaur lookups against tables typed in by hand, and the reading of stored
 * settings against numbers outside their range. The tables hold literals rather than computed
 * values, so a mistake in the index arithmetic can't slip into the expected side as well.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "data/StageCatalogue.h"
#include "data/StoredSettings.h"
#include "platform/core/Log.h"

namespace fp {
namespace {

// The game's stage table as its design gives it, typed in once: every stage's dinosaur,
// difficulty, piece count and asset folder.
struct StageRow {
    int stage;
    int dinosaur;
    int difficulty;
    int pieces;
    const char* folder;
};
// The rows follow stage = dinosaur + 6 * difficulty, so stage 13 is dinosaur 1 at difficulty 2.
constexpr StageRow kStageTable[] = {
    {0, 0, 0, 13, "Fossils/Puzzle_0"},   {1, 1, 0, 13, "Fossils/Puzzle_1"},   {2, 2, 0, 14, "Fossils/Puzzle_2"},
    {3, 3, 0, 14, "Fossils/Puzzle_3"},   {4, 4, 0, 13, "Fossils/Puzzle_4"},   {5, 5, 0, 14, "Fossils/Puzzle_5"},
    {6, 0, 1, 22, "Fossils/Puzzle_6"},   {7, 1, 1, 23, "Fossils/Puzzle_7"},   {8, 2, 1, 24, "Fossils/Puzzle_8"},
    {9, 3, 1, 23, "Fossils/Puzzle_9"},   {10, 4, 1, 24, "Fossils/Puzzle_10"}, {11, 5, 1, 24, "Fossils/Puzzle_11"},
    {12, 0, 2, 46, "Fossils/Puzzle_12"}, {13, 1, 2, 42, "Fossils/Puzzle_13"}, {14, 2, 2, 44, "Fossils/Puzzle_14"},
    {15, 3, 2, 42, "Fossils/Puzzle_15"}, {16, 4, 2, 48, "Fossils/Puzzle_16"}, {17, 5, 2, 44, "Fossils/Puzzle_17"},
};

struct DinosaurRow {
    const char* english;
    const char* korean;
    float scaleFactor;
};
// A row's position is the dinosaur's index, the same number that StageRow::dinosaur holds.
const DinosaurRow kDinosaurTable[] = {
    {"Triceratops", "트리케라톱스", 30},     {"Apatosaurus", "아파토사우르스", 15}, {"Maiasaura", "마이아사우라", 30},
    {"Stegosaurus", "스테고사우르스", 30}, {"Tyrannosaurus", "티라노사우르스", 20}, {"Edmontonia", "에드몬토니아", 30},
};

TEST(StageCatalogue, EveryStageMatchesTheStageTable) {
    // The loop covers the typed rows alone, so the size check is what reveals a stage without a
    // row.
    ASSERT_EQ(std::size(kStageTable), static_cast<size_t>(kStageCount));
    for (const StageRow& row : kStageTable) {
        SCOPED_TRACE("stage " + std::to_string(row.stage));
        // stageIndex and the two functions after it must be inverses of each other.
        EXPECT_EQ(stageIndex(row.dinosaur, row.difficulty), row.stage);
        EXPECT_EQ(dinosaurOfStage(row.stage), row.dinosaur);
        EXPECT_EQ(difficultyOfStage(row.stage), row.difficulty);
        EXPECT_EQ(kPiecesPerStage[static_cast<size_t>(row.stage)], row.pieces);
        EXPECT_EQ(pieceFolder(row.stage), row.folder);
        // Pieces are numbered from 0, so the last of 13 in stage 0 is "Fossils/Puzzle_0/Piece_12".
        EXPECT_EQ(pieceAssetPath(row.stage, row.pieces - 1), std::string(row.folder) + "/Piece_" + std::to_string(row.pieces - 1));
    }
}

TEST(StageCatalogue, EveryDinosaurMatchesTheDinosaurTable) {
    ASSERT_EQ(std::size(kDinosaurTable), static_cast<size_t>(kDinosaurCount));
    for (size_t d = 0; d < std::size(kDinosaurTable); ++d) {
        SCOPED_TRACE("dinosaur " + std::to_string(d));
        EXPECT_EQ(kDinosaurNames[kEnglish][d], kDinosaurTable[d].english);
        EXPECT_EQ(kDinosaurNames[kKorean][d], kDinosaurTable[d].korean);
        // Exact comparison works here because these small whole numbers have exact float values.
        EXPECT_EQ(kScaleFactors[d], kDinosaurTable[d].scaleFactor);
    }
}

TEST(StoredSettings, OutsideValuesReadAsValuesTheGameCanIndexWith) {
    Log log;
    log.setEchoToStderr(false);
    Settings settings("", &log);
    EXPECT_EQ(readLanguageSetting(settings), kEnglish);  // missing
    EXPECT_EQ(readNewDinoSetting(settings), 0);          // missing
    // One stored number and what the two readers must make of it.
    struct Case {
        int stored;
        int language;
        int newDino;
    };
    // The language is clamped to 0 or 1, while a new dinosaur outside 0 to 5 becomes -1: a stored
    // 6 reads as language 1 and dinosaur -1. The lowest int is written as a subtraction because
    // 2147483648 doesn't fit in an int.
    const Case cases[] = {
        {0, 0, 0}, {1, 1, 1},   {-1, 0, -1}, {5, 1, 5}, {6, 1, -1},
        {-2, 0, -1}, {2147483647, 1, -1}, {-2147483647 - 1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Both keys get the same number, so one pass tests both rules.
        settings.setInt(kLanguageKey, c.stored);
        settings.setInt(kNewDinoKey, c.stored);
        EXPECT_EQ(readLanguageSetting(settings), c.language);
        EXPECT_EQ(readNewDinoSetting(settings), c.newDino);
        // Uses the language as the game would, to pick one of two texts, which needs a value in
        // range even when the stored one is not.
        EXPECT_EQ(textFor(readLanguageSetting(settings), std::string("OK"), std::string("완료")),
                  c.language == 0 ? "OK" : "완료");
    }
}

}  // namespace
}  // namespace fp
