// Start-up: the title must be on the screen within 0.3 s of the process start, and the stage
// menu within 1 s of the tap that leaves the title. These figures are headless (no window, no
// GL); the game's log line "first frame on screen ... s after start" gives the window's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/GameApp.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

std::unique_ptr<Harness> gameHarness() {
    PuzzleManager::ResetStatics();
    HarnessOptions options;
    options.setup = [](Engine& e) { configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR); };
    return std::make_unique<Harness>(options);
}

// A cold start: the engine with its services, the title scene and its pictures, sounds and
// font loaded, and its first frame.
void BM_TitleFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto h = gameHarness();
        h->loadScene("scTitle");
        h->step();
        benchmark::DoNotOptimize(h->engine().scene());
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TitleFirstFrame)->Unit(benchmark::kMillisecond);

// From the tap to the first frame of the puzzle scene, its assets loaded cold. The fade's
// frames run unpaced here: on the screen the fade adds its 0.4 s (reported as fade_s) to this.
void BM_TapToPuzzleFirstFrame(benchmark::State& state) {
    double fadeSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto h = gameHarness();
        h->loadScene("scTitle");
        h->stepSeconds(1.1f);
        const Vec2 middle(640, 360);
        h->engine().input().mouseMove(middle);
        h->engine().input().mouseDown(middle);
        const double tapped = h->engine().time().time();
        state.ResumeTiming();
        while (h->engine().scene()->name() == "scTitle") h->step();
        h->step();
        state.PauseTiming();
        fadeSeconds = h->engine().time().time() - tapped - 2 * h->frameTime();
        h.reset();
        state.ResumeTiming();
    }
    state.counters["fade_s"] = fadeSeconds;
}
BENCHMARK(BM_TapToPuzzleFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fp
