// The kept frame: what counts as changed between two frames, when the kept frame is used, and
// that frames drawn again only where something changed show what whole frames show, with no
// trace left of what moved or went, in the 3D scene and on the UI canvas.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "UiWindowFixture.h"
#include "WindowFixture.h"
#include "platform/glrender/FrameDamage.h"
#include "platform/glrender/GlFrameTarget.h"
#include "platform/glrender/GlStillBackdrop.h"
#include "platform/render/Mesh.h"
#include "platform/ui/RectMask.h"

namespace fp::test {
namespace {

TEST(FrameRecord, ChangesAreTheBoxesOfWhatChangedCameOrWent) {
    int wall = 0, ball = 0, card = 0;
    auto picture = std::make_shared<Texture>();
    const ClipBox wallBox{0, 0, 100, 100}, ballBox{10, 10, 5, 5}, cardBox{50, 60, 20, 10};
    auto frameOf = [&](const ClipBox& ballAt, bool withCard, std::shared_ptr<Texture> cardPicture, bool cardFirst) {
        FrameRecord r;
        if (withCard && cardFirst) r.add(&card, 0, 7, cardBox, cardPicture);
        r.add(&wall, 0, 1, wallBox);
        r.add(&ball, 0, 2, ballAt);
        if (withCard && !cardFirst) r.add(&card, 0, 7, cardBox, cardPicture);
        return r;
    };
    const FrameRecord before = frameOf(ballBox, true, picture, false);
    const struct {
        const char* what;
        FrameRecord now;
        ClipBox changed;
    } cases[] = {
        {"nothing", frameOf(ballBox, true, picture, false), {}},
        {"the ball moved", frameOf({40, 10, 5, 5}, true, picture, false), {10, 10, 35, 5}},
        {"the card went", frameOf(ballBox, false, picture, false), cardBox},
        {"the card is drawn first now", frameOf(ballBox, true, picture, true), cardBox},
        {"the card shows another picture", frameOf(ballBox, true, std::make_shared<Texture>(), false), cardBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(around(changedBetween(before, c.now)), c.changed);
    }
    EXPECT_EQ(around(changedBetween(FrameRecord{}, before)), wallBox) << "everything is new in a first frame";
}

TEST(FrameRecord, ChangesFarApartAreDrawnInBoxesOfTheirOwnThatDoNotOverlap) {
    const ClipBox a{0, 0, 10, 10}, b{500, 0, 10, 10}, c{1000, 500, 10, 10};
    EXPECT_EQ(gatherIntoParts({a, b, c}, 4), (std::vector<ClipBox>{a, b, c}));
    EXPECT_EQ(gatherIntoParts({a, {5, 5, 10, 10}}, 4), (std::vector<ClipBox>{{0, 0, 15, 15}})) << "overlapping";
    EXPECT_EQ(gatherIntoParts({a, {12, 0, 10, 10}}, 4), (std::vector<ClipBox>{{0, 0, 22, 10}})) << "near by";
}

// No more parts than allowed, none overlapping, every change covered; and the area drawn.
long expectPartsCover(const std::vector<ClipBox>& parts, const std::vector<ClipBox>& changes, size_t most) {
    EXPECT_LE(parts.size(), most);
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j) EXPECT_TRUE(intersect(parts[i], parts[j]).empty()) << i << " " << j;
    for (const ClipBox& c : changes) {
        long covered = 0;  // the parts do not overlap: what they cover of it adds up
        for (const ClipBox& p : parts) covered += intersect(p, c).area();
        EXPECT_EQ(covered, c.area()) << c.x << "," << c.y;
    }
    long area = 0;
    for (const ClipBox& p : parts) area += p.area();
    return area;
}

TEST(FrameRecord, ATrailOfChangesIsDrawnInAFewPartsAlongIt) {
    std::vector<ClipBox> trail;
    for (int i = 0; i < 12; ++i) trail.push_back({i * 150, i * 80, 40, 40});
    EXPECT_LT(expectPartsCover(gatherIntoParts(trail, 4), trail, 4), around(trail).area() / 2)
        << "no better than one box around the trail";
    // A carried piece's sparkles, gone all at once across the frame, with the panel it came
    // from and the message at the bottom: hundreds of changes, far apart.
    std::vector<ClipBox> changes;
    long changed = 0;
    for (int i = 0; i < 150; ++i) changes.push_back({1500 - i * 8, 850 - i * 3, 57, 49});
    changes.push_back({1717, 44, 196, 991});
    changes.push_back({741, 945, 228, 135});
    std::vector<bool> touched(1920 * 1080, false);
    for (const ClipBox& c : changes)
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                changed += !touched[static_cast<size_t>(y * 1920 + x)];
                touched[static_cast<size_t>(y * 1920 + x)] = true;
            }
    const long drawn = expectPartsCover(gatherIntoParts(changes, 8), changes, 8);
    EXPECT_LT(drawn, changed * 2) << "the parts follow the changes: " << drawn << " pixels for " << changed;
}

TEST(FrameKeeper, KeepsTheFrameWhileLittleChangesAndGoesToTheWindowWhileMostDoes) {
    const ClipBox whole{0, 0, 100, 100}, small{10, 10, 20, 20}, none{};
    FrameKeeper keeper;
    auto next = [&](const ClipBox& changed, int width = 100) {
        const FramePlan plan =
            keeper.plan(changed.empty() ? std::vector<ClipBox>{} : std::vector<ClipBox>{changed}, width, 100, true);
        keeper.drawn(plan.into == FramePlan::Into::KeptFrame);
        return plan;
    };
    FramePlan p = next(whole);
    EXPECT_EQ(p.into, FramePlan::Into::Window) << "a first frame that changes all over";
    p = next(small);
    EXPECT_TRUE(p.into == FramePlan::Into::KeptFrame && p.whole) << "the kept frame is drawn whole before it is used";
    p = next(small);
    EXPECT_TRUE(p.into == FramePlan::Into::KeptFrame && !p.whole && around(p.parts) == small);
    p = next(none);
    EXPECT_TRUE(p.into == FramePlan::Into::KeptFrame && !p.whole && p.parts.empty()) << "nothing to draw";
    for (int i = 1; i < FrameKeeper::kLargeFramesBeforeWindow; ++i) {
        p = next(whole);
        EXPECT_TRUE(p.into == FramePlan::Into::KeptFrame && p.whole) << "one large change is drawn into the kept frame";
    }
    EXPECT_EQ(next(whole).into, FramePlan::Into::Window) << "most of the frame changes frame after frame";
    EXPECT_TRUE(next(none).drawsNothing()) << "the window shows the last frame, drawn into it";
    p = next(whole);
    EXPECT_EQ(p.into, FramePlan::Into::Window) << "frames that change nothing do not end a run of large changes";
    keeper.forget();
    EXPECT_TRUE(next(none).whole) << "the window may not show the last frame";
    p = next(small, 120);
    EXPECT_TRUE(p.whole) << "a resized frame is drawn whole";
    EXPECT_EQ(keeper.plan({small}, 120, 100, false).into, FramePlan::Into::Window) << "keeping turned off";
}

// How a frame reaches the screen: drawn into a window that keeps its pixels (on software GL
// under X), drawn into the off-screen frame and its parts copied into such a window (a window
// without depth or stencil), or drawn off-screen and copied in whole (where the window's
// buffers are swapped).
enum class Shown { IntoTheWindow, PartsCopiedIn, CopiedInWhole };

std::string nameOf(const ::testing::TestParamInfo<Shown>& info) {
    switch (info.param) {
        case Shown::IntoTheWindow: return "IntoTheWindow";
        case Shown::PartsCopiedIn: return "PartsCopiedIn";
        case Shown::CopiedInWhole: return "CopiedInWhole";
    }
    return "";
}

// A lit wall with a ball in front, a card and a list entry in a masked viewport on the canvas.
class KeptFrameWindow : public UiWindowTest, public ::testing::WithParamInterface<Shown> {
protected:
    void SetUp() override {
        showByCopyingChanges = GetParam() != Shown::CopiedInWhole;
        UiWindowTest::SetUp();
    }
    void buildScene() {
        if (GetParam() == Shown::PartsCopiedIn) app->renderer().options().drawIntoWindow = false;
        buildCanvas({0.2f, 0.3f, 0.4f, 1});
        Material lit;
        lit.color = {0.9f, 0.8f, 0.6f, 1};
        addMesh("Wall", squareMesh(600), {0, 0, 400}, lit);
        ball = addMesh("Ball", ballMesh(30), {-200, 0, 300}, Material{});
        card = addImage("Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {-300, -200}, {80, 50}, {0.9f, 0.2f, 0.6f, 1});
        auto* viewport = addRect("Viewport", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 0}, {120, 120});
        viewport->node()->addComponent<RectMask>();
        entry = addImage("Entry", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}, {0.2f, 0.9f, 0.3f, 1}, viewport->node());
        drawFrame(StillnessTracker::kSettleFrames + 2);
    }
    // A frame that must have been drawn in part into the kept frame, unless another test's
    // window moved off this one (they share one X screen): uncovered, it is drawn whole.
    Frame drawInPart() {
        const int uncovered = app->timesUncovered();
        const Frame f = drawFrame(1);
        if (app->timesUncovered() != uncovered) return f;
        const RenderStats& s = app->lastStats();
        EXPECT_TRUE(s.keptFrame);
        EXPECT_GT(s.redrawn, 0.0f);
        EXPECT_LT(s.redrawn, 0.5f);
        return f;
    }

    // Runs frames; while the last of them came with the window uncovered (by another test's
    // window: they share one X screen), a few more, so that the last one is drawn as it would be.
    void runFramesNotUncovered(int frames) {
        for (int extra = 0; extra <= 4; ++extra) {
            const int uncovered = app->timesUncovered();
            app->runFrame();
            if (--frames <= 0 && app->timesUncovered() == uncovered) return;
        }
    }

    // Drawn off-screen with its parts copied into the window (never swapped), `frame`, just
    // read, is what the window holds too, to a shade of rounding (a frame drawn into the window
    // and drawn again to be read round alike, not always the same). A frame drawn into the
    // window was read from it: there is nothing to compare (whether it shows what a whole frame
    // shows is asked with expectSameAsWhole, which makes the next frame whole).
    void expectWindowHoldsWhatWasCopiedIn(const Frame& frame) {
        if (GetParam() != Shown::PartsCopiedIn) return;
        Frame window;
        window.width = frame.width;
        window.height = frame.height;
        ASSERT_TRUE(GlFrameTarget::readFramebuffer(0, window.width, window.height, window.rgba));
        EXPECT_EQ(window.differingFrom(frame, 2), 0);
    }

    Node* ball = nullptr;
    Image* card = nullptr;
    Image* entry = nullptr;
};

TEST_P(KeptFrameWindow, WhatMovesOrGoesLeavesNoTrace) {
    SKIP_WITHOUT_WINDOW();
    buildScene();
    for (int leg = 0; leg < 2; ++leg) {
        SCOPED_TRACE(leg);
        drawFrame(2);  // (after a whole frame) the kept frame is drawn whole once
        Frame f;
        for (int step = 1; step <= 4; ++step) {
            const float t = static_cast<float>(leg * 4 + step);
            ball->setLocalPosition({-200 + 50 * t, 10 * t, 300});
            card->node()->getComponent<RectTransform>()->setAnchoredPosition({-300 + 40 * t, -200});
            entry->node()->getComponent<RectTransform>()->setAnchoredPosition({0, 12 * t});  // scrolling out of its viewport
            f = drawInPart();
        }
        expectSameAsWhole(f);
    }
    drawFrame(2);
    ball->setActive(false);
    card->node()->setActive(false);
    expectSameAsWhole(drawInPart());
}

// A skinned square whose joint carries it far from the ball around its bind pose, one step a
// frame: it is drawn again within the box its joint carries it to, and leaves nothing behind.
// Two balls far apart move, each drawn again in a part of its own. The wall behind them both
// reaches both parts, yet its triangles are drawn once a frame.
TEST_P(KeptFrameWindow, AMeshReachingSeveralPartsIsDrawnOnce) {
    SKIP_WITHOUT_WINDOW();
    app->renderer().options().keepStillBackdrop = false;  // the wall drawn in the frame, not copied in
    buildScene();
    Node* other = addMesh("Other ball", ballMesh(30), {200, 120, 300}, Material{});
    drawFrame(3);
    const long once = static_cast<long>(squareMesh(600)->triangleCount() + 2 * ballMesh(30)->triangleCount());
    Frame f;
    for (int step = 1; step <= 3; ++step) {
        const float t = static_cast<float>(step);
        ball->setLocalPosition({-200 + 4 * t, 0, 300});
        other->setLocalPosition({200 - 4 * t, 120, 300});
        f = drawInPart();
        EXPECT_EQ(app->lastStats().triangles, once) << step;
    }
    expectSameAsWhole(f);
}

TEST_P(KeptFrameWindow, ABentMeshIsDrawnWhereItsJointsCarryItAndLeavesNoTrace) {
    SKIP_WITHOUT_WINDOW();
    buildScene();
    Node* body = scene->createNode("Dino");
    body->setLocalPosition({0, 0, 300});
    Node* tail = body->createChild("Tail");
    addSkinnedSquare(*body, *tail, 40, unlit({0.9f, 0.1f, 0.1f, 1}));
    drawFrame(3);
    Frame f;
    for (int step = 1; step <= 4; ++step) {
        tail->setLocalPosition({60.0f * static_cast<float>(step), 40, 0});
        f = drawInPart();
    }
    expectSameAsWhole(f);
    drawFrame(2);
    tail->setLocalPosition({-150, -60, 0});
    expectSameAsWhole(drawInPart());
}

// On software GL under X the window is shown by copying boxes of it, never swapped: what the
// window holds stays, and each frame drawn in part shows only its parts, yet the window holds
// the frame, whole.
TEST_P(KeptFrameWindow, OnlyThePartsDrawnAgainAreShownYetTheWindowHoldsTheWholeFrame) {
    SKIP_WITHOUT_WINDOW();
    if (!app->showsByCopyingChanges() || GetParam() == Shown::CopiedInWhole)
        GTEST_SKIP() << "frames are shown by swapping buffers";
    buildScene();
    // The first frame after one drawn again only to be read is copied in whole.
    for (int step = 0; step <= 4; ++step) {
        SCOPED_TRACE(step);
        const float t = static_cast<float>(step + 1);
        ball->setLocalPosition({-200 + 50 * t, 10 * t, 300});
        card->node()->getComponent<RectTransform>()->setAnchoredPosition({-300 + 40 * t, -200});
        const int uncovered = app->timesUncovered();
        const Frame kept = drawInPart();
        long copied = 0;
        for (const ClipBox& b : app->renderer().windowChanges()) copied += b.area();
        if (step > 0 && app->timesUncovered() == uncovered) {
            EXPECT_LT(copied, long{kept.width} * kept.height / 2);
        }
        expectWindowHoldsWhatWasCopiedIn(kept);
        EXPECT_EQ(app->renderer().drewIntoWindow(), GetParam() == Shown::IntoTheWindow);
    }
    expectSameAsWhole(drawFrame(0));
    // A frame drawn and not shown (to be read back): the window may lack it, and the next
    // frame is copied in whole.
    ball->setLocalPosition({100, -100, 300});
    app->redraw();
    ball->setLocalPosition({120, -100, 300});
    const Frame afterTheUnshown = drawFrame(1);
    expectWindowHoldsWhatWasCopiedIn(afterTheUnshown);
    expectSameAsWhole(afterTheUnshown);
    // Resized, the window is sized anew before it is copied into (a box beyond its old size
    // would be an X error, which ends the game).
    for (const auto& [width, height] : {std::pair{1400, 800}, std::pair{900, 500}}) {
        SCOPED_TRACE(width);
        app->resize(width, height);
        ball->setLocalPosition({static_cast<float>(width) / 10, 0, 300});
        const Frame f = drawFrame(2);
        ASSERT_EQ(f.width, width);
        expectWindowHoldsWhatWasCopiedIn(f);
        ball->setLocalPosition({static_cast<float>(width) / 10 + 20, 0, 300});
        expectSameAsWhole(drawInPart());
    }
}

// An uncovered window may have lost what it showed: its next frame is drawn whole and shown,
// though nothing changed.
TEST_P(KeptFrameWindow, AnUncoveredWindowIsDrawnWholeAgain) {
    SKIP_WITHOUT_WINDOW();
    buildScene();
    runFramesNotUncovered(2);
    ASSERT_TRUE(app->renderer().frameUnchanged());
    SDL_Event uncovered{};
    uncovered.type = SDL_WINDOWEVENT;
    uncovered.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_EQ(SDL_PushEvent(&uncovered), 1) << SDL_GetError();
    app->runFrame();
    EXPECT_FALSE(app->renderer().frameUnchanged());
    EXPECT_EQ(app->lastStats().redrawn, 1.0f);
    const Frame f = drawFrame(0);
    EXPECT_EQ(app->renderer().windowChanges(), (std::vector<ClipBox>{{0, 0, f.width, f.height}})) << "shown whole";
}

TEST_P(KeptFrameWindow, NothingChangedDrawsNothingAndATurningCameraGoesStraightToTheWindow) {
    SKIP_WITHOUT_WINDOW();
    buildScene();
    runFramesNotUncovered(2);
    Frame f = drawFrame(0);
    EXPECT_TRUE(app->lastStats().keptFrame);
    EXPECT_TRUE(app->renderer().frameUnchanged());
    EXPECT_EQ(app->lastStats().redrawn, 0.0f) << "nothing changed, nothing drawn";
    EXPECT_EQ(app->lastStats().drawCalls, 0);
    expectSameAsWhole(f);

    Node* camera = scene->find("Main Camera");
    ASSERT_NE(camera, nullptr);
    for (int i = 1; i <= FrameKeeper::kLargeFramesBeforeWindow; ++i) {
        camera->setLocalEulerAngles({0, static_cast<float>(i), 0});
        app->runFrame();
    }
    EXPECT_EQ(app->lastStats().redrawn, 1.0f);
    if (GetParam() != Shown::PartsCopiedIn) {
        EXPECT_TRUE(app->renderer().drewIntoWindow());
    }
    runFramesNotUncovered(1);
    EXPECT_TRUE(app->renderer().frameUnchanged()) << "the camera stands still: the window shows the frame";
    expectSameAsWhole(drawFrame(0));
    drawFrame(2);
    ball->setLocalPosition({-150, 0, 300});
    expectSameAsWhole(drawInPart());
}

INSTANTIATE_TEST_SUITE_P(Shown, KeptFrameWindow,
                         ::testing::Values(Shown::IntoTheWindow, Shown::PartsCopiedIn, Shown::CopiedInWhole), nameOf);

}  // namespace
}  // namespace fp::test
