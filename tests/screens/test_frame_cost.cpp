// The ways the renderer saves pixel work leave the picture as it was: the 48-piece stage in a
// real window, drawn the plain way (off-screen frame copied in, the dig site shaded again every
// frame, translucent pieces lit per pixel, every frame drawn whole) and the saving way (straight
// into the window, the still dig site copied in, faint pieces lit per vertex; or the last frame
// kept and only what changed drawn again), compared pixel by pixel.
// FP_SCREENSHOT_DIR=DIR keeps both frames and their difference, magnified.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GameWindow.h"
#include "WindowFixture.h"
#include "game/FrameStats.h"
#include "game/GameApp.h"
#include "platform/ui/RectTransform.h"
#include "puzzle/PuzzleManager.h"

namespace fp::test {
namespace {

constexpr int kLargestStageDinosaur = 4;  // stage 16: Tyrannosaurus, Hard
constexpr int kHard = 2;

struct Difference {
    int largest = 0;        // the largest difference of one channel
    long over = 0;          // pixels with a channel more than the tolerance apart
    double meanChannel = 0; // mean difference of a channel
};

Difference compare(const Frame& a, const Frame& b, int tolerance) {
    Difference d;
    long total = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
            worst = std::max(worst, diff);
            total += diff;
        }
        d.largest = std::max(d.largest, worst);
        d.over += worst > tolerance ? 1 : 0;
    }
    d.meanChannel = a.rgba.empty() ? 0 : static_cast<double>(total) / static_cast<double>(a.rgba.size() / 4 * 3);
    return d;
}

class FrameCost : public ::testing::Test, public GameWindow {
protected:
    void SetUp() override {
        if (!openGameWindow(1280, 720)) return;
        ASSERT_TRUE(harness->loadScene("scPuzzle")) << harness->lastError();
        pm = harness->component<PuzzleManager>("PuzzleManager");
        ASSERT_NE(pm, nullptr);
        harness->stepSeconds(1.0f);
        PuzzleManager::savedGame.isPlayable.fill(true);
        PuzzleManager::m_Index = kLargestStageDinosaur;
        pm->Button_Start(kHard);
        harness->stepSeconds(4.0f);
        ASSERT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Play);
    }
    void TearDown() override { closeGameWindow(); }

    // The current scene drawn `times` times over (the game does not move on), the last read.
    Frame draw(const RenderOptions& how, int times = 1) {
        app->renderer().options() = how;
        Frame f;
        for (int i = 0; i < times; ++i) app->redraw();
        EXPECT_TRUE(app->readFrame(f.rgba, f.width, f.height));
        return f;
    }

    void keep(const std::string& name, const Frame& f) {
        const char* dir = std::getenv("FP_SCREENSHOT_DIR");
        if (!dir) return;
        std::vector<uint8_t> opaque = f.rgba;
        for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
        stbi_write_png((std::string(dir) + "/frame-cost-" + name + ".png").c_str(), f.width, f.height, 4, opaque.data(),
                       f.width * 4);
    }
    void keepDifference(const std::string& name, const Frame& a, const Frame& b) {
        Frame d = a;
        for (size_t i = 0; i < d.rgba.size(); ++i)
            d.rgba[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(std::min(255, 16 * std::abs(int(a.rgba[i]) - int(b.rgba[i]))));
        keep(name, d);
    }

    static RenderOptions plainWay() {
        RenderOptions o;
        o.drawIntoWindow = false;
        o.keepStillBackdrop = false;
        o.lightFaintSurfacesPerVertex = false;
        o.redrawOnlyWhatChanged = false;
        return o;
    }
    // Every frame drawn whole, from the still backdrop: a kept frame would draw nothing while
    // nothing moves.
    static RenderOptions wholeFramesSavingWay() {
        RenderOptions o;
        o.redrawOnlyWhatChanged = false;
        return o;
    }

    void expectSameAsPlain(const std::string& name, const Frame& saving) {
        const Frame plain = draw(plainWay());
        ASSERT_EQ(plain.width, saving.width);
        ASSERT_EQ(plain.height, saving.height);
        keep(name + "-plain", plain);
        keep(name + "-saving", saving);
        keepDifference(name + "-difference", plain, saving);
        const Difference d = compare(plain, saving, 6);
        const long pixels = static_cast<long>(plain.width) * plain.height;
        EXPECT_LT(d.over, pixels / 1000) << "largest difference " << d.largest;
        EXPECT_LT(d.meanChannel, 0.5);
    }

    void expectSamePicture(const std::string& name) {
        // Enough frames for the dig site to settle into the still backdrop and be copied in.
        const Frame saving = draw(wholeFramesSavingWay(), 40);
        EXPECT_GT(app->lastStats().stillMeshes, 0) << "the dig site is drawn every frame";
        EXPECT_FALSE(app->lastStats().stillRedrawn) << "the still backdrop is drawn again though nothing moved";
        expectSameAsPlain(name, saving);
    }

    Node* canvasNode(const std::string& path) { return harness->find("UI Canvas/" + path); }

    PuzzleManager* pm = nullptr;
};

TEST_F(FrameCost, TheStageLooksTheSameDrawnTheSavingWay) {
    if (!app) GTEST_SKIP() << skipReason;
    expectSamePicture("stage");
}

// Every loose piece out around the skeleton, opaque over the dig site and in front of the
// translucent places.
TEST_F(FrameCost, LoosePiecesOverTheDigSiteLookTheSameDrawnTheSavingWay) {
    if (!app) GTEST_SKIP() << skipReason;
    Node* ejectAll = canvasNode("Panel_Play/Panel_Left/Btn_AllOut");
    ASSERT_NE(ejectAll, nullptr);
    harness->click(screenCenterOf(*ejectAll));
    harness->stepSeconds(3.0f);
    expectSamePicture("eject-all");
}

// A piece carried from its panel over the skeleton to its place, in the kept frame: only the
// box around what moves is drawn again, frame after frame, and no trace of the piece (or of
// anything that followed it) stays behind on the way.
TEST_F(FrameCost, APieceCarriedOverTheSkeletonLeavesNoTraceInTheKeptFrame) {
    if (!app) GTEST_SKIP() << skipReason;
    app->renderer().options() = RenderOptions{};
    harness->stepSeconds(0.5f);
    Camera* camera = Camera::main(harness->scene());
    ASSERT_NE(camera, nullptr);
    auto& pieces = PuzzleManagerTestAccess::pieces(*pm);
    ASSERT_FALSE(pieces.empty());
    const Vec2 from(static_cast<float>(harness->engine().screen().width) * 0.1f, 360);
    harness->press(from);
    pm->Set_Piece(0);
    const float e = PuzzleManagerTestAccess::depthFactor(pieces[0].Tr->localPosition().z);
    const Vec3 place = PuzzleManagerTestAccess::places(*pm)[0].Tr->position() - e * Vec3(-25, 25, 0);
    const Vec2 to(camera->worldToScreenPoint(place));
    constexpr int kSteps = 16;
    int drawnInPart = 0;
    for (int step = 1; step <= kSteps; ++step) {
        harness->moveTo(from + (to - from) * (static_cast<float>(step) / kSteps));
        const RenderStats& s = app->lastStats();
        drawnInPart += s.keptFrame && s.redrawn > 0 && s.redrawn < 0.5f ? 1 : 0;
    }
    EXPECT_GT(drawnInPart, kSteps / 2) << "the frames were drawn whole";
    Frame kept;
    ASSERT_TRUE(app->readFrame(kept.rgba, kept.width, kept.height));
    expectSameAsPlain("carried", kept);
}

// The model turned by a finger and let go: its places, all moved, settle into the copy again
// where they now are.
TEST_F(FrameCost, TheSkeletonTurnedAndLetGoLooksTheSameDrawnTheSavingWay) {
    if (!app) GTEST_SKIP() << skipReason;
    app->renderer().options() = RenderOptions{};
    harness->stepSeconds(0.5f);
    Frame before;
    ASSERT_TRUE(app->readFrame(before.rgba, before.width, before.height));
    const Vec2 from(640, 380);
    harness->press(from);
    for (int step = 1; step <= 8; ++step) harness->moveTo(from + Vec2(12.0f * static_cast<float>(step), 0));
    harness->release(from + Vec2(96, 0));
    // Each frame while the places settle into the copy again, and after.
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        app->renderer().options() = RenderOptions{};
        harness->step();
        Frame kept;
        ASSERT_TRUE(app->readFrame(kept.rgba, kept.width, kept.height));
        if (frame == 0) {
            EXPECT_GT(compare(before, kept, 6).over, static_cast<long>(kept.width) * kept.height / 100)
                << "the model did not turn";
        }
        expectSameAsPlain("turned", kept);
    }
}

// The finished dinosaur fading in over its skeleton: it bends all along, so it is drawn over the
// copy that holds the fading places.
TEST_F(FrameCost, TheDinosaurFadingInOverItsSkeletonLooksTheSameDrawnTheSavingWay) {
    if (!app) GTEST_SKIP() << skipReason;
    fitEveryPiece(*pm);
    if (HasFatalFailure()) return;
    harness->stepSeconds(1.25f);  // a second's wait, then a quarter of the fade
    Frame saving;
    ASSERT_TRUE(app->readFrame(saving.rgba, saving.width, saving.height));
    EXPECT_GT(app->lastStats().stillMeshes, 48) << "the places are not in the copy";
    const Frame plain = draw(plainWay());
    keep("fade-plain", plain);
    keep("fade-saving", saving);
    keepDifference("fade-difference", plain, saving);
    const Difference d = compare(plain, saving, 6);
    EXPECT_LT(d.over, static_cast<long>(plain.width) * plain.height / 1000) << "largest difference " << d.largest;
    EXPECT_LT(d.meanChannel, 0.5);
}

// What `--stats` prints, from frames of known length.
TEST(FrameStats, TellsThePercentilesAndWhatTheWorstFrameWasDoing) {
    Harness harness;
    FrameStats stats(harness.engine());
    for (int ms = 100; ms >= 1; --ms) stats.record(ms / 1000.0, ms == 100 ? FrameCause::Completion : FrameCause::Play);
    const FrameSummary s = stats.summary();
    EXPECT_EQ(s.frames, 100u);
    EXPECT_DOUBLE_EQ(s.median, 0.050);
    EXPECT_DOUBLE_EQ(s.p95, 0.095);
    EXPECT_DOUBLE_EQ(s.p99, 0.099);
    EXPECT_DOUBLE_EQ(s.worst, 0.100);
    EXPECT_EQ(s.worstCause, FrameCause::Completion);
    EXPECT_EQ(stats.report(), "frames 100, median 50.0 ms, p95 95.0 ms, p99 99.0 ms, worst 100.0 ms (completion)\n");
    EXPECT_EQ(stats.summaryOf(FrameCause::Play).worst, 0.099);
    EXPECT_EQ(FrameStats(harness.engine()).report(), "frames 0\n");
}

// The frames of a stage played headless carry what they were doing.
TEST(FrameStats, NamesTheSceneLoadTheBuildAndTheFirstTouch) {
    PuzzleManager::ResetStatics();
    HarnessOptions options;
    options.setup = [](Engine& e) { configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR); };
    Harness harness(options);
    ASSERT_TRUE(harness.loadScene("scPuzzle"));
    FrameCauseWatch watch(harness.engine());
    std::vector<FrameCause> causes;
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            harness.step();
            causes.push_back(watch.afterFrame());
        }
    };
    step(60);
    EXPECT_EQ(causes.front(), FrameCause::SceneLoad);
    EXPECT_EQ(causes.back(), FrameCause::Other);  // the menu
    auto* pm = harness.component<PuzzleManager>("PuzzleManager");
    ASSERT_NE(pm, nullptr);
    PuzzleManager::m_Index = 0;
    pm->Button_Start(0);
    causes.clear();
    for (int i = 0; i < 300 && PuzzleManager::puzzleState != PuzzleManager::PuzzleState::Play; ++i) step(1);
    ASSERT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Play);
    EXPECT_EQ(causes.back(), FrameCause::Build);
    step(120);
    EXPECT_EQ(causes.back(), FrameCause::Play);
    auto afterPress = [&](bool down) {
        if (down)
            harness.press({640, 360});
        else
            harness.release({640, 360});
        causes.push_back(watch.afterFrame());
    };
    afterPress(true);
    EXPECT_EQ(causes.back(), FrameCause::FirstTouch);
    step(3);
    EXPECT_EQ(causes.back(), FrameCause::FirstTouch) << "until it is let go";
    afterPress(false);
    step(1);
    EXPECT_EQ(causes.back(), FrameCause::Play);
    afterPress(true);
    EXPECT_EQ(causes.back(), FrameCause::Play) << "only the stage's first touch";
    afterPress(false);
    PuzzleManager::ResetStatics();
}

}  // namespace
}  // namespace fp::test
