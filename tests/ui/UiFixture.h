/*
 * UiWorld starts a headless harness with an empty scene, then adds the camera and the canvas and
 * lays the canvas out, so tests can place rectangles at once. addRect is the base of the other
 * builders: addImage adds a picture to it, and addButton and addScrollView build on that. Button
 * listeners write into the shared clicks list, which clicksOf counts. Nodes belong to the scene,
 * so the pointers handed out are good only while the world lives.
 */
#pragma once
// A canvas built in code for the UI tests: a UI camera (orthographic, size 360, drawing the UI
// layer) somewhere off the origin, and a canvas in front of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

namespace fp::uitest {

// Registers the component types that the world adds to its nodes and installs the event system
// that UiWorld::events dereferences.
inline HarnessOptions uiOptions(int width = 1280, int height = 720) {
    HarnessOptions options;
    options.screenWidth = width;
    options.screenHeight = height;
    options.setup = [](Engine& engine) {
        registerRenderComponents(engine.registry());
        registerPhysicsComponents(engine.registry());
        registerUiComponents(engine.registry());
        EventSystem::install(engine);
    };
    return options;
}

// The size goes to setSizeDelta, so it is the full size only where the two anchors coincide. With
// anchors {0, 0} and {1, 1}, a size of {0, 0} fills the parent.
struct RectPlacement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
};

inline RectPlacement centred(Vec2 position, Vec2 size) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size}; }

class UiWorld {
public:
    // The harness must be built before the scene reference is taken from it; the order of the
    // members below ensures that.
    explicit UiWorld(int width = 1280, int height = 720) : h(uiOptions(width, height)), scene(h.emptyScene()) {
        Node* cameraNode = scene.createNode("UI Camera");
        cameraNode->setLocalPosition({1000, 0, -500});
        camera = cameraNode->addComponent<Camera>();
        camera->projection = Camera::Projection::Orthographic;
        camera->orthographicSize = 360;
        // The camera draws this one layer, so each node made here has to be put on kUiLayer to be
        // seen.
        camera->cullingMask = 1u << kUiLayer;
        camera->depth = 1;
        Node* canvasNode = scene.createNode("Canvas");
        canvasNode->setLayer(kUiLayer);
        canvas = canvasNode->addComponent<Canvas>();
        canvas->camera = camera;
        // Laid out here, after the camera is set, so that the canvas has its geometry before any
        // frame has run.
        canvas->layout();
    }

    EventSystem& events() { return *h.engine().service<EventSystem>(); }
    Node* canvasNode() { return canvas->node(); }

    // A null parent means the canvas itself. Give nodes distinct names if a test finds them by
    // name, as centerOf does.
    Node* addRect(Node* parent, const std::string& name, const RectPlacement& place) {
        Node* n = scene.createNode(name, parent ? parent : canvasNode());
        n->setLayer(kUiLayer);
        auto* rt = n->addComponent<RectTransform>();
        rt->setAnchors(place.anchorMin, place.anchorMax);
        rt->setPivot(place.pivot);
        rt->setSizeDelta(place.size);
        rt->setAnchoredPosition(place.position);
        return n;
    }
    Node* addImage(Node* parent, const std::string& name, const RectPlacement& place) {
        Node* n = addRect(parent, name, place);
        n->addComponent<Image>();
        return n;
    }
    // A button with a picture that counts its clicks in clicks[name].
    Button* addButton(Node* parent, const std::string& name, const RectPlacement& place) {
        Node* n = addImage(parent, name, place);
        auto* button = n->addComponent<Button>();
        button->targetGraphic = n->getComponent<Image>();
        // Each click appends the name, so the list also keeps the order across buttons: clicks on
        // A, B and A leave three entries, and clicksOf("A") gives 2.
        button->addListener([this, name] { clicks.push_back(name); });
        return button;
    }
    int clicksOf(const std::string& name) const {
        return static_cast<int>(std::count(clicks.begin(), clicks.end(), name));
    }

    // A vertical list: a viewport (masked) of the given size centred on the canvas, holding a
    // content rectangle anchored at its top, `contentHeight` tall.
    ScrollRect* addScrollView(const std::string& name, Vec2 viewSize, float contentHeight) {
        Node* view = addImage(nullptr, name, centred({0, 0}, viewSize));
        Node* viewport = addRect(view, "Viewport", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        viewport->addComponent<RectMask>();
        // The anchors span the top edge, so the content is as wide as the viewport, and the pivot
        // at its top makes it hang down from there. A view 400 tall with a contentHeight of 1000
        // leaves 600 to scroll.
        Node* content = addRect(viewport, "Content", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, contentHeight}});
        auto* scroll = view->addComponent<ScrollRect>();
        scroll->viewport = viewport->getComponent<RectTransform>();
        scroll->content = content->getComponent<RectTransform>();
        return scroll;
    }

    // The node must exist, as the result of the search is dereferenced unchecked.
    Vec2 centerOf(const std::string& name) { return screenCenterOf(*h.find(name)); }
    // Keeps the order in which raycastAll returns its hits, so tests can compare the whole list.
    std::vector<std::string> namesUnder(Vec2 point) {
        std::vector<std::string> names;
        for (const UiHit& hit : events().raycastAll(point)) names.push_back(hit.node->name());
        return names;
    }

    Harness h;
    // Refers to the scene made by the harness, so it must stay declared after it.
    Scene& scene;
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
    std::vector<std::string> clicks;
};

// GoogleTest creates a new fixture object for each test, so nodes and recorded clicks never carry
// over.
class UiTest : public ::testing::Test, public UiWorld {};

// Each side is compared on its own, so a failure names the one that is off. With the default
// tolerance, 10.04 passes for 10 and 10.06 does not.
inline void expectRectNear(const Rect& actual, const Rect& expected, float tolerance = 0.05f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

}  // namespace fp::uitest
