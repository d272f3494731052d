#pragma once
// A real window for screenshot tests: skipped (with the reason) where no display or GL can be
// opened. Scenes are built in the test; frames are read back and checked pixel by pixel, with
// screen positions as the game uses them (pixels, origin at the bottom left).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/headless/Harness.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"

namespace fp::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb rgb(const Color& c) {
    auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline bool sameColor(const Rgb& actual, const Rgb& expected) { return near(actual, expected); }
#define EXPECT_COLOR(actual, expected) EXPECT_PRED2(sameColor, actual, expected)

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
    // x from the left, y from the bottom, as screen positions are.
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
        size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    Rgb at(Vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
    // How many pixels differ from `other`'s (of the same size) by more than `tolerance`.
    int differingFrom(const Frame& other, int tolerance) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += near(at(x, y), other.at(x, y), tolerance) ? 0 : 1;
        return n;
    }
    int count(const Rgb& color, int tolerance = 6) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += near(at(x, y), color, tolerance) ? 1 : 0;
        return n;
    }
};

class WindowTest : public ::testing::Test {
protected:
    void openWindow(int width = 1280, int height = 720, bool coreProfile = false, int samples = 0,
                    bool multisampleOnSoftwareGl = false) {
        HarnessOptions options;
        options.screenWidth = width;
        options.screenHeight = height;
        options.setup = [](Engine& engine) {
            registerPlatformComponents(engine.registry());
            EventSystem::install(engine);  // before the window, so canvases are laid out before drawing
        };
        harness = std::make_unique<Harness>(options);
        app = std::make_unique<DesktopApp>(harness->engine());
        DesktopOptions desktop;
        desktop.width = width;
        desktop.height = height;
        desktop.sound = false;
        desktop.forceCoreProfile = coreProfile;
        desktop.samples = samples;
        desktop.multisampleOnSoftwareGl = multisampleOnSoftwareGl;
        desktop.showByCopyingChanges = showByCopyingChanges;
        desktop.frames = 1 << 30;  // run as fast as it can
        if (!app->open(desktop)) {
            const auto& lines = harness->logLines();
            skipReason = lines.empty() ? "no window" : lines.back();
            app.reset();
            return;
        }
        scene = &harness->emptyScene("screenshot");
    }

    void SetUp() override { openWindow(); }
    void TearDown() override {
        app.reset();
        harness.reset();
    }

    bool skipped() const { return !app; }

    Engine& engine() { return harness->engine(); }

    Frame drawFrame(int frames = 1) {
        for (int i = 0; i < frames; ++i) app->runFrame();
        Frame f;
        EXPECT_TRUE(app->readFrame(f.rgba, f.width, f.height));
        return f;
    }

    // The scene drawn again whole, the plain way (nothing copied in, no frame kept), read back;
    // the renderer's options are put back after.
    Frame drawWholeAgain() {
        const RenderOptions before = app->renderer().options();
        RenderOptions whole;
        whole.keepStillBackdrop = false;
        whole.redrawOnlyWhatChanged = false;
        app->renderer().options() = whole;
        app->redraw();
        Frame f;
        EXPECT_TRUE(app->readFrame(f.rgba, f.width, f.height));
        app->renderer().options() = before;
        return f;
    }
    // `frame` shows what the scene drawn whole shows, to a shade of rounding.
    void expectSameAsWhole(const Frame& frame) {
        const Frame whole = drawWholeAgain();
        ASSERT_EQ(whole.rgba.size(), frame.rgba.size());
        EXPECT_EQ(frame.differingFrom(whole, 2), 0);
    }

    // The puzzle's view: at the origin looking along +z, 60 degrees vertically.
    Camera* addCamera(const Color& background, const std::string& name = "Main Camera") {
        Node* n = scene->createNode(name);
        n->setTag("MainCamera");
        auto* c = n->addComponent<Camera>();
        c->backgroundColor = background;
        c->nearClip = 1;
        c->farClip = 1000;
        return c;
    }

    Node* addMesh(const std::string& name, std::shared_ptr<Mesh> mesh, const Vec3& position, const Material& material,
                  Node* parent = nullptr) {
        Node* n = scene->createNode(name, parent);
        n->setLocalPosition(position);
        auto* r = n->addComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->setMaterial(material);
        return n;
    }

    // A wall and, before it, six dense translucent balls in a row: more triangles than one
    // frame's remaking of the still copy takes (the places of a large stage).
    struct ManyPlaces {
        std::vector<Node*> nodes;
        long triangles = 0;
    };
    ManyPlaces addWallAndManyPlaces();

    static Material unlit(const Color& c, BlendMode blend = BlendMode::Opaque) {
        Material m;
        m.color = c;
        m.shading = Shading::Unlit;
        m.blend = blend;
        return m;
    }

    // Where a world point shows on the screen.
    Vec2 screenOf(const Camera& camera, const Vec3& world) const { return Vec2(camera.worldToScreenPoint(world)); }

    std::unique_ptr<Harness> harness;
    std::unique_ptr<DesktopApp> app;
    Scene* scene = nullptr;
    std::string skipReason;
    bool showByCopyingChanges = true;  // (where it can) see DesktopOptions
};

#define SKIP_WITHOUT_WINDOW()                                           \
    do {                                                                \
        if (skipped()) GTEST_SKIP() << "no window here: " << skipReason; \
    } while (0)

// A square facing the camera (normal -z), centred on the origin.
std::shared_ptr<Mesh> squareMesh(float size);
// A smooth ball.
std::shared_ptr<Mesh> ballMesh(float radius, int rings = 16, int segments = 24);
// A square of `size` on `body`, skinned whole to `joint` (bind pose: the joint at the body).
SkinnedMeshRenderer* addSkinnedSquare(Node& body, Node& joint, float size, const Material& look);
// Any mesh on `body`, skinned the same way.
SkinnedMeshRenderer* addSkinnedMesh(Node& body, Node& joint, std::shared_ptr<Mesh> mesh, const Material& look);

}  // namespace fp::test
