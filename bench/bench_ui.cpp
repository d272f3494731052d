/*
 * Times hit tests, the layout pass and a finger drag on one crowded UI screen. Each benchmark
 * builds its own HolderScreen before its timed loop: a headless harness gives an empty scene,
 * which gets a camera, a canvas and two filled panels, and one frame is stepped. The hit-test and
 * layout loops then call the event system directly, while the drag goes through the harness's
 * touch input.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless/Harness.h"
#include "platform/physics/Collider.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRaycaster.h"

namespace fp {
namespace {

RectTransform* addRect(Scene& scene, Node* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                       Vec2 pivot, Vec2 position, Vec2 size) {
    Node* n = scene.createNode(name, parent);
    n->setLayer(kUiLayer);
    auto* rt = n->addComponent<RectTransform>();
    rt->setAnchors(anchorMin, anchorMax);
    rt->setPivot(pivot);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(position);
    return rt;
}

// The play screen's two holder panels at their fullest: 24 piece buttons each, every button with
// its picture, a label and a piece model with a collider. About 150 UI elements.
class HolderScreen {
public:
    // The scene reference is taken from h, so h must be built first. options() is static because
    // it runs before any member exists.
    HolderScreen() : h(options()), scene(h.emptyScene("bench")) {
        Node* cameraNode = scene.createNode("UI Camera");
        auto* camera = cameraNode->addComponent<Camera>();
        camera->projection = Camera::Projection::Orthographic;
        camera->orthographicSize = 360;
        Node* canvasNode = scene.createNode("Canvas");
        canvas = canvasNode->addComponent<Canvas>();
        canvas->camera = camera;
        addPanel("Panel_Left", 0);
        addPanel("Panel_Right", 1);
        h.step();
        events = h.engine().service<EventSystem>();
    }

    static HarnessOptions options() {
        HarnessOptions o;
        o.setup = [](Engine& engine) {
            registerPlatformComponents(engine.registry());
            EventSystem::install(engine);
        };
        return o;
    }

    void addPanel(const std::string& name, int side) {
        // Side 0 or 1 serves as both the anchor's and the pivot's x, so each 140-wide panel sits
        // against its own edge and extends inward.
        const float edge = static_cast<float>(side);
        RectTransform* panel = addRect(scene, canvas->node(), name, {edge, 0}, {edge, 1}, {edge, 0.5f}, {0, 0}, {140, 0});
        panel->node()->addComponent<Image>();
        RectTransform* viewport = addRect(scene, panel->node(), "Viewport", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -100});
        viewport->node()->addComponent<RectMask>();
        // 24 rows of 90 plus 60 make 2220. The last button's centre is at -70 - 90 * 23 = -2140
        // and its lower edge at -2180, which leaves 40 below it.
        RectTransform* content = addRect(scene, viewport->node(), "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0},
                                         {0, 24 * 90 + 60});
        auto* scroll = panel->node()->addComponent<ScrollRect>();
        scroll->viewport = viewport;
        scroll->content = content;
        for (int j = 0; j < 24; ++j) {
            RectTransform* button = addRect(scene, content->node(), "Btn_" + std::to_string(j), {0.5f, 1}, {0.5f, 1},
                                            {0.5f, 0.5f}, {0, -70.0f - 90.0f * static_cast<float>(j)}, {120, 80});
            button->node()->addComponent<Image>();
            button->node()->addComponent<Button>();
            RectTransform* label = addRect(scene, button->node(), "Label", {0, 0}, {1, 0.3f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
            label->node()->addComponent<Text>()->text = "Piece " + std::to_string(j);
            Node* model = scene.createNode("UIPiece_" + std::to_string(j), button->node());
            model->setLocalPosition({0, 0, -50});
            Node* bone = scene.createNode("bone", model);
            bone->setLayer(kUiLayer);
            bone->addComponent<BoxCollider>()->size = {50, 30, 30};
        }
    }

    // Declaration order matters: members are built from the top down and destroyed in reverse, so
    // the harness outlives the reference into it.
    Harness h;
    Scene& scene;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
};

void BM_UiHitTestOnAPieceButton(benchmark::State& state) {
    HolderScreen screen;
    // Both panels create a Btn_2, so the name alone does not say which side is hit.
    Node* button = screen.scene.find("Btn_2");
    const Vec2 point = screenCenterOf(*button);
    size_t found = 0;
    for (auto _ : state) {
        auto hits = screen.events->raycastAll(point);
        found = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    // Holds the hit count of the last pass, so a time can be read against the number of elements
    // found.
    state.counters["hits"] = static_cast<double>(found);
}
BENCHMARK(BM_UiHitTestOnAPieceButton);

void BM_UiHitTestOverThePlayArea(benchmark::State& state) {
    HolderScreen screen;
    for (auto _ : state) {
        // The middle of a 1280x720 screen, away from the panels at both edges.
        auto hits = screen.events->raycastAll({640, 360});
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_UiHitTestOverThePlayArea);

void BM_UiLayoutPass(benchmark::State& state) {
    HolderScreen screen;
    // Nothing moves between passes, so this times layout over an unchanged tree.
    for (auto _ : state) screen.events->layout();
}
BENCHMARK(BM_UiLayoutPass);

// A finger dragging over a panel: layout, hit test and event delivery every frame.
void BM_UiFrameWithAFingerMoving(benchmark::State& state) {
    HolderScreen screen;
    const Vec2 start = screenCenterOf(*screen.scene.find("Btn_1"));
    // The press comes before timing and is not released; the moves reuse id 1 to continue the same
    // touch.
    screen.h.touchDown(1, start);
    float offset = 0;
    for (auto _ : state) {
        // Climbs by 1 to 41, then returns to 0, so the position differs every frame while staying
        // within 41 units of the start.
        offset = offset > 40 ? 0 : offset + 1;
        screen.h.touchMove(1, start + Vec2(0, offset));
    }
}
BENCHMARK(BM_UiFrameWithAFingerMoving);

}  // namespace
}  // namespace fp
