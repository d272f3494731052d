// The play screen as a child sees it in a real window, at 16:9 and at 4:3: every control shows
// its generated picture (each symbol is looked for where its image lies on the screen, in the
// colour the picture has there) and every label is drawn. FP_SCREENSHOT_DIR=DIR keeps the frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameWindow.h"
#include "WindowFixture.h"
#include "data/StoredSettings.h"
#include "game/GameApp.h"
#include "holder/UIHolderCtrl.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/core/Input.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleManagerTestAccess.h"

namespace fp::test {
namespace {

struct Size {
    int width, height;
    int language = 0;  // 0 English, 1 Korean
};


class PlayScreen : public ::testing::TestWithParam<Size>, public GameWindow {
protected:
    void SetUp() override {
        const Size size = GetParam();
        if (!openGameWindow(size.width, size.height)) return;
        harness->engine().settings().setInt(kLanguageKey, size.language);
        ASSERT_TRUE(harness->loadScene("scPuzzle")) << harness->lastError();
        pm = harness->component<PuzzleManager>("PuzzleManager");
        ASSERT_NE(pm, nullptr);
        harness->stepSeconds(1.0f);
    }
    void TearDown() override { closeGameWindow(); }

    Frame drawFrame(const std::string& name) {
        const Size size = GetParam();
        return GameWindow::drawFrame(name + "-" + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                     (size.language ? "-ko" : ""));
    }

    // As the first stage's Easy button starts it; ends once both panels have slid in.
    void playFirstStage() {
        PuzzleManager::m_Index = 0;
        pm->Button_Start(0);
        harness->stepSeconds(4.0f);
    }

    // Every image without a nine-slice border (symbols, arrows) and every text below `root`
    // that is shown.
    void expectEverythingShown(const Frame& frame, Node* root) {
        if (!root->activeInHierarchy()) return;
        if (auto* image = root->getComponent<Image>(); image && image->sprite && image->raycastTarget == false &&
                                                       root->name().rfind("Img_Symbol", 0) == 0)
            expectPictureShown(frame, root);
        if (auto* text = root->getComponent<Text>(); text && !text->text.empty()) expectTextDrawn(frame, root);
        for (size_t i = 0; i < root->childCount(); ++i) expectEverythingShown(frame, root->child(i));
    }

    Node* canvasNode(const std::string& path) { return harness->find("UI Canvas/" + path); }

    PuzzleManager* pm = nullptr;
};

TEST_P(PlayScreen, EveryControlShowsItsPictureAndEveryLabelIsDrawn) {
    if (!app) GTEST_SKIP() << skipReason;
    playFirstStage();
    harness->key(Key::Alpha1);  // offers a hint: the hint button slides in
    harness->stepSeconds(1.5f);
    Frame play = drawFrame("play");
    for (const char* path : {"Panel_Left/Btn_Fold", "Panel_Right/Btn_Fold", "Panel_Position/Btn_Left",
                             "Panel_Position/Btn_Right"})
        expectPictureShown(play, canvasNode(std::string("Panel_Play/") + path));
    for (const char* control : {"Panel_Left/Btn_ScrollUp", "Panel_Left/Btn_ScrollDown", "Panel_Left/Btn_AllIn",
                                "Panel_Left/Btn_AllOut", "Panel_Right/Btn_ScrollUp", "Panel_Right/Btn_ScrollDown",
                                "Panel_Right/Btn_Menu", "Panel_Right/Btn_Hint"}) {
        Node* n = canvasNode(std::string("Panel_Play/") + control);
        ASSERT_NE(n, nullptr) << control;
        expectPictureShown(play, n->findChild("Img_Symbol"));
    }
    expectEverythingShown(play, canvasNode("Panel_Play"));
}

TEST_P(PlayScreen, TheMenuAndThePopupsShowTheirPicturesAndTexts) {
    if (!app) GTEST_SKIP() << skipReason;
    playFirstStage();
    auto* holder = harness->component<UIHolderCtrl>("UI Canvas/Panel_Play");
    ASSERT_NE(holder, nullptr);
    holder->Button_Menu();
    harness->stepSeconds(0.6f);
    expectEverythingShown(drawFrame("menu"), canvasNode("Panel_Play/Panel_Right/Pop_Menu"));
    holder->Button_Menu();
    harness->stepSeconds(0.6f);

    pm->Popup_AskRestart();
    harness->stepSeconds(0.6f);
    expectEverythingShown(drawFrame("restart"), canvasNode("Panel_Play/Pop_AskRestart"));
    pm->Button_Close();
    harness->stepSeconds(0.6f);

    harness->key(Key::Alpha1);
    harness->stepSeconds(1.5f);
    pm->Button_Hint();
    harness->stepSeconds(0.8f);
    expectEverythingShown(drawFrame("hint-guide"), canvasNode("Panel_Play/Pop_HintGuide"));
}

// A hinted place shows in the fitted colour with its outline around it, over the translucent
// skeleton; the panels and controls in front of the play area stay on top of it.
TEST_P(PlayScreen, TheHintedPlaceIsOutlinedAndThePanelsStayInFront) {
    if (!app) GTEST_SKIP() << skipReason;
    playFirstStage();
    const Frame before = drawFrame("before-hint");
    harness->key(Key::Alpha1);
    harness->stepSeconds(1.5f);
    pm->Button_Hint();
    harness->stepSeconds(0.8f);
    // The child pulls the top piece of the left panel out of its button.
    Node* list = canvasNode("Panel_Play/Panel_Left/Viewport/Content");
    ASSERT_GT(list->childCount(), 0u);
    Node* button = list->child(0);
    Canvas* canvas = Canvas::rootOf(*button);
    harness->press(canvas->worldToScreenPoint(button->transformPoint(Vec3(0, 0, 0))));
    harness->moveTo(canvas->worldToScreenPoint(button->transformPoint(Vec3(71, 0, 0))));
    harness->release();
    harness->stepSeconds(0.5f);
    const Frame hinted = drawFrame("hinted");

    const Rgb outline{255, 184, 31};
    int outlinePixels = 0, outlineOverPanels = 0;
    Node* panels[] = {canvasNode("Panel_Play/Panel_Left"), canvasNode("Panel_Play/Panel_Right")};
    for (int y = 0; y < hinted.height; ++y)
        for (int x = 0; x < hinted.width; ++x) {
            if (!near(hinted.at(x, y), outline, 30) || near(before.at(x, y), outline, 30)) continue;
            ++outlinePixels;
            for (Node* panel : panels) {
                const Rect r = panel->getComponent<RectTransform>()->rect();
                const Vec2 a = canvas->worldToScreenPoint(panel->transformPoint(Vec3(r.x, r.y, 0)));
                const Vec2 b = canvas->worldToScreenPoint(panel->transformPoint(Vec3(r.x + r.width, r.y + r.height, 0)));
                if (x > a.x && x < b.x && y > a.y && y < b.y) ++outlineOverPanels;
            }
        }
    EXPECT_GT(outlinePixels, 100) << "no outline around the hinted place";
    EXPECT_EQ(outlineOverPanels, 0) << "the outline shows through a holder panel";
}

// The finished dinosaur stands in the middle of the result screen, with the OK button below it.
TEST_P(PlayScreen, TheResultScreenShowsItsButtonWithItsPictureAndLabel) {
    if (!app) GTEST_SKIP() << skipReason;
    playFirstStage();
    fitEveryPiece(*pm);
    if (HasFatalFailure()) return;
    harness->stepSeconds(4.0f);
    ASSERT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Result);
    expectEverythingShown(drawFrame("result"), canvasNode("Panel_Completed"));
}

// Korean labels are the wider ones; 4:3 is the narrowest screen.
INSTANTIATE_TEST_SUITE_P(Screens, PlayScreen,
                         ::testing::Values(Size{1280, 720}, Size{1024, 768}, Size{1024, 768, 1}),
                         [](const ::testing::TestParamInfo<Size>& screen) {
                             return std::to_string(screen.param.width) + "x" + std::to_string(screen.param.height) +
                                    (screen.param.language ? "Korean" : "English");
                         });

}  // namespace
}  // namespace fp::test
