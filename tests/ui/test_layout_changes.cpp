// The canvas lays out only what changed: whatever a frame changes in the UI shows at its new
// place in the next frame, and a frame that changes nothing places nothing.
#include <functional>

#include "UiFixture.h"

namespace fp::uitest {
namespace {

// Two panels down the sides of the 1280x720 canvas, the left one 300 wide, the right one 500,
// and in the left one a button as wide as its panel and 80 tall, on the screen's middle line,
// with a small button of its own at its right end (the tip).
class PanelsWorld : public UiWorld {
public:
    PanelsWorld() {
        left = addRect(nullptr, "left", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {300, 0}});
        right = addRect(nullptr, "right", {{1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {500, 0}});
        button = addButton(left, "btn", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 80}})->node();
        addButton(button, "tip", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {40, 40}});
        h.step();
    }
    RectTransform& buttonRect() { return *button->getComponent<RectTransform>(); }
    // Whether a click at x on the middle line of the screen reaches the control (or a copy).
    bool clickReaches(float x, const std::string& control = "btn") {
        const int before = clicksOf(control);
        h.click({x, static_cast<float>(h.engine().screen().height) * 0.5f});
        return clicksOf(control) > before;
    }

    Node* left = nullptr;
    Node* right = nullptr;
    Node* button = nullptr;
};

class LayoutChangesTest : public ::testing::Test, public PanelsWorld {};

struct ChangeCase {
    const char* name;
    std::function<void(PanelsWorld&)> change;
    float reachedAfter;  // a point the tip covers only after the change
    float leftBehind;    // a point it covers only before (negative: none)
};

TEST(UiLayoutChanges, WhatAFrameChangesShowsAtItsNewPlaceInTheNext) {
    const ChangeCase cases[] = {
        {"moved", [](PanelsWorld& t) { t.buttonRect().setAnchoredPosition({100, 0}); }, 380, 280},
        {"resized", [](PanelsWorld& t) { t.buttonRect().setSizeDelta({200, 80}); }, 380, 280},
        // Kept where it is on the screen, but as wide as its new panel: -100 to 400.
        {"re-parented", [](PanelsWorld& t) { t.button->setParent(t.right); }, 380, 280},
        // Hidden while its panel grew, then shown.
        {"shown",
         [](PanelsWorld& t) {
             t.button->setActive(false);
             t.h.step();
             t.left->getComponent<RectTransform>()->setSizeDelta({600, 0});
             t.h.step();
             t.button->setActive(true);
         },
         580, 280},
        // A copy put into the right panel fills it.
        {"copied in",
         [](PanelsWorld& t) {
             Node* copy = t.scene.instantiate(*t.button, t.right);
             copy->find("tip")->getComponent<Button>()->addListener([&t] { t.clicks.push_back("tip"); });
         },
         1260, -1},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PanelsWorld t;
        EXPECT_TRUE(t.clickReaches(280, "tip"));
        EXPECT_FALSE(t.clickReaches(c.reachedAfter, "tip"));
        c.change(t);
        t.h.step();
        EXPECT_TRUE(t.clickReaches(c.reachedAfter, "tip"));
        if (c.leftBehind >= 0) {
            EXPECT_FALSE(t.clickReaches(c.leftBehind, "tip"));
        }
    }
}

TEST_F(LayoutChangesTest, ANewTextIsLaidOutWhereItsMovedLabelNowIs) {
    Node* label = addRect(button, "label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto* text = label->addComponent<Text>();
    text->alignment = TextAlignment::MiddleLeft;
    text->text = "Go";
    h.step();
    auto firstGlyphOnScreen = [&] {
        const TextLayout& laid = text->layout();
        EXPECT_FALSE(laid.glyphs.empty());
        if (laid.glyphs.empty()) return Vec2(0);
        const Rect box = laid.glyphs.front().box;
        return canvas->worldToScreenPoint(label->transformPoint({box.x, box.y, 0}));
    };
    const float startX = firstGlyphOnScreen().x;
    EXPECT_NEAR(startX, 0, 20);  // at the left end of the button, which starts at the screen's edge

    buttonRect().setAnchoredPosition({200, 0});
    text->text = "Gone";
    h.step();
    EXPECT_EQ(text->layout().glyphs.size(), 4u);
    EXPECT_NEAR(firstGlyphOnScreen().x, startX + 200, 0.5f);
}

TEST_F(LayoutChangesTest, AFrameThatChangesNothingPlacesNothing) {
    h.step(2);
    const uint64_t steady = RectTransform::placements();
    h.step(5);
    EXPECT_EQ(RectTransform::placements(), steady);

    // One change lays out that rectangle and what is below it, not the whole canvas; the frame
    // after it is steady again.
    buttonRect().setAnchoredPosition({10, 0});
    h.step();
    const uint64_t afterChange = RectTransform::placements();
    EXPECT_EQ(afterChange - steady, 4u);  // the button and its tip, by the setter and by the pass
    h.step(3);
    EXPECT_EQ(RectTransform::placements(), afterChange);

    // A canvas of a new size moves everything.
    h.resize(2560, 1080);
    h.step();
    EXPECT_GE(RectTransform::placements() - afterChange, 3u);
    const float pixelsPerUnit = 1.5f, canvasWidth = 2560 / pixelsPerUnit;
    expectRectNear(right->getComponent<RectTransform>()->screenRect(),
                   {(canvasWidth - 500) * pixelsPerUnit, 0, 500 * pixelsPerUnit, 1080}, 0.1f);
}

}  // namespace
}  // namespace fp::uitest
