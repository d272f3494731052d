#include <gtest/gtest.h>

#include <algorithm>

#include "data/StageCatalogue.h"
#include "data/StoredSettings.h"
#include "platform/core/Log.h"

namespace fp {
namespace {

TEST(StageCatalogue, StageNumbering) {
    EXPECT_EQ(stageIndex(5, 0), 5);   // Edmontonia Easy
    EXPECT_EQ(stageIndex(0, 2), 12);  // Triceratops Hard
    for (int stage = 0; stage < kStageCount; ++stage) {
        EXPECT_EQ(stageIndex(dinosaurOfStage(stage), difficultyOfStage(stage)), stage);
        EXPECT_LT(difficultyOfStage(stage), kDifficultyCount);
    }
    EXPECT_EQ(pieceAssetPath(16, 47), "Fossils/Puzzle_16/Piece_47");
}

TEST(StageCatalogue, PieceCountsAndScaleFactors) {
    EXPECT_EQ(kPiecesPerStage[16], 48);  // Tyrannosaurus Hard, the most
    EXPECT_EQ(*std::max_element(kPiecesPerStage.begin(), kPiecesPerStage.end()), 48);
    for (int stage : {0, 1, 4}) EXPECT_EQ(kPiecesPerStage[static_cast<size_t>(stage)], 13);
    EXPECT_EQ(*std::min_element(kPiecesPerStage.begin(), kPiecesPerStage.end()), 13);
    // Every difficulty of a dinosaur uses its one factor; Apatosaurus is the small one.
    EXPECT_EQ(kScaleFactors[static_cast<size_t>(dinosaurOfStage(13))], 15.0f);
    EXPECT_EQ(kScaleFactors[static_cast<size_t>(dinosaurOfStage(12))], 30.0f);
    EXPECT_EQ(kScaleFactors[4], 20.0f);
}

TEST(StageCatalogue, NamesByLanguage) {
    EXPECT_EQ(kDinosaurNames[kEnglish][4], "Tyrannosaurus");
    EXPECT_EQ(kDinosaurNames[kKorean][0], "트리케라톱스");
    EXPECT_EQ(kDinosaurNames[kKorean][5], "에드몬토니아");
}

TEST(StoredSettings, OutsideValuesReadAsValuesTheGameCanIndexWith) {
    Log log;
    log.setEchoToStderr(false);
    Settings settings("", &log);
    EXPECT_EQ(readLanguageSetting(settings), kEnglish);  // missing
    EXPECT_EQ(readNewDinoSetting(settings), 0);          // missing
    struct Case {
        int stored;
        int language;
        int newDino;
    };
    const Case cases[] = {
        {0, 0, 0}, {1, 1, 1},   {-1, 0, -1}, {5, 1, 5}, {6, 1, -1},
        {-2, 0, -1}, {2147483647, 1, -1}, {-2147483647 - 1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.setInt(kLanguageKey, c.stored);
        settings.setInt(kNewDinoKey, c.stored);
        EXPECT_EQ(readLanguageSetting(settings), c.language);
        EXPECT_EQ(readNewDinoSetting(settings), c.newDino);
        EXPECT_EQ(textFor(readLanguageSetting(settings), std::string("OK"), std::string("완료")),
                  c.language == 0 ? "OK" : "완료");
    }
}

}  // namespace
}  // namespace fp
