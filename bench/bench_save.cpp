/*
 * Times saving and loading of game progress at two levels: the codec alone, working on bytes in
 * memory, and PuzzleManager's own load and save, which go through a file. All four benchmarks use
 * the record from progress(). The manager keeps its data in the static savedGame, which outlives
 * each harness, so the file benchmarks call ResetStatics() before they return.
 */
#include <benchmark/benchmark.h>

#include "data/GameDataCodec.h"
#include "platform/headless/Harness.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

// Stays outside the unnamed namespace: in there it would be a different type from the fp one that
// another header can name.
struct PuzzleManagerTestAccess {
    static void LoadGame(PuzzleManager& pm) { pm.LoadGame(); }
    static void SaveGame(PuzzleManager& pm) { pm.SaveGame(); }
};

namespace {

GameData progress() {
    GameData d;
    for (int stage = 0; stage < kStageCount; stage += 2) {
        // Fills every second stage and leaves the others at their defaults; stage 2, for instance,
        // stores 6.
        d.isPlayable[static_cast<size_t>(stage)] = true;
        d.Completed[static_cast<size_t>(stage)] = stage * 3;
    }
    d.isDinosaur[0] = d.isDinosaur[3] = true;
    return d;
}

void BM_EncodeGameData(benchmark::State& state) {
    const GameData d = progress();
    for (auto _ : state) benchmark::DoNotOptimize(encodeGameData(d));
}
BENCHMARK(BM_EncodeGameData);

void BM_DecodeGameData(benchmark::State& state) {
    const std::string bytes = encodeGameData(progress());
    for (auto _ : state) benchmark::DoNotOptimize(decodeGameData(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeGameData);

// The puzzle scene's start: read and decode the save file from the data folder.
void BM_LoadGame(benchmark::State& state) {
    Harness h;
    auto* pm = h.emptyScene().createNode("PuzzleManager")->addComponent<PuzzleManager>();
    h.step();  // the first run writes the file
    // Set after the step, because the first run writes a file of its own. Saving then puts this
    // progress on disk for the loop to read.
    PuzzleManager::savedGame = progress();
    PuzzleManagerTestAccess::SaveGame(*pm);
    for (auto _ : state) PuzzleManagerTestAccess::LoadGame(*pm);
    PuzzleManager::ResetStatics();
}
BENCHMARK(BM_LoadGame);

// A completed stage's save: keep the backup copy, then replace the file atomically (fsyncs).
void BM_SaveGame(benchmark::State& state) {
    Harness h;
    auto* pm = h.emptyScene().createNode("PuzzleManager")->addComponent<PuzzleManager>();
    h.step();
    PuzzleManager::savedGame = progress();
    for (auto _ : state) {
        // Changes the data before each save, so no two passes in a row store the same progress.
        PuzzleManager::savedGame.Completed[0] += 1;
        PuzzleManagerTestAccess::SaveGame(*pm);
    }
    PuzzleManager::ResetStatics();
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fp
