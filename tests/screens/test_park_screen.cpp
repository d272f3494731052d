// The park as a child sees it in a real window, at 16:9, 4:3 and 21:9: the menu with its
// animated models, names, condition texts and back button, and play mode with the dinosaur on
// its terrain. FP_SCREENSHOT_DIR=DIR keeps the frames.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameWindow.h"
#include "WindowFixture.h"
#include "data/StoredSettings.h"
#include "game/GameApp.h"
#include "park/CollectionManager.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp::test {
namespace {

struct Size {
    int width, height;
    int language = 0;  // 0 English, 1 Korean
};

// Pixels of a rectangle of the screen that differ between two frames.
int changedPixels(const Frame& a, const Frame& b, Vec2 from, Vec2 to) {
    int changed = 0;
    for (int y = static_cast<int>(std::min(from.y, to.y)); y < static_cast<int>(std::max(from.y, to.y)); ++y)
        for (int x = static_cast<int>(std::min(from.x, to.x)); x < static_cast<int>(std::max(from.x, to.x)); ++x)
            changed += near(a.at(x, y), b.at(x, y), 10) ? 0 : 1;
    return changed;
}

class ParkScreen : public ::testing::TestWithParam<Size>, public GameWindow {
protected:
    void SetUp() override {
        const Size size = GetParam();
        if (!openGameWindow(size.width, size.height)) return;
        harness->engine().settings().setInt(kLanguageKey, size.language);
        harness->engine().settings().setInt(kNewDinoKey, 3);
        // Earned: the Triceratops and the Stegosaurus.
        PuzzleManager::savedGame.isPlayable[0] = true;
        PuzzleManager::savedGame.isDinosaur[0] = PuzzleManager::savedGame.isDinosaur[3] = true;
        ASSERT_TRUE(harness->loadScene("scCollection")) << harness->lastError();
        cm = harness->component<CollectionManager>("CollectionManager");
        ASSERT_NE(cm, nullptr);
        harness->stepSeconds(1.0f);
    }
    void TearDown() override { closeGameWindow(); }

    Frame drawFrame(const std::string& name) {
        const Size size = GetParam();
        return GameWindow::drawFrame("park-" + name + "-" + std::to_string(size.width) + "x" +
                                     std::to_string(size.height) + (size.language ? "-ko" : ""));
    }

    void expectTextsAndSymbolsShown(const Frame& frame, Node* root) {
        if (!root->activeInHierarchy() || root->isDestroyed()) return;
        if (root->name().rfind("Img_Symbol", 0) == 0) expectPictureShown(frame, root);
        if (auto* text = root->getComponent<Text>(); text && !text->text.empty()) expectTextDrawn(frame, root);
        for (size_t i = 0; i < root->childCount(); ++i) expectTextsAndSymbolsShown(frame, root->child(i));
    }

    // The screen rectangle of a UI element.
    std::array<Vec2, 2> screenRectOf(Node* node) {
        const Rect r = node->getComponent<RectTransform>()->rect();
        Canvas* canvas = Canvas::rootOf(*node);
        return {canvas->worldToScreenPoint(node->transformPoint(Vec3(r.x, r.y, 0))),
                canvas->worldToScreenPoint(node->transformPoint(Vec3(r.x + r.width, r.y + r.height, 0)))};
    }

    CollectionManager* cm = nullptr;
};

TEST_P(ParkScreen, TheMenuShowsItsModelsNamesConditionsAndBackButton) {
    if (!app) GTEST_SKIP() << skipReason;
    const Frame menu = drawFrame("menu");
    Node* panel = harness->find("UI Canvas/Panel_Menu");
    expectTextsAndSymbolsShown(menu, panel);
    // Each earned dinosaur's model is drawn over its entry: hiding it changes its part of the screen.
    for (int d : {0, 3}) {
        SCOPED_TRACE(d);
        Node* entry = panel->child(static_cast<size_t>(d));
        Node* model = entry->findChild("Model");
        ASSERT_NE(model, nullptr);
        model->setActive(false);
        const Frame without = drawFrame("menu-without-" + std::to_string(d));
        model->setActive(true);
        const auto r = screenRectOf(entry);
        const float area = std::abs((r[1].x - r[0].x) * (r[1].y - r[0].y));
        EXPECT_GT(changedPixels(menu, without, r[0], r[1]), static_cast<int>(area * 0.05f));
    }
    // Every entry lies wholly on the screen.
    for (int d = 0; d < 6; ++d) {
        const auto r = screenRectOf(panel->child(static_cast<size_t>(d)));
        EXPECT_GE(std::min(r[0].x, r[1].x), 0.0f) << d;
        EXPECT_LE(std::max(r[0].x, r[1].x), static_cast<float>(menu.width)) << d;
    }
}

TEST_P(ParkScreen, PlayModeShowsTheDinosaurOnItsTerrainAndTheBackButton) {
    if (!app) GTEST_SKIP() << skipReason;
    cm->Button_Select(0);
    harness->stepSeconds(1.2f);
    Node* dino = cm->PlayedDino().Obj;
    ASSERT_NE(dino, nullptr);
    const Frame play = drawFrame("play");
    expectTextsAndSymbolsShown(play, harness->find("UI Canvas/Panel_Play"));
    dino->setActive(false);
    const Frame without = drawFrame("play-without-dinosaur");
    dino->setActive(true);
    // The dinosaur stands in the middle of the view, where the camera aims.
    const int w = play.width, h = play.height;
    EXPECT_GT(changedPixels(play, without, Vec2(w * 0.3f, h * 0.2f), Vec2(w * 0.7f, h * 0.8f)), w * h / 400);
    // The ground fills the lower part of the screen: no sky there.
    const Rgb sky{153, 214, 247};
    int skyBelow = 0;
    for (int x = 0; x < w; x += 8) skyBelow += near(play.at(x, h / 8), sky, 12) ? 1 : 0;
    EXPECT_EQ(skyBelow, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ParkScreen,
                         ::testing::Values(Size{1280, 720, 0}, Size{1024, 768, 1}, Size{1680, 720, 0}),
                         [](const ::testing::TestParamInfo<Size>& screen) {
                             return std::to_string(screen.param.width) + "x" + std::to_string(screen.param.height) +
                                    (screen.param.language ? "Korean" : "English");
                         });

}  // namespace
}  // namespace fp::test
