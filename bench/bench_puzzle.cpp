#include <benchmark/benchmark.h>

#include "game/GameApp.h"
#include "platform/core/Engine.h"
#include "platform/headless/Harness.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

std::unique_ptr<Harness> puzzleScene() {
    PuzzleManager::ResetStatics();
    HarnessOptions options;
    options.setup = [](Engine& e) { configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR); };
    auto h = std::make_unique<Harness>(options);
    h->loadScene("scPuzzle");
    h->stepSeconds(1.0f);
    PuzzleManager::savedGame.isPlayable.fill(true);
    return h;
}

// The largest stage (48 pieces, 96 copies) is built inside one frame at the end of a fade:
// it must fit in 16.7 ms. The fade's frames before it are part of each iteration too, so the
// figure is an upper bound.
void BM_BuildLargestStage(benchmark::State& state) {
    auto h = puzzleScene();
    auto* pm = h->component<PuzzleManager>("PuzzleManager");
    for (auto _ : state) {
        PuzzleManager::m_Index = 4;
        pm->Button_Start(2);
        h->stepSeconds(0.5f);
        state.PauseTiming();
        pm->Start_FadeOut();
        h->stepSeconds(0.9f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildLargestStage)->Unit(benchmark::kMillisecond);

void BM_FrameOfPlayOnLargestStage(benchmark::State& state) {
    auto h = puzzleScene();
    auto* pm = h->component<PuzzleManager>("PuzzleManager");
    PuzzleManager::m_Index = 4;
    pm->Button_Start(2);
    h->stepSeconds(1.5f);
    h->press({1260, 700});
    pm->Set_Piece(0);
    float x = 600;
    for (auto _ : state) {
        x = x > 700 ? 600 : x + 1;
        h->engine().input().mouseMove({x, 360});
        h->step();
    }
}
BENCHMARK(BM_FrameOfPlayOnLargestStage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fp
