/*
 * Tests that the player's progress survives relaunches, damaged files, failed writes and a killed
 * process. Each test has its own temporary folder, over which a harness is built and a
 * PuzzleManager started; the start loads the save file or creates it. The tests then compare the
 * static savedGame record with what the files on disk decode to. That record outlives the harness,
 * so a test that wants to see it come from disk resets the statics before launching again.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "data/GameDataCodec.h"
#include "data/SaveFile.h"
#include "data/StoredSettings.h"
#include "platform/headless/Harness.h"
#include "platform/storage/Files.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleManagerTestAccess.h"

namespace fp {


namespace {

using Access = PuzzleManagerTestAccess;
using GameData = PuzzleManager::GameData;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// bytes are written out before the caller goes on.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What a player without any save gets: stage 0 open and the rest of the record at its defaults.
GameData firstRunRecord() {
    GameData d;
    d.isPlayable[0] = true;
    return d;
}

// Differs from a first-run record in all three arrays, so a start that wrongly began afresh cannot
// compare equal to it.
GameData someProgress() {
    GameData d = firstRunRecord();
    d.isPlayable[1] = d.isPlayable[6] = true;
    d.Completed[0] = 4;
    d.Completed[1] = 1;
    d.isDinosaur[0] = true;
    return d;
}

// A player's data folder that outlives the launches of the game in one test.
class PuzzleManagerSave : public ::testing::Test {
protected:
    void SetUp() override {
        PuzzleManager::ResetStatics();
        // mkdtemp writes the chosen name over the X's in place, which is why the pattern is a
        // mutable string and becomes the folder's path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "fp-puzzle-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        // The harness goes before its folder, so no game is still running over the files when they
        // are deleted.
        m_harness.reset();
        std::filesystem::remove_all(m_dir);
        PuzzleManager::ResetStatics();
    }

    // Starts the puzzle scene the way the game does: the manager's set-up, then its scene start.
    PuzzleManager& launch(const std::string& dataDir = {}) {
        createGame(dataDir);
        return startScene();
    }
    // Separate from startScene so that a test can store settings in between, before the manager
    // reads them. An empty dataDir means the test's own folder.
    void createGame(const std::string& dataDir = {}) {
        // The old game is torn down before the new one is built, so two engines never share the
        // data folder.
        m_harness.reset();
        HarnessOptions options;
        options.dataDir = dataDir.empty() ? m_dir : dataDir;
        m_harness = std::make_unique<Harness>(options);
    }
    // The one step lets the manager's start run, so the record is loaded on return. The manager
    // belongs to the scene: the reference is dead after the next createGame.
    PuzzleManager& startScene() {
        Scene& scene = m_harness->emptyScene();
        auto* pm = scene.createNode("PuzzleManager")->addComponent<PuzzleManager>();
        m_harness->step();
        return *pm;
    }
    Settings& settings() { return m_harness->engine().settings(); }
    std::string path(const std::string& name = "savedGame.gd") const { return m_dir + "/" + name; }
    // Counts lines, not occurrences, and only those of the current harness: after a relaunch the
    // count begins again at zero.
    int loggedCount(const std::string& fragment) const {
        int n = 0;
        for (const auto& line : m_harness->logLines()) n += line.find(fragment) != std::string::npos;
        return n;
    }
    // A bad file is reported as a failure, but the function still returns a record, so the
    // caller's comparison runs as well.
    static GameData recordIn(const std::string& file) {
        auto read = readSaveFile(file);
        EXPECT_EQ(read.status, SaveFileRead::Status::Good) << file << ": " << read.error;
        return read.data;
    }

    std::string m_dir;
    // Null until createGame has run; settings(), startScene() and loggedCount() need it.
    std::unique_ptr<Harness> m_harness;
};

TEST_F(PuzzleManagerSave, TheFirstRunOpensOnlyTriceratopsEasy) {
    PuzzleManager& pm = launch();
    EXPECT_TRUE(PuzzleManager::Is_SavedGameLoaded());
    EXPECT_EQ(PuzzleManager::savedGame, firstRunRecord());
    EXPECT_EQ(recordIn(path()), firstRunRecord());
    EXPECT_EQ(readBytes(path()), encodeGameData(firstRunRecord()));
    // The key is checked apart from its value, because a read of -1 alone would not prove that the
    // first run stored it.
    EXPECT_TRUE(settings().hasKey("isNewDino"));
    EXPECT_EQ(settings().getInt("isNewDino"), -1);
    EXPECT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Menu);
    EXPECT_EQ(Access::numPieces(pm)[16], 48);
    EXPECT_EQ(Access::scaleFactors(pm)[1], 15.0f);
    EXPECT_EQ(PuzzleManager::str_Names[1][4], "티라노사우르스");
}

TEST_F(PuzzleManagerSave, ASavedFileWithoutTheNewDinoSettingReadsZero) {
    writeBytes(path(), encodeGameData(someProgress()));
    launch();
    EXPECT_EQ(PuzzleManager::savedGame, someProgress());
    // An existing save means this is no first run, so the -1 of a first run is not stored, and the
    // missing key reads as 0.
    EXPECT_FALSE(settings().hasKey("isNewDino"));
    EXPECT_EQ(readNewDinoSetting(settings()), 0);
    EXPECT_EQ(readBytes(path()), encodeGameData(someProgress()));  // loading writes nothing
}

TEST_F(PuzzleManagerSave, StoredSettingsAreReadThroughTheirRules) {
    struct Case {
        int language;
        int newDino;
        int32_t languageIndex;
        int newDinoRead;
    };
    // Languages outside 0 and 1 go to the nearer end: 7 becomes 1, -5 becomes 0. A stored -7 for
    // the new dinosaur reads as -1. The order of the cases matters: the first is also a first run,
    // which stores -1 itself, while the later ones find a save in the folder, so the 5 survives.
    for (const Case& c : {Case{7, 9, 1, -1}, Case{1, 5, 1, 5}, Case{0, -1, 0, -1}, Case{-5, -7, 0, -1}}) {
        SCOPED_TRACE(c.language);
        createGame();
        settings().setInt("Language", c.language);
        settings().setInt("isNewDino", c.newDino);
        startScene();
        EXPECT_EQ(PuzzleManager::m_Language, c.languageIndex);
        EXPECT_EQ(readNewDinoSetting(settings()), c.newDinoRead);
        EXPECT_EQ(PuzzleManager::str_Names[static_cast<size_t>(PuzzleManager::m_Language)][0],
                  c.languageIndex ? "트리케라톱스" : "Triceratops");
    }
}

TEST_F(PuzzleManagerSave, ThreeCompletionsOfOneStageCountThreeAndKeepTheirFlags) {
    PuzzleManager& pm = launch();
    for (int round = 1; round <= 3; ++round) {
        auto& saved = PuzzleManager::savedGame;
        saved.Completed[0] += 1;
        saved.isPlayable[1] = saved.isPlayable[6] = true;
        Access::SaveGame(pm);
        EXPECT_EQ(recordIn(path()), saved) << round;
        // The backup is one save behind: after round 3 the file holds 3 completions and the backup
        // 2. In round 1 it holds the 0 written at launch.
        EXPECT_EQ(recordIn(path("savedGame.gd.bak")).Completed[0], round - 1);
    }
    // Without the reset the 3 could simply be left over in memory instead of read from the file.
    PuzzleManager::ResetStatics();
    launch();
    EXPECT_EQ(PuzzleManager::savedGame.Completed[0], 3);
    EXPECT_TRUE(PuzzleManager::savedGame.isPlayable[1] && PuzzleManager::savedGame.isPlayable[6]);
    EXPECT_EQ(loggedCount("progress not saved") + loggedCount("does not decode"), 0);
}

// The record is repaired, not replaced: stage 0 is opened while the two completions of stage 3
// stay.
TEST_F(PuzzleManagerSave, ARecordWithTheFirstStageClosedGetsItOpened) {
    GameData closed;
    closed.Completed[3] = 2;
    writeBytes(path(), encodeGameData(closed));
    launch();
    EXPECT_TRUE(PuzzleManager::savedGame.isPlayable[0]);
    EXPECT_EQ(PuzzleManager::savedGame.Completed[3], 2);
}

// Each kind of file that does not decode is moved aside untouched and play starts afresh.
TEST_F(PuzzleManagerSave, AFileThatDoesNotDecodeIsMovedAsideAndPlayStartsAfresh) {
    const std::string good = encodeGameData(someProgress());
    std::string otherClass = good;
    // The new name is as long as the old one, so the rest of the file keeps its layout and only
    // the class name is wrong.
    otherClass.replace(otherClass.find("GameData"), 8, "GameDato");
    std::string shortArray = good;
    // The pattern holds zero bytes, so its length of 6 is given; a plain literal would end at the
    // first zero. Only the last of the six bytes is changed, hence the + 5.
    shortArray[shortArray.find(std::string("\x0f\x05\x00\x00\x00\x06", 6)) + 5] = 5;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"short", good.substr(0, good.size() / 2)},
        {"trailing garbage", good + "garbage"},
        {"another class", otherClass},
        {"another array length", shortArray},
        {"not a save at all", "Language=1\n"},
        {"far too large", std::string(kMaxSaveFileBytes + 1, '\x0b')},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Each case needs an empty folder: a damaged copy left by the last one would push the next
        // to a numbered name, and a good backup would be loaded instead of a fresh start.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        writeBytes(path(), bytes);
        PuzzleManager::ResetStatics();
        createGame();
        // A value other than -1, so that the check at the end shows the fresh start overwrote it.
        settings().setInt("isNewDino", 2);
        startScene();
        EXPECT_EQ(readBytes(path("savedGame.gd.damaged")), bytes);
        EXPECT_EQ(loggedCount("does not decode"), 1);
        EXPECT_EQ(loggedCount("savedGame.gd.damaged"), 1);
        EXPECT_EQ(PuzzleManager::savedGame, firstRunRecord());
        EXPECT_EQ(recordIn(path()), firstRunRecord());
        EXPECT_EQ(settings().getInt("isNewDino"), -1);
    }
}

// The copy takes the first free name. With the plain name and .1 in use the third file goes to .2,
// and the older copies are neither overwritten nor renumbered.
TEST_F(PuzzleManagerSave, EarlierDamagedCopiesAreKept) {
    writeBytes(path("savedGame.gd.damaged"), "first");
    writeBytes(path("savedGame.gd.damaged.1"), "second");
    writeBytes(path(), "third");
    launch();
    EXPECT_EQ(readBytes(path("savedGame.gd.damaged")), "first");
    EXPECT_EQ(readBytes(path("savedGame.gd.damaged.1")), "second");
    EXPECT_EQ(readBytes(path("savedGame.gd.damaged.2")), "third");
    EXPECT_EQ(PuzzleManager::savedGame, firstRunRecord());
}

TEST_F(PuzzleManagerSave, PlayContinuesFromTheLastGoodCopy) {
    const std::pair<const char*, const char*> cases[] = {{"damaged", "\x00\x01\x02"}, {"missing", nullptr}};
    for (const auto& [what, mainFile] : cases) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        writeBytes(path("savedGame.gd.bak"), encodeGameData(someProgress()));
        // The length is passed because the bytes begin with a zero, at which a plain C string
        // would already end.
        if (mainFile) writeBytes(path(), std::string(mainFile, 3));
        PuzzleManager::ResetStatics();
        createGame();
        settings().setInt("isNewDino", 3);
        startScene();
        EXPECT_EQ(PuzzleManager::savedGame, someProgress());
        EXPECT_EQ(recordIn(path()), someProgress());  // the save file is back
        // Restoring must leave the backup good too; the damaged main file may not take its place.
        EXPECT_EQ(recordIn(path("savedGame.gd.bak")), someProgress());
        EXPECT_EQ(settings().getInt("isNewDino"), 3);  // not a first run
        EXPECT_EQ(loggedCount("last good copy"), 1);
        // Only the damaged case has a file to move aside; in the missing case no such copy may
        // appear.
        EXPECT_EQ(std::filesystem::exists(path("savedGame.gd.damaged")), mainFile != nullptr);
    }
}

TEST_F(PuzzleManagerSave, AFailedSaveKeepsTheFileAndTheRecordAndIsTriedAgain) {
    PuzzleManager& pm = launch();
    const std::string before = readBytes(path());
    // No file can be created in the folder (a full or read-only disk; root ignores file modes).
    simulateFileFailure(FileOperation::Create, m_dir, EROFS);
    PuzzleManager::savedGame.Completed[0] = 1;
    PuzzleManager::savedGame.isPlayable[1] = true;
    const GameData progress = PuzzleManager::savedGame;
    Access::SaveGame(pm);
    EXPECT_EQ(readBytes(path()), before);
    // The failed save must not roll back the record in memory, since the next save takes the
    // progress from there.
    EXPECT_EQ(PuzzleManager::savedGame, progress);
    EXPECT_EQ(loggedCount("progress not saved"), 1);
    m_harness->stepSeconds(0.5f);  // the game goes on

    // Nothing is added to the record before the second try, so the file can only get the progress
    // kept from the first. The log is not cleared, and a count still at 1 means the retry reported
    // no failure.
    clearSimulatedFileFailures();
    Access::SaveGame(pm);
    EXPECT_EQ(recordIn(path()), progress);
    EXPECT_EQ(loggedCount("progress not saved"), 1);
}

TEST_F(PuzzleManagerSave, ADataFolderThatCannotHoldFilesLeavesTheGamePlayable) {
    const std::string notAFolder = path("plain-file");
    writeBytes(notAFolder, "x");
    // The data folder is itself a plain file, so nothing can be created beneath it, even by root.
    // The first run's own save fails and logs once, and play starts with the usual first record.
    launch(notAFolder);
    EXPECT_EQ(PuzzleManager::savedGame, firstRunRecord());
    EXPECT_EQ(loggedCount("progress not saved"), 1);
    EXPECT_EQ(readBytes(notAFolder), "x");
    m_harness->step(10);
}

// A crash or power cut during a save leaves the old record or the new one, never a torn one.
TEST_F(PuzzleManagerSave, AGameKilledWhileSavingLeavesARecordThatDecodes) {
    PuzzleManager& pm = launch();
    // One save first, so that a backup exists whether or not a child gets to save before it is
    // killed (on a slow machine the first one may not).
    Access::SaveGame(pm);
    ASSERT_EQ(readSaveFile(path("savedGame.gd.bak")).status, SaveFileRead::Status::Good);
    for (int kill = 0; kill < 8; ++kill) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A forked child has no disk writer thread: it writes the way that thread does.
            for (int32_t n = 0;; ++n) {
                PuzzleManager::savedGame.Completed[5] = n;
                writeSaveFile(path(), PuzzleManager::savedGame, nullptr);
            }
        }
        // The delay grows from 15 to 78 ms over the eight rounds, so that the kills land at
        // different moments of a save.
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 9 * kill));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Once the child has been waited for it can write no more, so the files read below no
        // longer change.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        SCOPED_TRACE(kill);
        EXPECT_EQ(readSaveFile(path()).status, SaveFileRead::Status::Good);
        EXPECT_EQ(readSaveFile(path("savedGame.gd.bak")).status, SaveFileRead::Status::Good);
    }
    // Each child counts from 0 again, so a value above 0 means the last one to write got past its
    // first save.
    EXPECT_GT(recordIn(path()).Completed[5], 0);  // the child did save
    // The child changed only its own copy of the record. The parent's is still without those
    // completions until this launch loads them from disk.
    PuzzleManager::ResetStatics();
    launch();
    EXPECT_EQ(loggedCount("does not decode"), 0);
    EXPECT_EQ(PuzzleManager::savedGame, recordIn(path()));
}

}  // namespace
}  // namespace fp
