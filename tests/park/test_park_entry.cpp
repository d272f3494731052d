// The way into the park from the stage menu's park button and back, and a park that cannot be
// loaded: the stage menu stays usable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ParkFixture.h"
#include "park/CollectionManager.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// Builds its harness inside each test instead of in SetUp, because the content directory has to be
// chosen first.
class ParkEntryTest : public testing::Test {
protected:
    void TearDown() override {
        h.reset();
        PuzzleManager::ResetStatics();
        // The path is empty unless a test made its own copy, so the shared content directory is
        // not touched here.
        if (!contentCopy.empty()) fs::remove_all(contentCopy);
    }
    void openStageMenu(const std::string& contentDir = FP_CONTENT_DIR) {
        PuzzleManager::ResetStatics();
        HarnessOptions options;
        // The directory is captured by value, so the callback does not depend on the lifetime of
        // the parameter.
        options.setup = [contentDir](Engine& e) { configureGameEngine(e, contentDir, FP_ASSETS_DIR); };
        h = std::make_unique<Harness>(options);
        ASSERT_TRUE(h->loadScene("scPuzzle")) << h->lastError();
        h->stepSeconds(1.0f);
        ASSERT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Menu);
    }
    void tap(const char* path) {
        Node* n = h->find(path);
        // A fatal assertion in a helper leaves just the helper. It prevents the null dereference
        // below, but the calling test carries on.
        ASSERT_NE(n, nullptr) << path;
        h->click(screenCenterOf(*n));
    }

    std::unique_ptr<Harness> h;
    std::string contentCopy;
};

TEST_F(ParkEntryTest, ParkButtonOpensTheParkAndItsBackButtonReturnsToTheStageMenu) {
    openStageMenu();
    tap("UI Canvas/Panel_Menu/Panel_Top/Btn_Collection");
    // The state changes with the tap itself, while the scene change is checked a second later.
    EXPECT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Collection);
    h->stepSeconds(1.0f);
    ASSERT_EQ(h->scene().name(), "scCollection");
    // A fresh save holds no dinosaur: six condition texts, no model.
    auto* cm = h->component<CollectionManager>("CollectionManager");
    ASSERT_NE(cm, nullptr);
    h->stepSeconds(1.0f);
    EXPECT_TRUE(cm->MenuDinos().empty());
    tap("Btn_GoBack");
    h->stepSeconds(1.5f);
    ASSERT_EQ(h->scene().name(), "scPuzzle");
    EXPECT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Menu);
    EXPECT_TRUE(h->find("UI Canvas/Panel_Menu")->activeInHierarchy());
}

TEST_F(ParkEntryTest, AParkThatCannotLoadLeavesTheStageMenuUsable) {
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/fp-park-content-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // Stored before the copy starts, so TearDown removes the directory even if copying fails
    // halfway.
    contentCopy = pattern;
    fs::copy(FP_CONTENT_DIR, contentCopy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Just the park's scene is taken away; the stage menu and the stages still load from the copy.
    fs::remove(contentCopy + "/scenes/scCollection.json");
    openStageMenu(contentCopy);

    tap("UI Canvas/Panel_Menu/Panel_Top/Btn_Collection");
    h->stepSeconds(1.5f);
    EXPECT_EQ(h->scene().name(), "scPuzzle");
    EXPECT_TRUE(h->logged("scene scCollection not loaded"));
    // The tap had moved the state on to Collection, so the failed load has to put it back to Menu.
    // Otherwise the menu would be on screen with the wrong state behind it.
    EXPECT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Menu);
    // A second try fails the same way, and a stage still starts afterwards.
    tap("UI Canvas/Panel_Menu/Panel_Top/Btn_Collection");
    h->stepSeconds(1.5f);
    EXPECT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Menu);
    tap("UI Canvas/Panel_Menu/Panel_Dinos/Panel_Select_0/Btn_Easy");
    h->stepSeconds(1.5f);
    EXPECT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Play);
}

}  // namespace
}  // namespace fp
