// Soak: many stage builds and teardowns in one headless run, as --autoplay all repeated would do,
// reporting resident memory after a warm-up round of every stage and at the end. Memory that
// keeps growing here grows in a child's long session too.
//   fp_bench --benchmark_filter=Soak
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

#include "data/StageCatalogue.h"
#include "game/GameApp.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/core/Engine.h"
#include "platform/headless/Harness.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

double residentMegabytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One build of stage `stage` through the menu's start, a few frames of play, and the way back.
void buildAndTearDown(Harness& h, PuzzleManager& pm, int stage) {
    PuzzleManager::m_Index = stage % kDinosaurCount;
    pm.Button_Start(stage / kDinosaurCount);
    h.stepSeconds(0.5f);
    pm.Start_FadeOut();
    h.stepSeconds(0.9f);
}

void BM_SoakStageBuilds(benchmark::State& state) {
    const auto builds = static_cast<int>(state.range(0));
    PuzzleManager::ResetStatics();
    HarnessOptions options;
    options.setup = [](Engine& e) {
        configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR);
        HeadlessMixer::install(e);  // as a headless run of the game has
    };
    Harness h(options);
    h.engine().log().setEchoToStderr(false);
    h.loadScene("scPuzzle");
    h.stepSeconds(1.0f);
    PuzzleManager::savedGame.isPlayable.fill(true);
    auto* pm = h.component<PuzzleManager>("PuzzleManager");
    for (int s = 0; s < kStageCount; ++s) buildAndTearDown(h, *pm, s);
    const double start = residentMegabytes();
    for (auto _ : state)
        for (int i = 0; i < builds; ++i) buildAndTearDown(h, *pm, i % kStageCount);
    const double end = residentMegabytes();
    state.counters["rss_start_MB"] = start;
    state.counters["rss_end_MB"] = end;
    state.counters["rss_growth_MB"] = end - start;
}
BENCHMARK(BM_SoakStageBuilds)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace fp
