#include <gtest/gtest.h>

#include "UiFixture.h"

namespace fp {
namespace {

using uitest::expectRectNear;
using uitest::RectPlacement;
using uitest::UiTest;
using uitest::UiWorld;

struct Screen {
    int width;
    int height;
};
constexpr Screen kScreens[] = {{1280, 720}, {1024, 768}, {2560, 1080}};

struct LayoutCase {
    const char* name;
    RectPlacement place;
    Rect expected[3];  // screen pixels on each of kScreens
};

// Worked out by hand: the canvas is 720 units high and 720 x aspect wide (1280, 960 and about
// 1706.7 units), one unit is screenHeight / 720 pixels.
const LayoutCase kCases[] = {
    {"centred 200x100",
     {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
     {{540, 310, 200, 100}, {405.333f, 330.667f, 213.333f, 106.667f}, {1130, 465, 300, 150}}},
    {"left edge, full height",
     {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {140, 0}},
     {{0, 0, 140, 720}, {0, 0, 149.333f, 768}, {0, 0, 210, 1080}}},
    {"right edge, 20 short at both ends",
     {{1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {140, -40}},
     {{1140, 20, 140, 680}, {874.667f, 21.333f, 149.333f, 725.333f}, {2350, 30, 210, 1020}}},
    {"stretched with margins, moved up",
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 10}, {-100, -60}},
     {{50, 40, 1180, 660}, {53.333f, 42.667f, 917.333f, 704}, {75, 60, 2410, 990}}},
    {"bottom centre, pivot at its foot",
     {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {80, 80}},
     {{600, 10, 80, 80}, {469.333f, 10.667f, 85.333f, 85.333f}, {1220, 15, 120, 120}}},
    {"top right corner, inset",
     {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}},
     {{1160, 650, 100, 50}, {896, 693.333f, 106.667f, 53.333f}, {2380, 975, 150, 75}}},
};

TEST(UiLayout, AnchorsPivotsAndSizesGiveTheseScreenRectanglesOnEveryScreen) {
    for (size_t s = 0; s < std::size(kScreens); ++s) {
        UiWorld ui(kScreens[s].width, kScreens[s].height);
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << kScreens[s].width << "x" << kScreens[s].height << " " << c.name);
            Node* n = ui.addRect(nullptr, c.name, c.place);
            expectRectNear(n->getComponent<RectTransform>()->screenRect(), c.expected[s]);
        }
        // Inside a parent: the left half of the centred 200x100 rectangle.
        SCOPED_TRACE(testing::Message() << kScreens[s].width << "x" << kScreens[s].height << " nested");
        Node* child = ui.addRect(ui.h.find("centred 200x100"), "left half", {{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}});
        Rect parent = kCases[0].expected[s];
        expectRectNear(child->getComponent<RectTransform>()->screenRect(),
                       {parent.x, parent.y, parent.width / 2, parent.height});
    }
}

TEST(UiLayout, RectIsInTheNodesOwnSpaceWithItsOriginAtThePivot) {
    UiWorld ui;
    Node* panel = ui.addRect(nullptr, "panel", {{0, 0}, {0, 1}, {0, 1}, {0, 0}, {140, -40}});
    EXPECT_EQ(panel->getComponent<RectTransform>()->rect(), (Rect{0, -680, 140, 680}));
    Node* inner = ui.addRect(panel, "inner", {{0, 0}, {1, 1}, {0.25f, 0.75f}, {0, 0}, {-40, -80}});
    EXPECT_EQ(inner->getComponent<RectTransform>()->rect(), (Rect{-25, -450, 100, 600}));
    // The node's origin is its pivot. sizeDelta is shared out by the pivot: the rectangle is
    // 10 in on the left and 30 on the right, 60 up from the bottom and 20 down from the top.
    EXPECT_FLOAT_EQ(inner->localPosition().x, 10 + 25);
    EXPECT_FLOAT_EQ(inner->localPosition().y, -20 - 150);

    auto* rt = inner->getComponent<RectTransform>();
    rt->setSize({50, 50});  // given as a size, kept as the difference to the anchors
    EXPECT_EQ(rt->sizeDelta(), Vec2(-90, -630));
    EXPECT_EQ(rt->rect().size(), Vec2(50, 50));
}

TEST_F(UiTest, LocalScaleAndRotationTurnAndScaleAboutThePivot) {
    Node* footed = addRect(nullptr, "footed", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}});
    footed->setLocalScale({2, 2, 1});
    expectRectNear(footed->getComponent<RectTransform>()->screenRect(), {640, 360, 200, 100});

    Node* middle = addRect(nullptr, "middle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {200, 100}});
    middle->setLocalScale({0.5f, 0.5f, 1});
    expectRectNear(middle->getComponent<RectTransform>()->screenRect(), {690, 335, 100, 50});
    middle->setLocalScale({1, 1, 1});
    middle->setLocalEulerAngles({0, 0, 90});
    expectRectNear(middle->getComponent<RectTransform>()->screenRect(), {690, 260, 100, 200});
    EXPECT_NEAR(centerOf("middle").x, 740, 0.05f);
    EXPECT_NEAR(centerOf("middle").y, 360, 0.05f);
}

TEST_F(UiTest, ANewScreenSizeIsLaidOutInTheNextFrame) {
    Node* right = addRect(nullptr, "right", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {140, 80}});
    expectRectNear(right->getComponent<RectTransform>()->screenRect(), {1140, 320, 140, 80});
    h.resize(2560, 1080);
    h.step();
    expectRectNear(right->getComponent<RectTransform>()->screenRect(), {2350, 480, 210, 120});
    h.resize(1024, 768);
    Vec2 centre = screenCenterOf(*right);  // lays the canvas out itself
    EXPECT_NEAR(centre.x, 1024 - 70 * 768.0f / 720.0f, 0.05f);
    EXPECT_NEAR(centre.y, 384, 0.05f);
}

TEST_F(UiTest, SettersMoveTheNodeAndItsChildrenAtOnce) {
    Node* panel = addRect(nullptr, "panel", {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {140, 0}});
    Node* tab = addRect(panel, "tab", {{1, 0.5f}, {1, 0.5f}, {0, 0.5f}, {0, 0}, {40, 80}});
    auto* rt = panel->getComponent<RectTransform>();
    rt->setAnchoredPosition({-140, 0});  // folded out of view; its tab stays on screen
    expectRectNear(tab->getComponent<RectTransform>()->screenRect(), {0, 320, 40, 80});
    rt->setSizeDelta({200, 0});
    expectRectNear(tab->getComponent<RectTransform>()->screenRect(), {60, 320, 40, 80});
}

TEST_F(UiTest, ANodeMovedByItsOwnTransformKeepsThatPlaceAsItsAnchoredPosition) {
    Node* right = addRect(nullptr, "right", {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {140, 80}});
    auto* rt = right->getComponent<RectTransform>();
    right->setLocalPosition(right->localPosition() + Vec3(-50, 20, 0));
    EXPECT_EQ(rt->anchoredPosition(), Vec2(-50, 20));
    h.resize(2560, 1080);  // still 50 units in from the right edge after a new layout
    h.step();
    expectRectNear(rt->screenRect(), {(1706.667f - 190) * 1.5f, 340 * 1.5f, 210, 120}, 0.1f);

    // A new parent keeps the world place.
    Node* box = addRect(nullptr, "box", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 300}});
    Rect before = rt->screenRect();
    right->setParent(box);
    h.step();
    expectRectNear(rt->screenRect(), before, 0.1f);

    // A copy placed anywhere keeps its anchored position.
    Node* copy = scene.instantiate(*right, canvasNode());
    h.step();
    EXPECT_EQ(copy->getComponent<RectTransform>()->anchoredPosition(), rt->anchoredPosition());

    // Setting the anchored position wins over an earlier move by hand.
    right->setLocalPosition(right->localPosition() + Vec3(7, 7, 0));
    rt->setAnchoredPosition({0, 0});
    EXPECT_EQ(rt->anchoredPosition(), Vec2(0, 0));
}

struct CameraCase {
    const char* name;
    Camera::Projection projection;
    float orthographicSize;
    bool cameraInsideCanvas;
    bool noCamera;
};

// The canvas fills the screen whatever the camera: a rectangle stretched over the whole canvas
// covers the whole screen, and its corners land on the screen's corners.
TEST(UiLayout, TheCanvasFillsTheScreenForAnyUiCamera) {
    const CameraCase cases[] = {
        {"orthographic 360", Camera::Projection::Orthographic, 360, false, false},
        {"orthographic 50", Camera::Projection::Orthographic, 50, false, false},
        {"perspective", Camera::Projection::Perspective, 0, false, false},
        {"camera under the canvas", Camera::Projection::Orthographic, 360, true, false},
        {"no camera", Camera::Projection::Orthographic, 0, false, true},
    };
    for (const auto& screen : kScreens)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height << " " << c.name);
            UiWorld ui(screen.width, screen.height);
            ui.camera->projection = c.projection;
            ui.camera->orthographicSize = c.orthographicSize;
            ui.camera->node()->setEulerAngles({0, 30, 0});
            if (c.cameraInsideCanvas) ui.camera->node()->setParent(ui.canvasNode());
            if (c.noCamera) ui.canvas->camera = nullptr;
            Node* full = ui.addRect(nullptr, "full", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
            ui.h.step(2);
            expectRectNear(full->getComponent<RectTransform>()->screenRect(),
                           {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)}, 0.1f);
            // And a press at a screen corner lands on the rectangle's corner.
            Vec2 local;
            ASSERT_TRUE(full->getComponent<RectTransform>()->screenPointToLocal({0, 0}, ui.canvas->camera, local));
            EXPECT_NEAR(local.x, -0.5f * 720.0f * screen.width / screen.height, 0.1f);
            EXPECT_NEAR(local.y, -360, 0.1f);
        }
}

TEST(UiLayout, ACanvasWithoutACameraSaysSoOnce) {
    UiWorld ui;
    ui.canvas->camera = nullptr;
    ui.h.step(3);
    int lines = 0;
    for (const auto& line : ui.h.logLines()) lines += line.find("has no camera") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(UiTest, WorldCornersRunFromBottomLeftClockwise) {
    Node* n = addRect(nullptr, "n", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}});
    auto corners = n->getComponent<RectTransform>()->worldCorners();
    Vec2 screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = canvas->worldToScreenPoint(corners[static_cast<size_t>(i)]);
    EXPECT_NEAR(screen[0].x, 540, 0.05f);
    EXPECT_NEAR(screen[0].y, 310, 0.05f);
    EXPECT_NEAR(screen[1].y, 410, 0.05f);
    EXPECT_NEAR(screen[2].x, 740, 0.05f);
    EXPECT_NEAR(screen[3].y, 310, 0.05f);
    // One canvas unit is one world unit with the orthographic camera of size 360.
    EXPECT_NEAR(glm::distance(corners[0], corners[3]), 200, 1e-3f);
}

}  // namespace
}  // namespace fp
