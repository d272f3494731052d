// The game opens on its title; `--lang` sets the language of one run without storing it; the
// autoplay taps through the title as a child does.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TitleSceneFixture.h"
#include "game/Autoplay.h"
#include "game/LaunchOptions.h"
#include "platform/core/Scene.h"
#include "platform/storage/Files.h"

namespace fp {
namespace {

// Gives a test its own data folder and deletes it with its contents at the end of the scope.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the unique name over the X's in place, so this must be a writable array.
        // If it fails, the path stays empty and the destructor removes nothing.
        char pattern[] = "/tmp/fp-title-XXXXXX";
        if (::mkdtemp(pattern)) m_path = pattern;
    }
    ~TempFolder() {
        if (!m_path.empty()) std::filesystem::remove_all(m_path);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// An unreadable file gives an empty string, so a missing log or settings file shows up as a failed
// comparison.
std::string fileText(const std::string& path) {
    auto text = readFile(path, 1 << 20);
    return text ? *text : std::string();
}

// Runs the game through the shell with its output discarded. The result is the exit code, or -1
// when the shell did not exit normally; the arguments are not quoted, so spaces separate them.
int runExecutable(const std::string& args) {
    const std::string cmd = std::string(FP_GAME_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TitleLaunch, TheGameOpensOnTheTitleAndSceneStillStartsElsewhere) {
    const struct {
        const char* extra;
        const char* logged;
    } cases[] = {{"", "started scene scTitle (headless)"}, {" --scene scPuzzle", "started scene scPuzzle (headless)"}};
    for (const auto& c : cases) {
        // A new folder for each case, so the log searched below holds the lines of that run alone.
        TempFolder dir;
        ASSERT_EQ(runExecutable("--headless --frames 5 --data-dir " + dir.path() + c.extra), 0);
        EXPECT_NE(fileText(dir.path() + "/fossil-puzzle.log").find(c.logged), std::string::npos) << c.logged;
    }
}

// The stored settings of an earlier run, and a run with `--lang ko`.
class LanguageForOneRun : public testing::Test {
protected:
    void SetUp() override { PuzzleManager::ResetStatics(); }
    void TearDown() override {
        engine.reset();
        PuzzleManager::ResetStatics();
    }
    // Creates the engine without loading a scene, which leaves a test room to install a device
    // language before calling show.
    void start(const std::vector<std::string>& args) {
        ParseResult parsed = parseLaunchOptions(args);
        ASSERT_EQ(parsed.error, "");
        engine = createGameEngine(parsed.options, FP_CONTENT_DIR, FP_ASSETS_DIR);
    }
    // The one step after loading lets the scene run its first frame before the test looks at it.
    void show(const std::string& scene) {
        engine->loadScene(scene);
        ASSERT_NE(engine->scene(), nullptr) << engine->lastSceneError();
        engine->step(1.0f / 60.0f);
    }
    std::string settingsFile() const { return dir.path() + "/settings.txt"; }

    // Declared before the engine, so it is destroyed after it and the folder is still there while
    // the engine shuts down.
    TempFolder dir;
    std::unique_ptr<Engine> engine;
};

// The file says English (0) and the run asks for Korean (1). Both scenes must follow the option,
// and the file must come out exactly as it was written.
TEST_F(LanguageForOneRun, TheTitleAndTheMenuShowItAndNothingOfTheRunIsStored) {
    std::string error;
    ASSERT_TRUE(writeFileAtomic(settingsFile(), "Language=0\nisNewDino=3\n", &error)) << error;
    start({"--lang", "ko", "--data-dir", dir.path()});
    show("scTitle");
    EXPECT_EQ(engine->scene()->findPath("UI Canvas/TitleManager/Txt_Tap")->getComponent<Text>()->text,
              "시작하려면 터치하세요.");
    EXPECT_EQ(engine->settings().getInt(kNewDinoKey), 3);  // the rest of the stored settings hold
    show("scPuzzle");
    EXPECT_EQ(PuzzleManager::m_Language, 1);
    engine->settings().setInt(kLanguageKey, 0);  // as the menu's language button stores a choice
    // A key that has nothing to do with the language: the change from 3 to -1 must not reach the
    // file either.
    engine->settings().setInt(kNewDinoKey, -1);
    // The file is read only after the engine is gone, so a write made during shutdown would be
    // caught too.
    engine.reset();
    EXPECT_EQ(fileText(settingsFile()), "Language=0\nisNewDino=3\n");
}

// The option and the device disagree on purpose: English must win for this run, yet leave no
// settings file that would hide the first start of the next one.
TEST_F(LanguageForOneRun, OnAFirstStartTheLanguageIsNotStoredEither) {
    start({"--lang", "en", "--data-dir", dir.path()});
    DeviceLanguage::install(*engine, Language::Korean);
    show("scTitle");
    EXPECT_EQ(engine->scene()->findPath("UI Canvas/TitleManager/Txt_Tap")->getComponent<Text>()->text, "Tap to Start.");
    engine.reset();
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));

    // The next start, without the option, is a first start on a Korean device.
    start({"--data-dir", dir.path()});
    DeviceLanguage::install(*engine, Language::Korean);
    show("scTitle");
    EXPECT_EQ(engine->settings().getInt(kLanguageKey), 1);
    engine.reset();
    EXPECT_NE(fileText(settingsFile()).find("Language=1"), std::string::npos);
}

// The loops are bounded at 5 and 6 seconds of 60 frames each, so an autoplay that gets stuck fails
// the test instead of hanging it.
TEST_F(TitleSceneTest, TheAutoplayTapsThroughTheTitleOnceItsFireballHasGoneOff) {
    openTitle();
    std::ostringstream out;
    auto autoplay = Autoplay::install(h->engine(), {0}, out);
    double fadeStarted = -1;
    for (int frame = 0; frame < 60 * 5 && onTitle(); ++frame) {
        h->step();
        // Keeps the first frame of the fade only. The scene is checked again because the step may
        // just have replaced the title, and the panel is looked up by its path there.
        if (fadeStarted < 0 && onTitle() && fading()) fadeStarted = now();
    }
    ASSERT_FALSE(onTitle()) << out.str();
    // If no fade was seen, the value is still -1 and fails here.
    EXPECT_GT(fadeStarted, 1.0);
    EXPECT_LT(fadeStarted, 1.5);
    // It goes on to the stage menu and presses the stage's button.
    for (int frame = 0; frame < 60 * 6 && PuzzleManager::puzzleState != PuzzleManager::PuzzleState::Play; ++frame)
        h->step();
    EXPECT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Play) << out.str();
    EXPECT_EQ(out.str().find("gave up"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace fp
