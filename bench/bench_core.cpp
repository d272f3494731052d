/*
 * Times two costs of the scene graph: one frame with many live components and sequences, and
 * copying then destroying a small node tree. Both benchmarks build their scene through a headless
 * harness before the timed loop and advance it with h.step(). Busy supplies work for each frame
 * and Waiter supplies coroutines that mostly sleep, so the frame figure mixes updates with
 * sequence scheduling.
 */
#include <benchmark/benchmark.h>

#include "platform/core/Component.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

class Busy : public ComponentOf<Busy> {
public:
    float angle = 0;
    void update() override {
        angle += engine().time().deltaTime() * 30.0f;
        node()->setLocalEulerAngles({0, angle, 0});
    }
};

class Waiter : public ComponentOf<Waiter> {
public:
    void start() override { startSequence(loop()); }
    // Has no exit, so a sequence never finishes by itself and the running count holds steady while
    // frames are timed.
    Sequence loop() {
        for (;;) {
            co_await waitSeconds(0.05f);
            node()->translate({0, 0.01f, 0});
        }
    }
};

// 300 nodes, 150 per-frame components, 50 running sequences.
void BM_FrameOfBusyScene(benchmark::State& state) {
    Harness h;
    Scene& s = h.emptyScene();
    for (int i = 0; i < 30; ++i) {
        Node* group = s.createNode("group" + std::to_string(i));
        for (int j = 0; j < 9; ++j) {
            Node* n = s.createNode("n" + std::to_string(j), group);
            if (j < 5) n->addComponent<Busy>();
        }
    }
    // Children 7 and 8 carry no Busy, as that goes to children 0 to 4. Groups 0 to 19 get a Waiter
    // on both, the other ten on child 8 alone: 30 + 20 = 50.
    for (int i = 0; i < 30; ++i) s.find("group" + std::to_string(i))->child(8)->addComponent<Waiter>();
    for (int i = 0; i < 20; ++i) s.find("group" + std::to_string(i))->child(7)->addComponent<Waiter>();
    // One untimed step keeps first-frame work out of the measurement.
    h.step();
    for (auto _ : state) h.step();
    state.counters["sequences"] = static_cast<double>(h.engine().scheduler().runningCount());
}
BENCHMARK(BM_FrameOfBusyScene);

void BM_InstantiateAndDestroy50Nodes(benchmark::State& state) {
    Harness h;
    Scene& s = h.emptyScene();
    // The template is held here, not created in the scene. It counts 1 root + 7 children + 7 * 6
    // leaves = 50 nodes, 7 of them with a Busy.
    auto templ = std::make_unique<Node>("Template");
    for (int i = 0; i < 7; ++i) {
        Node* c = templ->createChild("c" + std::to_string(i));
        c->addComponent<Busy>();
        for (int j = 0; j < 6; ++j) c->createChild("leaf");
    }
    for (auto _ : state) {
        Node* copy = s.instantiate(*templ);
        s.destroy(copy);
        // The frame step is timed too, so the result is copy, destroy and one frame together.
        h.step();
    }
}
BENCHMARK(BM_InstantiateAndDestroy50Nodes);

}  // namespace
}  // namespace fp
