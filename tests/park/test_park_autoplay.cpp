// The autoplay's visit of the park, from the stage menu, with a save that has earned some
// dinosaurs.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "ParkFixture.h"
#include "data/SaveFile.h"
#include "game/Autoplay.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

class ParkAutoplayTest : public test::GameHarnessTest {
protected:
    // The harness goes first, so the scene is gone before the puzzle's static state is cleared for
    // the next test.
    void TearDown() override {
        h.reset();
        PuzzleManager::ResetStatics();
    }
};

TEST_F(ParkAutoplayTest, PlaysEveryEarnedDinosaurAndComesBackToTheStageMenu) {
    PuzzleManager::ResetStatics();
    GameData saved;
    saved.isPlayable[0] = true;
    // Entries 0 and 4 are Triceratops and Tyrannosaurus, whose lines the report must hold.
    // Apatosaurus stays unearned, so its line must be missing.
    saved.isDinosaur[0] = saved.isDinosaur[4] = true;
    // The save has to be on disk before scPuzzle loads, as the test hands over its progress in no
    // other way.
    ASSERT_TRUE(writeSaveFile(saveFilePath(h->dataDir()), saved, nullptr));
    ASSERT_TRUE(h->loadScene("scPuzzle")) << h->lastError();
    std::ostringstream out;
    auto autoplay = Autoplay::install(h->engine(), {kAutoplayPark}, out);
    // The limit is 5400 frames, 90 seconds at 60 frames per second, so a stuck autoplay ends in a
    // failure that prints its report instead of hanging.
    for (int frame = 0; frame < 60 * 90 && !autoplay->finished(); ++frame) h->step();
    ASSERT_TRUE(autoplay->finished()) << out.str();
    EXPECT_TRUE(autoplay->succeeded()) << out.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("park Triceratops: walked, lifted and dropped\n"), std::string::npos) << text;
    EXPECT_NE(text.find("park Tyrannosaurus: walked, lifted and dropped\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("park Apatosaurus"), std::string::npos) << text;
    EXPECT_NE(text.find("park: 2 dinosaurs played, back in the stage menu"), std::string::npos) << text;
    EXPECT_EQ(h->scene().name(), "scPuzzle");
    EXPECT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Menu);
}

TEST(ParkAutoplayOptions, ParkIsAStageListOfItsOwn) {
    std::string error;
    auto park = parseAutoplayStages("park", error);
    ASSERT_TRUE(park) << error;
    EXPECT_EQ(*park, std::vector<int>{kAutoplayPark});
    // The word must match as a whole; a longer one that merely starts with it is refused.
    EXPECT_FALSE(parseAutoplayStages("parks", error));
}

}  // namespace
}  // namespace fp
