// What finding the frame's changed parts costs each frame: comparing two drawing lists of a
// play frame's size, and gathering a carried piece's vanished sparkle trail (the worst case of
// play) or a cloud of confetti into parts.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/glrender/FrameDamage.h"

namespace fp {
namespace {

// The sparkles of a trail from the right panel to the skeleton, the panel and the message below.
std::vector<ClipBox> vanishedTrail() {
    std::vector<ClipBox> boxes;
    for (int i = 0; i < 150; ++i) boxes.push_back({1500 - i * 8, 850 - i * 3, 57, 49});
    boxes.push_back({1717, 44, 196, 991});
    boxes.push_back({741, 945, 228, 135});
    return boxes;
}

// Confetti all over the middle of a 1920x1080 frame, spread by a fixed sequence.
std::vector<ClipBox> confetti() {
    std::vector<ClipBox> boxes;
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 300; ++i)
        boxes.push_back({static_cast<int>(300 + next() % 1300), static_cast<int>(100 + next() % 850), 30, 30});
    return boxes;
}

void gather(benchmark::State& state, const std::vector<ClipBox>& boxes) {
    long area = 0;
    for (auto _ : state) {
        const std::vector<ClipBox> parts = gatherIntoParts(boxes, FrameKeeper::kMostParts);
        area = 0;
        for (const ClipBox& p : parts) area += p.area();
        benchmark::DoNotOptimize(area);
    }
    state.counters["share_drawn"] = static_cast<double>(area) / (1920.0 * 1080.0);
}

void BM_GatherVanishedTrail(benchmark::State& state) { gather(state, vanishedTrail()); }
BENCHMARK(BM_GatherVanishedTrail)->Unit(benchmark::kMicrosecond);

void BM_GatherConfetti(benchmark::State& state) { gather(state, confetti()); }
BENCHMARK(BM_GatherConfetti)->Unit(benchmark::kMicrosecond);

// Two lists of a play frame's size (600 things: meshes, UI runs, sparkles), a few of them moved.
void BM_CompareDrawingLists(benchmark::State& state) {
    FrameRecord before, now;
    std::vector<int> drawers(600);  // who draws each thing
    for (int i = 0; i < 600; ++i) {
        const ClipBox box{(i * 37) % 1800, (i * 53) % 1000, 60, 50};
        before.add(&drawers[static_cast<size_t>(i)], 0, static_cast<uint64_t>(i), box);
        const ClipBox moved = i % 50 == 0 ? ClipBox{box.x + 5, box.y, box.width, box.height} : box;
        now.add(&drawers[static_cast<size_t>(i)], 0, static_cast<uint64_t>(i), moved);
    }
    size_t changed = 0;
    for (auto _ : state) {
        changed = changedBetween(before, now).size();
        benchmark::DoNotOptimize(changed);
    }
    state.counters["changed_boxes"] = static_cast<double>(changed);
}
BENCHMARK(BM_CompareDrawingLists)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fp
