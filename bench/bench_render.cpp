// Drawing the largest stage in a real window (run it under xvfb-run on a machine without a
// screen): 48 pieces shown twice (translucent places, some already solid, and loose pieces),
// 48 small piece models in the holder buttons on the UI layer (scroll lists at the sides, of
// which about a third shows), and the UI canvas with its buttons, at 1280x720 and ultra-wide. The pieces are the generated Hard stage's when the
// build has its assets, else made-up bones of about a thousand triangles. Reports frames per
// second, draw calls, triangles, the start-up time to the first frame on screen and the peak
// memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "platform/assets/AssetRegistry.h"
#include "platform/assets/StandardLoaders.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/headless/Harness.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace fp {
namespace {

constexpr int kPieces = 48;
constexpr int kUiLayer = 5;

// A lumpy bone of about a thousand triangles, different for every seed.
std::shared_ptr<Mesh> boneMesh(int seed) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Piece_" + std::to_string(seed);
    const int rings = 16, segments = 32;
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        float theta = pi * static_cast<float>(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * pi * static_cast<float>(s) / segments;
            float bump = 1.0f + 0.15f * std::sin(3.0f * phi + static_cast<float>(seed)) * std::sin(2.0f * theta);
            Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            mesh->positions.push_back(Vec3(n.x * 22.0f, n.y * 8.0f, n.z * 8.0f) * bump);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            auto at = [&](int rr, int ss) { return static_cast<uint32_t>(rr * (segments + 1) + ss); };
            mesh->indices.insert(mesh->indices.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r, s),
                                                       at(r + 1, s + 1), at(r + 1, s)});
        }
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

RectTransform* uiRect(Scene& scene, Node* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    Node* n = scene.createNode("UI", parent);
    n->setLayer(kUiLayer);
    auto* rt = n->addComponent<RectTransform>();
    rt->setAnchors(anchor, anchor);
    rt->setAnchoredPosition(position);
    rt->setSizeDelta(size);
    return rt;
}

struct Stage {
    Node* model = nullptr;
    std::vector<Node*> buttonModels;
    bool generated = false;
};

// The pieces of the largest generated stage, each as a node tree to copy; empty without assets.
std::vector<std::shared_ptr<Prefab>> generatedPieces(Engine& engine) {
    AssetRegistry assets({FP_ASSETS_DIR}, &engine.log());
    installStandardLoaders(assets);
    std::vector<std::shared_ptr<Prefab>> pieces;
    for (int i = 0; i < kPieces; ++i) {
        std::string error;
        auto piece = std::static_pointer_cast<Prefab>(
            assets.load(typeid(Prefab), "Fossils/Puzzle_16/Piece_" + std::to_string(i), error));
        if (!piece || !piece->root) return {};
        pieces.push_back(piece);
    }
    return pieces;
}

// A copy of piece i under `parent` with `material`: the generated one, or a made-up bone.
Node* placePiece(Scene& scene, const std::vector<std::shared_ptr<Prefab>>& generated, int i, Node* parent,
                 const Material& material) {
    Node* n = nullptr;
    if (!generated.empty()) {
        n = scene.instantiate(*generated[static_cast<size_t>(i)]->root, parent);
    } else {
        n = scene.createNode("Piece_" + std::to_string(i), parent);
        n->addComponent<MeshRenderer>()->mesh = boneMesh(i);
    }
    for (MeshRenderer* r : n->getComponentsInChildren<MeshRenderer>(true)) r->setMaterial(material);
    return n;
}

Stage buildLargestStage(Scene& scene) {
    Stage stage;
    const auto generated = generatedPieces(scene.engine());
    stage.generated = !generated.empty();
    // A generated skeleton is about 13 model units from head to tail, along z; the puzzle shows
    // it about 280 wide at z 300.
    const float modelScale = stage.generated ? 21.0f : 1.0f;
    Node* cameraNode = scene.createNode("Main Camera");
    cameraNode->setTag("MainCamera");
    auto* camera = cameraNode->addComponent<Camera>();
    camera->cullingMask = ~(1u << kUiLayer);
    Node* uiCameraNode = scene.createNode("UI Camera");
    auto* uiCamera = uiCameraNode->addComponent<Camera>();
    uiCamera->depth = 1;
    uiCamera->clearFlags = Camera::ClearFlags::DepthOnly;
    uiCamera->cullingMask = 1u << kUiLayer;
    uiCameraNode->setLayer(kUiLayer);

    Material bone;
    bone.color = {0.92f, 0.88f, 0.78f, 1};
    Material glass = bone;
    glass.color.a = 0.35f;
    glass.blend = BlendMode::Transparent;

    stage.model = scene.createNode("PuzzleModel");
    stage.model->setLocalPosition({0, 0, 300});
    Node* loose = scene.createNode("LoosePieces");
    loose->setLocalPosition({0, 0, 300});
    Node* canvasNode = scene.createNode("Canvas");
    canvasNode->setLayer(kUiLayer);
    canvasNode->addComponent<RectTransform>();
    auto* canvas = canvasNode->addComponent<Canvas>();
    canvas->camera = uiCamera;
    auto panelPicture = std::make_shared<Texture>();
    panelPicture->width = panelPicture->height = 1;
    panelPicture->rgba = {255, 255, 255, 255};
    // The holder panels at the sides: 140 wide, a scroll list of 80-tall buttons 10 apart, so
    // about eight of each panel's 24 show at a time.
    Node* lists[2] = {};
    for (int side = 0; side < 2; ++side) {
        const float x = static_cast<float>(side);
        auto* panel = uiRect(scene, canvasNode, {x, 0.5f}, {side == 0 ? 70.0f : -70.0f, 0}, {140, 720});
        panel->node()->addComponent<Image>()->color = {0.3f, 0.25f, 0.2f, 0.8f};
        panel->node()->addComponent<RectMask>();
        lists[side] = uiRect(scene, panel->node(), {0.5f, 1}, {0, -45}, {140, 90})->node();
    }
    stage.model->setLocalScale(Vec3(modelScale));
    if (stage.generated) stage.model->setLocalEulerAngles({0, 90, 0});
    for (int i = 0; i < kPieces; ++i) {
        const float angle = static_cast<float>(i) / kPieces * 6.2832f;
        Node* place = placePiece(scene, generated, i, stage.model, i % 4 == 0 ? bone : glass);  // some fitted
        if (!stage.generated) {
            place->setLocalPosition({std::cos(angle) * 120.0f, std::sin(angle * 2.0f) * 40.0f, std::sin(angle) * 30.0f});
            place->setLocalEulerAngles({0, 0, angle * 57.3f});
        }

        Node* piece = placePiece(scene, generated, i, loose, bone);
        piece->setLocalScale(Vec3(modelScale));
        piece->setLocalPosition({-240.0f + 480.0f * static_cast<float>(i % 12) / 11,
                                 -120.0f + 80.0f * static_cast<float>(i / 12), -20});

        // Holder button: a picture with the piece's small model in front of it.
        const int side = i < kPieces / 2 ? 0 : 1;
        const float y = -90.0f * static_cast<float>(i % (kPieces / 2));
        auto* button = uiRect(scene, lists[side], {0.5f, 0.5f}, {0, y}, {120, 80});
        auto* picture = button->node()->addComponent<Image>();
        picture->sprite = panelPicture;
        picture->color = {0.9f, 0.85f, 0.7f, 1};
        Node* buttonModel = placePiece(scene, generated, i, button->node(), bone);
        buttonModel->visit([](Node& n) {
            n.setLayer(kUiLayer);
            return true;
        });
        buttonModel->setLocalPosition({0, 0, -10});
        const Bounds box = buttonModel->getComponentInChildren<MeshRenderer>(true)->mesh->bounds;
        const Vec3 size = box.size();
        buttonModel->setLocalScale(Vec3(70.0f / std::max({size.x, size.y, size.z, 1e-3f})));
        stage.buttonModels.push_back(buttonModel);
    }
    return stage;
}

struct Window {
    std::unique_ptr<Harness> harness;
    std::unique_ptr<DesktopApp> app;
    Stage stage;
    bool open(int width, int height) {
        HarnessOptions options;
        options.screenWidth = width;
        options.screenHeight = height;
        options.setup = [](Engine& engine) {
            registerPlatformComponents(engine.registry());
            EventSystem::install(engine);
        };
        harness = std::make_unique<Harness>(options);
        app = std::make_unique<DesktopApp>(harness->engine());
        DesktopOptions desktop;
        desktop.width = width;
        desktop.height = height;
        desktop.sound = false;
        desktop.frames = 1 << 30;  // unpaced: as many frames as the machine can draw
        if (!app->open(desktop)) return false;
        stage = buildLargestStage(harness->emptyScene("largest stage"));
        return true;
    }
    void turn(float degrees) {
        stage.model->rotate({0, 1, 0}, degrees, Space::World);
        for (Node* n : stage.buttonModels) n->rotate({0, 1, 0}, degrees, Space::World);
    }
};

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// From nothing to the largest stage's first frame on the screen: SDL, the window, the GL
// context, the shaders, loading and building the scene, drawing it once. Once per process and
// before the other benchmarks, since SDL's video stays up after the first window.
void BM_StartupToFirstFrame(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Window window;
        if (!window.open(1280, 720)) {
            state.SkipWithError("no window can be opened here (run under xvfb-run)");
            return;
        }
        window.app->setStartTime(start);
        window.app->runFrame();
        total += window.app->firstFrameSeconds();
    }
    state.counters["first_frame_ms"] = 1000.0 * total / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_StartupToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargestStageFrame(benchmark::State& state) {
    Window window;
    if (!window.open(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("no window can be opened here (run under xvfb-run)");
        return;
    }
    for (int i = 0; i < 10; ++i) window.app->runFrame();  // uploads and merged buffers settle
    long drawCalls = 0, triangles = 0, uploads = 0;
    for (auto _ : state) {
        window.turn(1.5f);
        window.app->runFrame();
        drawCalls += window.app->lastStats().drawCalls;
        triangles += window.app->lastStats().triangles;
        uploads += window.app->lastStats().uploads;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = static_cast<double>(drawCalls) / frames;
    state.counters["triangles"] = static_cast<double>(triangles) / frames;
    state.counters["meshes"] = window.app->lastStats().meshesDrawn;
    state.counters["uploads"] = static_cast<double>(uploads) / frames;
    state.counters["peak_MB"] = peakMegabytes();
    state.SetLabel(window.stage.generated ? "generated Hard stage" : "made-up pieces");
}
BENCHMARK(BM_LargestStageFrame)->Args({1280, 720})->Args({2560, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace fp
