// The title as a child sees it in a real window, at 16:9 and at 4:3: the head, its jaw and the
// lettering show their pictures inside the screen, the label is drawn in its language, the
// fireball shows in the sky, and the fade darkens the whole screen. FP_SCREENSHOT_DIR=DIR keeps
// the frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "GameWindow.h"
#include "WindowFixture.h"
#include "data/StoredSettings.h"
#include "game/GameApp.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp::test {
namespace {

struct Size {
    int width, height;
    int language = 0;
};

class TitleScreen : public ::testing::TestWithParam<Size>, public GameWindow {
protected:
    void SetUp() override {
        const Size size = GetParam();
        if (!openGameWindow(size.width, size.height)) return;
        harness->engine().settings().setInt(kLanguageKey, size.language);
        ASSERT_TRUE(harness->loadScene("scTitle")) << harness->lastError();
    }
    void TearDown() override { closeGameWindow(); }

    Frame drawFrame(const std::string& name) {
        const Size size = GetParam();
        return GameWindow::drawFrame("title-" + name + "-" + std::to_string(size.width) + "x" +
                                     std::to_string(size.height) + (size.language ? "-ko" : ""));
    }

    Node* titleNode(const std::string& path) { return harness->find("UI Canvas/TitleManager/" + path); }

    // The screen corners of a node's rectangle: bottom left and top right, pixels.
    std::pair<Vec2, Vec2> screenBox(Node& node) {
        const Rect r = node.getComponent<RectTransform>()->rect();
        Canvas* canvas = Canvas::rootOf(node);
        const Vec2 a = canvas->worldToScreenPoint(node.transformPoint(Vec3(r.x, r.y, 0)));
        const Vec2 b = canvas->worldToScreenPoint(node.transformPoint(Vec3(r.x + r.width, r.y + r.height, 0)));
        return {glm::min(a, b), glm::max(a, b)};
    }

    // The picture shows where it lies: at a few opaque texels of its picture the screen has
    // nearly their colour (the head's and lettering's outlines and fills are plain enough).
    void expectPictureShown(const Frame& frame, Node& node, int atLeast) {
        SCOPED_TRACE(node.name());
        auto* image = node.getComponent<Image>();
        ASSERT_TRUE(image && image->sprite);
        const Texture& t = *image->sprite;
        const Rect r = node.getComponent<RectTransform>()->rect();
        Canvas* canvas = Canvas::rootOf(node);
        int opaque = 0, matching = 0;
        for (int ty = 8; ty < t.height - 8; ty += 16)
            for (int tx = 8; tx < t.width - 8; tx += 16) {
                const size_t i = (static_cast<size_t>(ty) * static_cast<size_t>(t.width) + static_cast<size_t>(tx)) * 4;
                if (t.rgba[i + 3] < 255) continue;
                ++opaque;
                const Vec3 local(r.x + (static_cast<float>(tx) + 0.5f) / static_cast<float>(t.width) * r.width,
                                 r.y + (1.0f - (static_cast<float>(ty) + 0.5f) / static_cast<float>(t.height)) * r.height, 0);
                const Vec2 screen = canvas->worldToScreenPoint(node.transformPoint(local));
                if (near(frame.at(screen), Rgb{t.rgba[i], t.rgba[i + 1], t.rgba[i + 2]}, 40)) ++matching;
            }
        EXPECT_GT(opaque, atLeast);
        EXPECT_GT(matching, opaque * 6 / 10) << matching << " of " << opaque << " texels show";
    }

    void expectInsideScreen(const Frame& frame, Node& node) {
        const auto [lo, hi] = screenBox(node);
        EXPECT_GE(lo.x, 0) << node.name();
        EXPECT_GE(lo.y, 0) << node.name();
        EXPECT_LE(hi.x, static_cast<float>(frame.width)) << node.name();
        EXPECT_LE(hi.y, static_cast<float>(frame.height)) << node.name();
    }

    int pixelsInBox(const Frame& frame, Node& node, const std::function<bool(const Rgb&)>& wanted) {
        const auto [lo, hi] = screenBox(node);
        int n = 0;
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) n += wanted(frame.at(x, y)) ? 1 : 0;
        return n;
    }

};

TEST_P(TitleScreen, TheHeadTheLetteringAndTheLabelShowInsideTheScreen) {
    if (!app) GTEST_SKIP() << skipReason;
    harness->stepSeconds(2.9f);  // the label is fully shown, the fireball has gone
    const Frame frame = drawFrame("title");
    for (const char* path : {"Panel_Main/Img_Head", "Panel_Main/Img_Title"}) {
        Node* n = titleNode(path);
        ASSERT_NE(n, nullptr) << path;
        expectInsideScreen(frame, *n);
        expectPictureShown(frame, *n, 100);
    }
    expectInsideScreen(frame, *titleNode("Txt_Tap"));

    // The label's letters in its colour with their outline, nothing of it within 40 canvas units
    // of the bottom edge, where hands hold the tablet.
    Node* label = titleNode("Txt_Tap");
    const Text& text = *label->getComponent<Text>();
    EXPECT_EQ(text.text, GetParam().language ? "시작하려면 터치하세요." : "Tap to Start.");
    const Rgb ink = rgb(text.color);
    EXPECT_GT(pixelsInBox(frame, *label, [&](const Rgb& c) { return near(c, ink, 20); }), 300);
    EXPECT_GT(pixelsInBox(frame, *label, [](const Rgb& c) { return near(c, Rgb{92, 51, 20}, 24); }), 300);
    const float canvasScale = static_cast<float>(frame.height) / Canvas::rootOf(*label)->size().y;
    EXPECT_GT(screenBox(*label).first.y, 40.0f * canvasScale);
}

TEST_P(TitleScreen, TheFireballBurstsInTheSkyAndTheFadeDarkensEverything) {
    if (!app) GTEST_SKIP() << skipReason;
    harness->stepSeconds(0.9f);
    Node* fireball = titleNode("Panel_Main/FireballExplode");
    auto fiery = [](const Rgb& c) { return c.r > 220 && c.g > 90 && c.g < 200 && c.b < 120; };
    Node* head = titleNode("Panel_Main/Img_Head");
    // The sky around the fireball: the rectangle of the head moved over to it.
    const auto [headLo, headHi] = screenBox(*head);
    const Vec2 at = Canvas::rootOf(*fireball)->worldToScreenPoint(fireball->position());
    auto fieryNear = [&](const Frame& f) {
        int n = 0;
        const float half = (headHi.x - headLo.x) / 2;
        for (int y = static_cast<int>(at.y - half); y < static_cast<int>(at.y + half); ++y)
            for (int x = static_cast<int>(at.x - half); x < static_cast<int>(at.x + half); ++x) n += fiery(f.at(x, y)) ? 1 : 0;
        return n;
    };
    const int before = fieryNear(drawFrame("before-fireball"));
    harness->stepSeconds(0.35f);
    const Frame burst = drawFrame("fireball");
    EXPECT_LT(before, 50);
    EXPECT_GT(fieryNear(burst), 2000);
    EXPECT_GE(at.x, 0);
    EXPECT_GE(at.y, 0);

    auto brightness = [](const Frame& f) {
        long sum = 0;
        for (int y = 0; y < f.height; y += 4)
            for (int x = 0; x < f.width; x += 4) sum += f.at(x, y).r + f.at(x, y).g + f.at(x, y).b;
        return static_cast<double>(sum);
    };
    const double lit = brightness(drawFrame("lit"));
    harness->click({static_cast<float>(GetParam().width) / 2, static_cast<float>(GetParam().height) / 2});
    harness->stepSeconds(0.2f);  // the fifth step or so: half way to black
    const double fading = brightness(drawFrame("fading"));
    EXPECT_LT(fading, lit * 0.65);
    EXPECT_GT(fading, lit * 0.25);
}

INSTANTIATE_TEST_SUITE_P(Screens, TitleScreen, ::testing::Values(Size{1280, 720}, Size{1024, 768}, Size{1024, 768, 1}),
                         [](const ::testing::TestParamInfo<Size>& screen) {
                             return std::to_string(screen.param.width) + "x" + std::to_string(screen.param.height) +
                                    (screen.param.language ? "Korean" : "English");
                         });

}  // namespace
}  // namespace fp::test
