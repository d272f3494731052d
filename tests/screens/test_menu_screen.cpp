// The stage menu as a child sees it in a real window, at 16:9, 4:3, 21:9 and portrait: the
// controls show their pictures where their rectangles are, the labels are drawn, and the
// unlock-condition popup shows the picture of the stage to play first.
// FP_SCREENSHOT_DIR=DIR keeps the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "GameWindow.h"
#include "WindowFixture.h"
#include "data/GameData.h"
#include "data/SaveFile.h"
#include "data/StoredSettings.h"
#include "game/GameApp.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp::test {
namespace {

// Opens the puzzle scene in a real window from a prepared save and checks the stage menu by
// reading pixels of drawn frames. SetUp writes the save, loads the scene and lets it run for a
// second. Each test then finds nodes by path and captures a frame, and the expect helpers map a
// node's rectangle to the screen and compare colours there. The frame must be captured while the
// nodes are in the state being checked, since the helpers read the node now and the pixels from
// the earlier capture.
struct Size {
    int width, height;
};


class MenuScreen : public ::testing::TestWithParam<Size>, public GameWindow {
protected:
    void SetUp() override {
        const Size size = GetParam();
        // Returning without a failure leaves the skip to the tests: each checks app first and
        // reports skipReason.
        if (!openGameWindow(size.width, size.height)) return;
        // The Easy stages open, the first three done; a new dinosaur waits in the park.
        GameData save;
        // Indices 0 to kDinosaurCount - 1 are the Easy stages; with 0, 1 and 2 completed, the
        // first one still to do is index 3, which the carousel test expects in the centre.
        for (int s = 0; s < kDinosaurCount; ++s) save.isPlayable[static_cast<size_t>(s)] = true;
        for (int s = 0; s < 3; ++s) save.Completed[static_cast<size_t>(s)] = 1;
        std::string error;
        // The save and the setting go in before the scene loads, so the menu starts from them.
        ASSERT_TRUE(writeSaveFile(saveFilePath(harness->dataDir()), save, &error)) << error;
        harness->engine().settings().setInt(kNewDinoKey, 0);
        ASSERT_TRUE(harness->loadScene("scPuzzle")) << harness->lastError();
        harness->stepSeconds(1.0f);
        ASSERT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Menu);
    }
    void TearDown() override { closeGameWindow(); }

    // The size goes into the name so that the runs keep separate frames, such as
    // menu-carousel-1280x720.
    Frame drawFrame(const std::string& name) {
        const Size size = GetParam();
        return GameWindow::drawFrame("menu-" + name + "-" + std::to_string(size.width) + "x" + std::to_string(size.height));
    }

    Node* menuNode(const std::string& path) { return harness->find("UI Canvas/Panel_Menu/" + path); }

    // Turns a picture position into a screen point. v runs down the picture while the rectangle's
    // y runs up, hence 1 - v: with r.y = -50 and height 100, v = 0 gives 50 and v = 1 gives -50.
    Vec2 screenOf(Node& n, Vec2 uv) {
        const Rect r = n.getComponent<RectTransform>()->rect();
        const Vec3 local(r.x + uv.x * r.width, r.y + (1.0f - uv.y) * r.height, 0);
        return Canvas::rootOf(n)->worldToScreenPoint(n.transformPoint(local));
    }

    // The picture shows on the screen: at a plain spot of it the frame has its colour.
    void expectPictureShown(const Frame& frame, Node* n) {
        // A failed ASSERT leaves only this helper, so the calling test goes on to its next
        // control.
        ASSERT_NE(n, nullptr);
        SCOPED_TRACE(n->path());
        ASSERT_TRUE(n->activeInHierarchy()) << "not shown";
        auto* image = n->getComponent<Image>();
        ASSERT_TRUE(image && image->sprite);
        const auto probe = plainTexelNearCentre(*image->sprite, 3);
        ASSERT_TRUE(probe) << "the picture has no plain patch to look for";
        // The image's tint multiplies the texel: a channel of 204 under a tint of 0.5 is expected
        // at 0.4 of full brightness.
        const Rgb expected = rgb(Color(static_cast<float>(probe->colour.r) / 255.0f * image->color.r,
                                       static_cast<float>(probe->colour.g) / 255.0f * image->color.g,
                                       static_cast<float>(probe->colour.b) / 255.0f * image->color.b, 1));
        const Vec2 p = screenOf(*n, probe->uv);
        EXPECT_TRUE(near(frame.at(p), expected, 30))
            << "at " << p.x << ", " << p.y << " the screen shows " << frame.at(p) << ", the picture " << expected;
    }

    // Counts the pixels in the label's rectangle that are close to the text colour; it does not
    // read the letters, so a wrong wording would still pass.
    void expectTextDrawn(const Frame& frame, Node* n) {
        auto* text = n->getComponent<Text>();
        ASSERT_TRUE(text && !text->text.empty()) << n->path();
        // Bottom left and top right corners; the loops take the minimum and maximum, so either
        // order works.
        const Vec2 a = screenOf(*n, {0, 1}), b = screenOf(*n, {1, 0});
        const Rgb ink = rgb(text->color);
        int inked = 0;
        for (int y = static_cast<int>(std::min(a.y, b.y)); y < static_cast<int>(std::max(a.y, b.y)); ++y)
            for (int x = static_cast<int>(std::min(a.x, b.x)); x < static_cast<int>(std::max(a.x, b.x)); ++x)
                inked += near(frame.at(x, y), ink, 20) ? 1 : 0;
        EXPECT_GT(inked, 10) << n->path() << " \"" << text->text << "\" is not drawn";
    }

};

TEST_P(MenuScreen, TheControlsAroundTheCarouselAndTheCentredPanelAreDrawnWhole) {
    if (!app) GTEST_SKIP() << skipReason;
    const int centre = PuzzleManager::m_Index;
    ASSERT_EQ(centre, 3) << "opens on the first Easy stage still to do";
    const Frame frame = drawFrame("carousel");
    // The symbols in the middle and at their corners: drawn whole where they lie.
    for (const char* path : {"Panel_Top/Btn_Sound/Img_Symbol", "Panel_Top/Btn_Collection/Img_Symbol",
                             "Panel_Top/Btn_Lang", "Btn_Left", "Btn_Right"})
        expectPictureShown(frame, menuNode(path));
    Node* card = menuNode("Panel_Dinos/Panel_Select_" + std::to_string(centre));
    expectTextDrawn(frame, card->findChild("Txt_FossilName"));
    for (const char* button : {"Btn_Easy", "Btn_Normal", "Btn_Hard"}) {
        Node* b = card->findChild(button);
        expectTextDrawn(frame, b->child(0));
        expectPictureShown(frame, b->child(0)->findChild("Img_Stars"));
    }
    // SetUp opened Easy stages only, so Normal on this card still carries its lock.
    expectPictureShown(frame, card->findChild("Btn_Normal")->findChild("Img_Locked"));
}

TEST_P(MenuScreen, TheConditionPopupShowsTheStageToPlayFirst) {
    if (!app) GTEST_SKIP() << skipReason;
    const int centre = PuzzleManager::m_Index;
    Node* normal = menuNode("Panel_Dinos/Panel_Select_" + std::to_string(centre) + "/Btn_Normal");
    // A click on the locked button goes through the input path, and the wait gives the popup time
    // to appear before the capture.
    harness->click(screenCenterOf(*normal));
    harness->stepSeconds(0.6f);
    Node* popup = menuNode("Pop_Condition");
    ASSERT_TRUE(popup->activeSelf());
    const Frame frame = drawFrame("condition");
    // Normal Stegosaurus opens once Normal Maiasaura is done: its fossil and two stars.
    EXPECT_EQ(popup->findChild("Img_ConditionFossil")->getComponent<Image>()->sprite->name, "Fossil_Maiasaura");
    expectPictureShown(frame, popup->findChild("Img_ConditionStars"));
    expectPictureShown(frame, popup->findChild("Btn_Close")->findChild("Img_Symbol"));
    expectTextDrawn(frame, popup->findChild("Txt_ConditionName"));
    expectTextDrawn(frame, popup->findChild("Txt_Condition"));
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuScreen,
                         ::testing::Values(Size{1280, 720}, Size{1024, 768}, Size{2560, 1080}, Size{720, 1280}),
                         [](const ::testing::TestParamInfo<Size>& screen) {
                             // Becomes the test name's suffix, such as 1280x720; it must be unique
                             // per size and hold only letters, digits or underscores.
                             return std::to_string(screen.param.width) + "x" + std::to_string(screen.param.height);
                         });

}  // namespace
}  // namespace fp::test
