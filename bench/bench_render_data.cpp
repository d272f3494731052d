// Render data: loading a model of a park dinosaur's size, and the camera maths the pointer
// handling does every frame.
#include <benchmark/benchmark.h>

#include "../tests/assets/GltfFixture.h"
#include "platform/assets/ModelLoader.h"
#include "platform/headless/Harness.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Renderer.h"

namespace fp {
namespace {

// About 5,000 triangles: a 50 x 50 grid, given no normals so the loader works them out.
std::vector<uint8_t> fiveThousandTriangleModel() {
    // The model is assembled in memory, so the benchmark using it reads no file.
    test::GltfFixture gltf;
    int grid = gltf.addNode("Body", gltf.addGridMesh(50));
    gltf.addRoot(grid);
    return gltf.glb();
}

void BM_LoadModel5kTriangles(benchmark::State& state) {
    // Built once before the loop, leaving only the loading to be timed. Each prefab goes out of
    // scope within its iteration, so releasing it counts as well.
    const auto glb = fiveThousandTriangleModel();
    size_t triangles = 0;
    for (auto _ : state) {
        std::string error;
        auto prefab = loadModelFromMemory(glb.data(), glb.size(), "Body.glb", error);
        if (!prefab) {
            // A failed load ends the benchmark with the loader's message, and the counters below
            // are not set.
            state.SkipWithError(error.c_str());
            return;
        }
        // Expects the renderer on the root node itself, whereas the stage pieces further down are
        // searched through their children.
        triangles = prefab->root->getComponent<MeshRenderer>()->mesh->triangleCount();
        benchmark::DoNotOptimize(prefab);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * glb.size()));
}
BENCHMARK(BM_LoadModel5kTriangles)->Unit(benchmark::kMicrosecond);

// The pieces of the largest stage (48), read from the generated files one after another: the
// decoding and dequantizing of compressed models included.
void BM_LoadLargestStagePieces(benchmark::State& state) {
    // The folder is fixed at build time. Without the generated files there, the first load fails
    // and the benchmark is reported as skipped with an error.
    const std::string folder = std::string(FP_ASSETS_DIR) + "/Fossils/Puzzle_16/";
    size_t triangles = 0;
    for (auto _ : state) {
        // Cleared on every pass, so the counter shows one stage's total rather than a sum over all
        // iterations.
        triangles = 0;
        for (int k = 0; k < 48; ++k) {
            std::string error;
            // Reading from disk is part of the time; later passes may be served from the operating
            // system's file cache.
            auto prefab = loadModelFile(folder + "Piece_" + std::to_string(k) + ".glb", error);
            if (!prefab) {
                state.SkipWithError(error.c_str());
                return;
            }
            triangles += prefab->root->getComponentInChildren<MeshRenderer>()->mesh->triangleCount();
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_LoadLargestStagePieces)->Unit(benchmark::kMillisecond);

void BM_ScreenPointToRay(benchmark::State& state) {
    HarnessOptions options;
    options.echoLog = false;
    Harness harness(options);
    Node* node = harness.emptyScene().createNode("Main Camera");
    // A tilted camera gives the ray maths a real rotation to work through.
    node->setEulerAngles({10, 20, 0});
    Camera* camera = node->addComponent<Camera>();
    float x = 0;
    for (auto _ : state) {
        // Sweeps the pointer across the screen so that the input differs from call to call. It
        // climbs in steps of 7.5 to 1282.5, the first value above 1280, and then restarts at 0.
        x = x > 1280 ? 0 : x + 7.5f;
        Ray ray = camera->screenPointToRay({x, 360, 0});
        benchmark::DoNotOptimize(ray);
    }
}
BENCHMARK(BM_ScreenPointToRay);

void BM_ParticlesStep1000(benchmark::State& state) {
    Harness harness;
    Node* node = harness.emptyScene().createNode("Eff_Smoke");
    auto* emitter = node->addComponent<ParticleEmitter>();
    emitter->burstCount = 1000;
    // Long enough that no particle expires during the run: at 1/60 a step it would take 60 million
    // steps.
    emitter->lifetime = 1e6f;
    emitter->gravity = 9.8f;
    // This untimed step lets the burst come out first, so the loop measures moving the particles
    // and not creating them. The counter at the end shows how many there are.
    emitter->simulate(0.001f);
    for (auto _ : state) emitter->simulate(1.0f / 60.0f);
    state.counters["particles"] = static_cast<double>(emitter->particles().size());
}
BENCHMARK(BM_ParticlesStep1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fp
