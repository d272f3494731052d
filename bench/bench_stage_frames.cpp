// The 48-piece stage (stage 16) played from the stage menu to its result screen in a real
// window, through the input a child gives (the autoplay: it pulls every piece out of its button
// and carries it to its place), at 1280x720 and 1920x1080, one game step of 1/60 s a frame.
// Run it under xvfb-run with a screen as big as the largest window, e.g.
//   LP_NUM_THREADS=4 xvfb-run -a -s "-screen 0 1920x1080x24" ./fp_bench --benchmark_filter=WholeStage
//
// Reports, over every frame of the stage: the frame count, median, p95, p99 and worst frame
// time (the work of a frame: game, drawing, swap), what the worst frame was doing (build,
// first touch, completion, scene load, play), the worst of each kind, and the game logic of a
// steady play frame (everything but drawing the scene); and the median and p99 of the stage
// alone (stage_*: its building, play and completion, without the menu before it and the result
// screen after it). Next to them the fill-rate floor of
// this machine, measured in the same window in the same run: a frame that draws nothing but
// one full-screen textured quad. Frame times divided by it ("x_floor") compare across
// machines and across a busy machine's moods better than milliseconds do.
//
// The third argument turns the renderer's pixel savings off (0: every frame drawn whole,
// off-screen and copied in, as before they were made), on (1), or every other frame (2): a
// before and after over the same stage in the same minutes of a shared machine, reported as
// plain_* and saving_* with their ratios.
//
// FP_BENCH_STILL_TRANSLUCENT=0 keeps the translucent places out of the still backdrop (as before
// they joined it), for a before and after in alternating runs: alternating frames would draw
// the backdrop again every frame.
//
// FP_BENCH_FRAME_LOG=path writes one line per frame (number; whole, logic and drawing milliseconds; GPU
// uploads, still backdrop redrawn, triangles, drawn into the kept frame, share of the frame drawn; what it was
// doing), to find out what the slowest frames spend their time on.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/SaveFile.h"
#include "game/AutoplayLaunch.h"
#include "game/FrameStats.h"
#include "game/GameApp.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/glrender/GlProgram.h"
#include "platform/headless/Harness.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLargestStage = 16;
constexpr int kFloorFrames = 120;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string assetsDir() {
    const char* env = std::getenv("FOSSIL_PUZZLE_ASSETS_DIR");
    return env && *env ? env : FP_ASSETS_DIR;
}

// One full-screen quad with a 512x512 picture, straight into the window: what a frame costs
// when it does no more than cover the screen once.
class FloorQuad {
public:
    bool init(GlslDialect dialect, Log& log) {
        static const char* vertex = R"(
layout(location = 0) in vec2 aPosition;
out vec2 vUv;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
})";
        static const char* fragment = R"(
in vec2 vUv;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv); })";
        if (!m_program.build(dialect, "fill-rate floor", "", vertex, fragment, log)) return false;
        const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        std::vector<uint8_t> texels(512 * 512 * 4);
        uint32_t seed = 1;
        for (uint8_t& t : texels) t = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindVertexArray(0);
        return true;
    }
    ~FloorQuad() {
        if (m_vao) glDeleteVertexArrays(1, &m_vao);
        if (m_buffer) glDeleteBuffers(1, &m_buffer);
        if (m_texture) glDeleteTextures(1, &m_texture);
    }
    // Median seconds of a frame that draws the quad and shows it.
    double measure(int width, int height) {
        std::vector<double> frames;
        for (int i = 0; i < kFloorFrames + 10; ++i) {
            const auto start = Clock::now();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, width, height);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_CULL_FACE);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            m_program.use();
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_texture);
            glUniform1i(m_program.uniform("uTexture"), 0);
            glBindVertexArray(m_vao);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            glBindVertexArray(0);
            SDL_GL_SwapWindow(SDL_GL_GetCurrentWindow());
            if (i >= 10) frames.push_back(secondsSince(start));  // the first ones warm up
        }
        return FrameStats::percentile(frames, 50);
    }

private:
    GlProgram m_program;
    GLuint m_vao = 0, m_buffer = 0, m_texture = 0;
};

// Where the frame's time goes besides the swap: marks taken by frame hooks around the
// renderer's own hook, so that the rest is the game's logic (and the UI's layout).
struct FrameMarks {
    Clock::time_point start, drawStart, drawEnd, stepEnd;
    double logicSeconds() const {
        return std::chrono::duration<double>((drawStart - start) + (stepEnd - drawEnd)).count();
    }
    double drawSeconds() const { return std::chrono::duration<double>(drawEnd - drawStart).count(); }
};

struct StageRun {
    std::unique_ptr<Harness> harness;
    std::unique_ptr<DesktopApp> app;
    std::shared_ptr<FrameMarks> marks = std::make_shared<FrameMarks>();

    bool open(int width, int height, std::string& why) {
        PuzzleManager::ResetStatics();
        HarnessOptions options;
        options.screenWidth = width;
        options.screenHeight = height;
        options.setup = [](Engine& e) { configureGameEngine(e, FP_CONTENT_DIR, assetsDir()); };
        harness = std::make_unique<Harness>(options);
        GameData everythingOpen;
        everythingOpen.isPlayable.fill(true);
        if (!writeSaveFile(saveFilePath(harness->dataDir()), everythingOpen, &why)) return false;
        Engine& engine = harness->engine();
        // Before the window's hook, so it runs between the UI's layout and the renderer.
        auto m = marks;
        engine.addFrameHook(Engine::Phase::Draw, [m] { m->drawStart = Clock::now(); });
        app = std::make_unique<DesktopApp>(engine);
        DesktopOptions desktop;
        desktop.width = width;
        desktop.height = height;
        desktop.sound = false;
        desktop.frames = 1 << 30;  // unpaced
        desktop.fixedFrameSeconds = 1.0 / 60.0;
        if (!app->open(desktop)) {
            why = "no window can be opened here (run under xvfb-run)";
            return false;
        }
        engine.addFrameHook(Engine::Phase::Draw, [m] { m->drawEnd = Clock::now(); });
        engine.addFrameHook(Engine::Phase::AfterFrame, [m] { m->stepEnd = Clock::now(); });
        return true;
    }
};

void reportSummary(benchmark::State& state, const std::string& prefix, const FrameSummary& s) {
    state.counters[prefix + "worst_ms"] = s.worst * 1000.0;
    state.counters[prefix + "frames"] = static_cast<double>(s.frames);
}

void BM_WholeStageFrames(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    StageRun run;
    std::string why;
    if (!run.open(width, height, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    Engine& engine = run.harness->engine();
    RenderOptions plain;
    plain.drawIntoWindow = false;
    plain.keepStillBackdrop = false;
    plain.lightFaintSurfacesPerVertex = false;
    plain.redrawOnlyWhatChanged = false;
    RenderOptions savingOptions;
    if (const char* translucent = std::getenv("FP_BENCH_STILL_TRANSLUCENT"); translucent && std::string(translucent) == "0")
        savingOptions.keepStillTranslucent = false;
    const int saving = static_cast<int>(state.range(2));
    run.app->renderer().options() = saving == 0 ? plain : savingOptions;
    FrameStats plainFrames(engine), savingFrames(engine);
    long frameNumber = 0;
    FloorQuad floor;
    if (!floor.init(run.app->usesGlesContext() ? GlslDialect::Es300 : GlslDialect::Core330, engine.log())) {
        state.SkipWithError("the floor's shader does not build");
        return;
    }
    FrameStats stats(engine);
    std::vector<double> playLogic;
    bool completed = false;
    double floorSeconds = 0;
    const char* frameLogPath = std::getenv("FP_BENCH_FRAME_LOG");
    std::ofstream frameLog;
    if (frameLogPath && *frameLogPath)
        frameLog.open(std::string(frameLogPath) + "_" + std::to_string(height) + "_" + std::to_string(saving));
    for (auto _ : state) {
        floorSeconds = floor.measure(run.app->geometry().drawableWidth, run.app->geometry().drawableHeight);
        if (!run.harness->loadScene("scPuzzle")) {
            state.SkipWithError("the puzzle scene does not load");
            return;
        }
        std::ostringstream autoplayLines;
        const int code = runAutoplay(engine, {kLargestStage}, autoplayLines, [&] {
            const bool plainFrame = saving == 2 && frameNumber++ % 2 == 0;
            if (saving == 2) run.app->renderer().options() = plainFrame ? plain : savingOptions;
            run.marks->start = Clock::now();
            const bool more = run.app->runFrame();
            const double seconds = secondsSince(run.marks->start);
            stats.frameEnded(seconds);
            (plainFrame ? plainFrames : savingFrames).record(seconds, stats.causes().back());
            if (stats.causes().back() == FrameCause::Play) playLogic.push_back(run.marks->logicSeconds());
            if (frameLog)
                frameLog << stats.seconds().size() << ' ' << seconds * 1000.0 << ' '
                         << run.marks->logicSeconds() * 1000.0 << ' ' << run.marks->drawSeconds() * 1000.0 << ' '
                         << run.app->renderer().stats().uploads << ' ' << run.app->renderer().stats().stillRedrawn
                         << ' ' << run.app->renderer().stats().triangles << ' '
                         << run.app->renderer().stats().keptFrame << ' ' << run.app->renderer().stats().redrawn << ' '
                         << frameCauseName(stats.causes().back())
                         << '\n';
            return more;
        });
        completed = code == 0;
        // The floor again after the stage, so that both ends of a drifting machine count.
        floorSeconds = 0.5 * (floorSeconds + floor.measure(run.app->geometry().drawableWidth,
                                                           run.app->geometry().drawableHeight));
    }
    const FrameSummary all = stats.summary();
    const double ms = 1000.0;
    state.counters["frames"] = static_cast<double>(all.frames);
    state.counters["median_ms"] = all.median * ms;
    state.counters["p95_ms"] = all.p95 * ms;
    state.counters["p99_ms"] = all.p99 * ms;
    state.counters["worst_ms"] = all.worst * ms;
    state.counters["fps_median"] = all.median > 0 ? 1.0 / all.median : 0;
    state.counters["floor_ms"] = floorSeconds * ms;
    state.counters["still_translucent"] = savingOptions.keepStillTranslucent ? 1 : 0;
    if (floorSeconds > 0) {
        state.counters["median_x_floor"] = all.median / floorSeconds;
        state.counters["p99_x_floor"] = all.p99 / floorSeconds;
        state.counters["worst_x_floor"] = all.worst / floorSeconds;
    }
    reportSummary(state, "build_", stats.summaryOf(FrameCause::Build));
    reportSummary(state, "touch_", stats.summaryOf(FrameCause::FirstTouch));
    reportSummary(state, "complete_", stats.summaryOf(FrameCause::Completion));
    reportSummary(state, "load_", stats.summaryOf(FrameCause::SceneLoad));
    const FrameSummary play = stats.summaryOf(FrameCause::Play);
    state.counters["play_p99_ms"] = play.p99 * ms;
    // The stage itself, from its building to the frames after its last piece fits: without the
    // menu before it and the result screen after it.
    std::vector<double> stageFrames;
    for (size_t i = 0; i < stats.seconds().size(); ++i) {
        const FrameCause c = stats.causes()[i];
        if (c == FrameCause::Build || c == FrameCause::FirstTouch || c == FrameCause::Play || c == FrameCause::Completion)
            stageFrames.push_back(stats.seconds()[i]);
    }
    state.counters["stage_median_ms"] = FrameStats::percentile(stageFrames, 50) * ms;
    state.counters["stage_p99_ms"] = FrameStats::percentile(stageFrames, 99) * ms;
    state.counters["logic_median_us"] = FrameStats::percentile(playLogic, 50) * 1e6;
    state.counters["logic_p99_us"] = FrameStats::percentile(playLogic, 99) * 1e6;
    if (saving == 2) {
        const FrameSummary p = plainFrames.summary(), v = savingFrames.summary();
        for (auto [name, s] : {std::pair<const char*, FrameSummary>{"plain_", p}, {"saving_", v}}) {
            state.counters[std::string(name) + "median_ms"] = s.median * ms;
            state.counters[std::string(name) + "p99_ms"] = s.p99 * ms;
            state.counters[std::string(name) + "worst_ms"] = s.worst * ms;
        }
        if (p.median > 0 && p.p99 > 0) {
            state.counters["saving_over_plain_median"] = v.median / p.median;
            state.counters["saving_over_plain_p99"] = v.p99 / p.p99;
        }
    }
    state.SetLabel(std::string(completed ? "" : "NOT COMPLETED; ") + "worst: " + frameCauseName(all.worstCause));
}
BENCHMARK(BM_WholeStageFrames)
    ->ArgNames({"w", "h", "saving"})
    ->Args({1280, 720, 1})
    ->Args({1920, 1080, 1})
    ->Args({1280, 720, 2})
    ->Args({1920, 1080, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace fp
