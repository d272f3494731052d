// Stages played by themselves through input events: menu -> stage -> result -> menu.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "MenuSceneFixture.h"
#include "game/Autoplay.h"
#include "game/FrameStats.h"
#include "game/LaunchOptions.h"

namespace fp {
namespace {

TEST(AutoplayStages, AreReadFromTheCommandLine) {
    struct Case {
        const char* text;
        std::vector<int> stages;  // empty: refused
    };
    // Accepted lists keep the order they were written in, as 3,1,12-13 shows. Refused are numbers
    // beyond 17, ranges that run backwards, empty items, spaces, and a number too large for an
    // int.
    const Case cases[] = {
        {"0", {0}},         {"17", {17}},        {"0-5", {0, 1, 2, 3, 4, 5}}, {"3,1,12-13", {3, 1, 12, 13}},
        {"18", {}},         {"-1", {}},          {"5-2", {}},                 {"0-18", {}},
        {"", {}},           {"a", {}},           {"1,,2", {}},                {"1-", {}},
        {"ALL", {}},        {" 1", {}},          {"99999999999", {}},         {"1-2-3", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto stages = parseAutoplayStages(c.text, error);
        if (c.stages.empty()) {
            EXPECT_FALSE(stages) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
        } else {
            // Asserted rather than expected, because the next line reads the result.
            ASSERT_TRUE(stages) << c.text << ": " << error;
            EXPECT_EQ(*stages, c.stages) << c.text;
        }
    }
    // The word "all" is taken here in lower case, while "ALL" is refused above.
    auto r = parseLaunchOptions({"--autoplay", "all", "--unlock-all", "--headless"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.autoplay.size(), 18u);
    EXPECT_TRUE(r.options.unlockAll);
    EXPECT_NE(parseLaunchOptions({"--autoplay"}).error, "");
    EXPECT_NE(parseLaunchOptions({"--autoplay", "x"}).error, "");
}

TEST(AutoplayStages, AllComeInAnOrderInWhichEachIsOpenOnItsTurn) {
    const std::vector<int> order = stagesInUnlockOrder();
    // Together with the check for duplicates below, this size means that no stage is left out.
    ASSERT_EQ(order.size(), static_cast<size_t>(kStageCount));
    // Only stage 0 is open at the start, as on a first run.
    std::set<int> open = {0};
    std::set<int> played;
    for (int s : order) {
        EXPECT_TRUE(open.count(s)) << "stage " << s << " is still locked on its turn";
        EXPECT_TRUE(played.insert(s).second) << "stage " << s << " twice";
        // A stage's unlocks are added after its own check, so a stage cannot count as opened by
        // itself or by a later one.
        for (int u : PuzzleManager::unlocksOf(s).stages) open.insert(u);
    }
}

TEST_F(MenuSceneTest, ARoundTripThroughEasyTriceratopsOpensApatosaurus) {
    openMenu();
    std::ostringstream out;
    auto autoplay = Autoplay::install(h->engine(), {0}, out);
    FrameCauseWatch watch(h->engine());
    int completionFrames = 0, completionFramesOutsideTheResult = 0;
    // The limit of 7200 frames turns a run that hangs into a failure at the assertion below.
    for (int frame = 0; frame < 60 * 120 && !autoplay->finished(); ++frame) {
        h->step();
        // The watch is asked once after every step, so each frame gets its own cause. Frames with
        // other causes are skipped.
        if (watch.afterFrame() != FrameCause::Completion) continue;
        ++completionFrames;
        if (PuzzleManager::puzzleState != State::Result) ++completionFramesOutsideTheResult;
    }
    ASSERT_TRUE(autoplay->finished()) << out.str();
    // The autoplay leaves the result screen after half a second: the menu's frames that follow
    // are not the stage's completion.
    EXPECT_GE(completionFrames, 60) << "the second between the last fit and the result screen";
    EXPECT_EQ(completionFramesOutsideTheResult, 0);
    // Finishing and succeeding are separate: a run can reach its end with a stage left unplayed.
    ASSERT_TRUE(autoplay->succeeded()) << out.str();
    // The piece count is fixed, but the time may vary, so the pattern accepts any seconds with one
    // decimal.
    EXPECT_TRUE(std::regex_search(out.str(), std::regex("stage 0: 13 pieces, [0-9]+\\.[0-9] s\n"))) << out.str();

    // Back on the menu, which has marked the finished stage and opened the next.
    EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
    // Stage numbers run through the six dinosaurs for each difficulty, so stage 1 is Easy for
    // dinosaur 1. It is now the easiest open stage still to do, and the menu centres its panel.
    EXPECT_EQ(PuzzleManager::m_Index, 1);
    EXPECT_FLOAT_EQ(panelX(1), 0.0f);
    Node* done = difficultyButton(0, 0);
    EXPECT_TRUE(done->findChild("Img_Completed")->activeSelf());
    Node* doneBadge = done->findChild("GlowEffect");
    // The badge may be gone already or still be found while marked as destroyed; both count as
    // removed.
    EXPECT_TRUE(!doneBadge || doneBadge->isDestroyed());
    Node* next = difficultyButton(1, 0);
    EXPECT_FALSE(next->findChild("Img_Locked")->activeSelf());
    EXPECT_NE(next->findChild("GlowEffect"), nullptr);
    EXPECT_EQ(label(1, 0)->color, Color(1, 1, 1, 1));
    EXPECT_TRUE(menuNode("Panel_Top/Btn_Collection/Img_Glow")->activeSelf());  // Triceratops went to the park
    // One start when the menu first opened and one on the return from the stage.
    EXPECT_EQ(mixer->eventsOf(AudioEvent::Kind::Started, "Drums").size(), 2u);

    SaveFileRead saved = readSaveFile(saveFilePath(h->dataDir()));
    ASSERT_EQ(saved.status, SaveFileRead::Status::Good);
    EXPECT_EQ(saved.data.Completed[0], 1);
    EXPECT_TRUE(saved.data.isPlayable[1]);
    EXPECT_TRUE(saved.data.isDinosaur[0]);
}

// ---- The executable ---------------------------------------------------------------------------

struct GameRun {
    // Stays -1 when the program did not exit by itself, for example when a signal ended it.
    int exitCode = -1;
    std::string output;
};

// `outFolder`: a folder of this test's own, so runs in parallel never share the output file.
GameRun runGame(const std::string& args, const std::string& outFolder) {
    const std::string outFile = outFolder + "/autoplay-out.txt";
    // The shell splits `args` at spaces and sends standard output to the file, while error output
    // is dropped and so cannot mix with the stage lines.
    const std::string cmd = std::string(FP_GAME_BINARY) + " " + args + " >" + outFile + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    GameRun r;
    // std::system returns a wait status, not the exit code, so the code has to be extracted before
    // it can be compared with 0 or 1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outFile);
    r.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(outFile);
    return r;
}

// Runs the real executable in a new folder for each test. The folder holds both the save data and
// the captured output, so a test starts without a save unless it writes one, and can read what the
// run left behind until TearDown deletes it.
class AutoplayRun : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/fp-autoplay-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string args(const std::string& more) const {
        // The two folder macros are joined with their neighbours at compile time, so they must be
        // string literals.
        return "--headless --data-dir " + dir + " --content-dir " FP_CONTENT_DIR " --assets-dir " FP_ASSETS_DIR " " +
               more;
    }
    std::string dir;
};

TEST_F(AutoplayRun, AllEighteenStagesInUnlockOrderEndWithEverythingPlayableAndTheWholePark) {
    GameRun r = runGame(args("--autoplay all"), dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<int> reported;
    // The line must end in a time. A stage reported as not completed does not match and is
    // therefore missing from `reported`.
    std::regex line("stage ([0-9]+): ([0-9]+) pieces, [0-9]+\\.[0-9] s\n");
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), line); it != std::sregex_iterator(); ++it) {
        const int stage = std::stoi((*it)[1]);
        reported.push_back(stage);
        EXPECT_EQ(std::stoi((*it)[2]), kPiecesPerStage[static_cast<size_t>(stage)]);
    }
    // One comparison covers the order, missing stages and stages played twice.
    EXPECT_EQ(reported, stagesInUnlockOrder()) << r.output;

    SaveFileRead saved = readSaveFile(saveFilePath(dir));
    ASSERT_EQ(saved.status, SaveFileRead::Status::Good);
    for (int s = 0; s < kStageCount; ++s) {
        EXPECT_TRUE(saved.data.isPlayable[static_cast<size_t>(s)]) << s;
        EXPECT_EQ(saved.data.Completed[static_cast<size_t>(s)], 1) << s;
    }
    for (int d = 0; d < kDinosaurCount; ++d) EXPECT_TRUE(saved.data.isDinosaur[static_cast<size_t>(d)]) << d;
}

TEST_F(AutoplayRun, ALockedStageIsNotPlayedAndFailsTheRun) {
    GameRun r = runGame(args("--autoplay 0,16"), dir);
    // One stage that cannot be played is enough for exit code 1, although stage 0 before it was
    // completed.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("stage 0: 13 pieces, "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("stage 16: 48 pieces, not completed (locked)"), std::string::npos) << r.output;
    SaveFileRead saved = readSaveFile(saveFilePath(dir));
    ASSERT_EQ(saved.status, SaveFileRead::Status::Good);
    // The failure does not undo earlier progress: stage 0 is in the save.
    EXPECT_EQ(saved.data.Completed[0], 1);
    EXPECT_FALSE(saved.data.isPlayable[16]);
}

TEST_F(AutoplayRun, UnlockAllOpensEveryStageForThisRunOnly) {
    GameData before;
    before.isPlayable[0] = true;
    // The save differs from what a first run would have, so a file written anew would show in the
    // comparison of bytes.
    before.Completed[0] = 2;
    std::string error;
    ASSERT_TRUE(writeSaveFile(saveFilePath(dir), before, &error)) << error;
    std::ifstream in(saveFilePath(dir), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    GameRun r = runGame(args("--autoplay 16 --unlock-all"), dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("stage 16: 48 pieces, "), std::string::npos) << r.output;
    std::ifstream after(saveFilePath(dir), std::ios::binary);
    // Stage 16 was completed in this run, yet neither that nor the opened stages may reach the
    // file, which has to match byte for byte.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()), bytes);
    EXPECT_FALSE(std::filesystem::exists(backupPath(saveFilePath(dir))));
}

}  // namespace
}  // namespace fp
