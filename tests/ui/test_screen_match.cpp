// How a canvas meets screens of other shapes: by height (the default), or expanding so that the
// whole reference resolution always fits and the canvas grows in the other direction.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/content/ContentLibrary.h"

namespace fp {
namespace {

using uitest::expectRectNear;
using uitest::RectPlacement;
using uitest::UiWorld;

struct ScreenCase {
    int width, height;
    Vec2 canvasSize;       // expected, in canvas units
    Rect topRightInset;    // a 100x50 rectangle 20 in from the top right corner, in pixels
    Rect wholeReference;   // a centred 1280x720 rectangle, in pixels
};

// Worked out by hand: one unit is min(width / 1280, height / 720) pixels (1, 0.8, 1.5, 0.5625).
const ScreenCase kExpandCases[] = {
    {1280, 720, {1280, 720}, {1160, 650, 100, 50}, {0, 0, 1280, 720}},
    {1024, 768, {1280, 960}, {928, 712, 80, 40}, {0, 96, 1024, 576}},
    {2560, 1080, {1706.667f, 720}, {2380, 975, 150, 75}, {320, 0, 1920, 1080}},
    {720, 1280, {1280, 2275.556f}, {652.5f, 1240.625f, 56.25f, 28.125f}, {0, 437.5f, 720, 405}},
};

std::string screenName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

TEST(UiScreenMatch, AnExpandingCanvasAlwaysHoldsTheWholeReferenceAndGrowsTheOtherWay) {
    for (const ScreenCase& c : kExpandCases) {
        SCOPED_TRACE(screenName(c.width, c.height));
        UiWorld ui(c.width, c.height);
        ui.canvas->screenMatchMode = Canvas::ScreenMatchMode::Expand;
        ui.canvas->layout();
        EXPECT_NEAR(ui.canvas->size().x, c.canvasSize.x, 0.01f);
        EXPECT_NEAR(ui.canvas->size().y, c.canvasSize.y, 0.01f);

        Node* corner = ui.addRect(nullptr, "corner", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}});
        Node* reference = ui.addRect(nullptr, "reference", uitest::centred({0, 0}, {1280, 720}));
        expectRectNear(corner->getComponent<RectTransform>()->screenRect(), c.topRightInset);
        expectRectNear(reference->getComponent<RectTransform>()->screenRect(), c.wholeReference);

        // A press lands on what is drawn there: the UI camera's view matches the canvas.
        Button* button = ui.addButton(nullptr, "Btn_Corner", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 80}});
        ui.canvas->layout();
        ui.h.click(screenCenterOf(*button->node()));
        EXPECT_EQ(ui.clicksOf("Btn_Corner"), 1);
        const Rect r = button->node()->getComponent<RectTransform>()->screenRect();
        ui.h.click({r.x - 3, r.y + r.height / 2});  // just left of it
        EXPECT_EQ(ui.clicksOf("Btn_Corner"), 1);
    }
}

TEST(UiScreenMatch, ByDefaultTheHeightIsFixedOnEveryScreen) {
    const struct {
        int width, height;
        float canvasWidth;
    } cases[] = {{1280, 720, 1280}, {1024, 768, 960}, {2560, 1080, 1706.667f}, {720, 1280, 405}};
    for (const auto& c : cases) {
        SCOPED_TRACE(screenName(c.width, c.height));
        UiWorld ui(c.width, c.height);
        EXPECT_EQ(ui.canvas->screenMatchMode, Canvas::ScreenMatchMode::Height);
        EXPECT_NEAR(ui.canvas->size().x, c.canvasWidth, 0.01f);
        EXPECT_FLOAT_EQ(ui.canvas->size().y, 720);
    }
}

TEST(UiScreenMatch, AResizedScreenReshapesAnExpandingCanvasAtTheNextLayout) {
    UiWorld ui(1280, 720);
    ui.canvas->screenMatchMode = Canvas::ScreenMatchMode::Expand;
    Node* corner = ui.addRect(nullptr, "corner", {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}});
    ui.h.resize(720, 1280);
    ui.canvas->layout();
    expectRectNear(corner->getComponent<RectTransform>()->screenRect(), kExpandCases[3].topRightInset);
}

std::string sceneWithMode(const std::string& mode, const std::string& reference = "[1280, 720]") {
    return R"({"nodes": [
  {"name": "UI Camera", "position": [0, 0, -100],
   "components": [{"type": "Camera", "projection": "orthographic", "orthographicSize": 360, "cullingMask": 32}]},
  {"name": "Canvas", "layer": 5,
   "components": [{"type": "Canvas", "camera": {"node": "UI Camera", "component": "Camera"},
                   "referenceResolution": )" +
           reference + R"(, "screenMatchMode": )" + mode + R"(}, {"type": "RectTransform"}]}]})";
}

TEST(UiScreenMatch, ContentChoosesTheModeByNameAndAnUnknownNameIsReported) {
    Harness h(uitest::uiOptions(720, 1280));
    std::string error;
    auto loaded = ContentLibrary::sceneFromText(h.engine(), "ui.json", sceneWithMode("\"expand\""), error);
    ASSERT_TRUE(loaded) << error;
    Scene& scene = h.engine().setScene(std::move(loaded));
    auto* canvas = scene.find("Canvas")->getComponent<Canvas>();
    EXPECT_EQ(canvas->screenMatchMode, Canvas::ScreenMatchMode::Expand);
    EXPECT_NEAR(canvas->size().x, 1280, 0.01f);

    for (const char* bad : {"\"sideways\"", "1"}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_EQ(ContentLibrary::sceneFromText(h.engine(), "bad.json", sceneWithMode(bad), error), nullptr);
        EXPECT_NE(error.find("screenMatchMode"), std::string::npos) << error;
        EXPECT_NE(error.find("\"expand\""), std::string::npos) << error;
    }
}

// Outside input: an expanding canvas with a reference of no width falls back to 1280x720
// instead of dividing by zero, and says so once.
TEST(UiScreenMatch, AnExpandingCanvasWithoutAUsableReferenceFallsBackTo1280x720) {
    for (const char* reference : {"[0, 720]", "[-5, 720]", "[1280, 0]"}) {
        SCOPED_TRACE(reference);
        Harness h(uitest::uiOptions(1024, 768));
        std::string error;
        auto loaded =
            ContentLibrary::sceneFromText(h.engine(), "ui.json", sceneWithMode("\"expand\"", reference), error);
        ASSERT_TRUE(loaded) << error;
        Scene& scene = h.engine().setScene(std::move(loaded));
        auto* canvas = scene.find("Canvas")->getComponent<Canvas>();
        EXPECT_NEAR(canvas->size().x, 1280, 0.01f);
        EXPECT_NEAR(canvas->size().y, 960, 0.01f);
        EXPECT_TRUE(h.logged("is not a size"));
    }
}

}  // namespace
}  // namespace fp
