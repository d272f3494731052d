/*
 * Checks how a scroll view turns a normalized position, a drag or a change of size into an offset
 * of its content, and that entries outside the viewport take no clicks. The fixture builds one
 * vertical list and runs a frame; each test then sets a position, drags or resizes and reads the
 * offset back. One canvas unit is one pixel here, so content offsets and pointer positions share
 * the same numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"

namespace fp {
namespace {

using uitest::centred;
using uitest::expectRectNear;
using uitest::UiTest;

// A 200x300 viewport in the middle of the screen (y 210 to 510) over content 900 tall: 600
// units of it are hidden.
class ScrollView : public UiTest {
protected:
    ScrollView() {
        list = addScrollView("List", {200, 300}, 900);
        h.step();
    }
    // How far the content is pushed up from its top position: 0 at the top, 600 when the bottom of
    // the 900 units shows.
    float contentY() const { return list->content->anchoredPosition().y; }
    ScrollRect* list = nullptr;
};

TEST_F(ScrollView, NormalizedPositionIsOneAtTheTopZeroAtTheBottomAndClamped) {
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f);
    struct Case {
        float set;
        float reads;
        float contentY;
    };
    // The offset is (1 - position) * 600, so 0.25 gives 450; positions outside 0 to 1 are clamped
    // first. The 0.5 row has to stay last, because the check after the loop relies on its 300.
    const Case cases[] = {{0, 0, 600}, {1, 1, 0}, {0.25f, 0.25f, 450}, {1.5f, 1, 0}, {-2, 0, 600}, {0.5f, 0.5f, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        list->setVerticalNormalizedPosition(c.set);
        EXPECT_NEAR(list->verticalNormalizedPosition(), c.reads, 1e-5f);
        EXPECT_NEAR(contentY(), c.contentY, 1e-3f);
    }
    // Not a number leaves the offset where the last row put it.
    list->setVerticalNormalizedPosition(std::nanf(""));
    EXPECT_NEAR(contentY(), 300, 1e-3f);

    // At 1 the content's top meets the viewport's top, at 0 its bottom meets the bottom.
    const RectTransform* content = list->content;
    list->setVerticalNormalizedPosition(1);
    EXPECT_NEAR(content->screenRect().yMax(), 510, 1e-3f);
    list->setVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->screenRect().y, 210, 1e-3f);
}

TEST_F(ScrollView, ContentThatFitsStaysAtTheTopAndReadsOne) {
    // 200 units in a viewport of 300 leave nothing to scroll, so the 0 set next does not stick.
    list->content->setSizeDelta({0, 200});
    list->setVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f);
    EXPECT_FLOAT_EQ(contentY(), 0.0f);
}

TEST_F(ScrollView, ContentThatShrinksIsPutBackWithinItsLimits) {
    list->setVerticalNormalizedPosition(0);  // at the bottom: 600 up
    // The old offset of 600 is now past the limit of 500 - 300 = 200, and the frame pulls it back.
    // At 100 tall the content fits, so the limit becomes 0.
    list->content->setSizeDelta({0, 500});
    h.step();
    EXPECT_NEAR(contentY(), 200, 1e-3f);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0.0f);
    list->content->setSizeDelta({0, 100});
    h.step();
    EXPECT_NEAR(contentY(), 0, 1e-3f);
}

TEST_F(ScrollView, DraggingStopsAtTheEnds) {
    h.drag({640, 360}, {640, 200}, 8);  // pulling the top down: already at the top
    EXPECT_NEAR(contentY(), 0.0f, 1e-3f);
    // The drag has to start inside the viewport but may end off the screen.
    h.drag({640, 250}, {640, 2000}, 8);  // far beyond the bottom
    EXPECT_NEAR(contentY(), 600, 1e-3f);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 0.0f);
    h.drag({640, 400}, {640, 360}, 4);  // back down by 30 (40 less the threshold)
    EXPECT_NEAR(contentY(), 570, 1e-3f);
}

TEST_F(ScrollView, EntriesScrolledOutOfTheViewportCannotBePressed) {
    Node* content = list->content->node();
    for (int j = 0; j < 6; ++j)
        addButton(content, "Btn_" + std::to_string(j), {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10.0f - 90.0f * j}, {140, 80}});
    // A collider at the button's centre and in front of it, so that clipping is checked for a
    // child with a collider as well as for the button.
    Node* model = scene.createNode("model", h.find("Btn_4"));
    model->setLayer(kUiLayer);
    model->setLocalPosition({0, -40, -50});  // the buttons hang from their top edge
    model->addComponent<BoxCollider>()->size = {60, 60, 60};
    h.step();

    // The top of Btn_4 is 10 + 4 * 90 = 370 below the content's top at 510, which is 140, and its
    // centre is 40 lower.
    const Vec2 hidden = screenCenterOf(*h.find("Btn_4"));
    EXPECT_NEAR(hidden.y, 100, 1e-3f);  // below the viewport, which ends at 210
    EXPECT_TRUE(events().raycastAll(hidden).empty());
    h.click(hidden);
    EXPECT_TRUE(clicks.empty());

    // Half way lifts everything by 300, from 100 to 400. The model is hit first, yet the click
    // still reaches the button it belongs to.
    list->setVerticalNormalizedPosition(0.5f);
    const Vec2 shown = screenCenterOf(*h.find("Btn_4"));
    EXPECT_NEAR(shown.y, 400, 1e-3f);
    EXPECT_EQ(namesUnder(shown), (std::vector<std::string>{"model", "Btn_4", "List"}));
    h.click(shown);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Btn_4"}));
}

TEST_F(UiTest, ASidewaysListStartsAtItsLeftEnd) {
    Node* view = addImage(nullptr, "Strip", centred({0, 0}, {400, 100}));
    Node* content = addRect(view, "Content", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {1000, 0}});
    auto* strip = view->addComponent<ScrollRect>();
    strip->content = content->getComponent<RectTransform>();
    strip->horizontal = true;
    strip->vertical = false;
    h.step();
    EXPECT_FLOAT_EQ(strip->horizontalNormalizedPosition(), 0.0f);
    strip->setHorizontalNormalizedPosition(1);
    // The strip covers x 440 to 840, so at 1 the content's right end meets 840 and its left end is
    // at -160.
    expectRectNear(strip->content->screenRect(), {840 - 1000, 310, 1000, 100}, 1e-3f);
    // Each of the five moves goes 20 across and 12 down. The first is used up by the threshold,
    // which leaves 4 * 20 = 80 of the 600 hidden units.
    h.drag({700, 360}, {800, 300}, 5);  // sideways only: 80 after the threshold
    EXPECT_NEAR(strip->horizontalNormalizedPosition(), 1.0f - 80.0f / 600.0f, 1e-4f);
    EXPECT_FLOAT_EQ(strip->content->anchoredPosition().y, 0.0f);
}

}  // namespace
}  // namespace fp
