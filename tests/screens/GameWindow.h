#pragma once
// The game itself (its content, generated assets and components) in a real window, for the
// screenshot tests; where no window can be opened the test is skipped with the reason.
// FP_SCREENSHOT_DIR=DIR keeps every frame a test reads back as DIR/<name>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string>

#include "WindowFixture.h"
#include "game/GameApp.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleManagerTestAccess.h"

namespace fp::test {

// A texel near the picture's middle whose neighbourhood is all one opaque colour, so that
// however the picture is scaled the screen shows that colour there; uv from the top left.
struct Probe {
    Vec2 uv;
    Rgb colour;
};

inline std::optional<Probe> plainTexelNearCentre(const Texture& t, int radius) {
    auto texel = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4;
        return std::array<int, 4>{t.rgba[i], t.rgba[i + 1], t.rgba[i + 2], t.rgba[i + 3]};
    };
    auto plainAround = [&](int x, int y) {
        const auto c = texel(x, y);
        if (c[3] < 250) return false;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const auto n = texel(x + dx, y + dy);
                const int difference = std::abs(n[0] - c[0]) + std::abs(n[1] - c[1]) + std::abs(n[2] - c[2]);
                if (n[3] < 250 || difference > 12) return false;
            }
        return true;
    };
    const int cx = t.width / 2, cy = t.height / 2;
    for (int ring = 0; ring < std::min(t.width, t.height) / 2 - radius; ++ring)
        for (int y = cy - ring; y <= cy + ring; ++y)
            for (int x = cx - ring; x <= cx + ring; ++x) {
                if (std::max(std::abs(x - cx), std::abs(y - cy)) != ring) continue;
                if (x < radius || y < radius || x >= t.width - radius || y >= t.height - radius) continue;
                if (!plainAround(x, y)) continue;
                const auto c = texel(x, y);
                return Probe{{(static_cast<float>(x) + 0.5f) / static_cast<float>(t.width),
                              (static_cast<float>(y) + 0.5f) / static_cast<float>(t.height)},
                             {c[0], c[1], c[2]}};
            }
    return std::nullopt;
}

// A node's path under its scene root, for messages.
inline std::string pathOf(const Node& n) {
    std::string path = n.name();
    for (const Node* p = n.parent(); p && p->parent(); p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// The picture of `image` shows on the screen: at a point inside its rectangle the frame has
// the colour the picture has there.
inline void expectPictureShown(const Frame& frame, Node* node) {
    SCOPED_TRACE(pathOf(*node));
    auto* image = node->getComponent<Image>();
    auto* rect = node->getComponent<RectTransform>();
    ASSERT_TRUE(image && rect);
    ASSERT_NE(image->sprite, nullptr) << "no picture";
    ASSERT_TRUE(node->activeInHierarchy()) << "not shown";
    auto probe = plainTexelNearCentre(*image->sprite, 6);
    ASSERT_TRUE(probe) << "the picture has no plain patch to look for";
    const Rect r = rect->rect();
    const Vec3 local(r.x + probe->uv.x * r.width, r.y + (1.0f - probe->uv.y) * r.height, 0);
    const Vec2 screen = Canvas::rootOf(*node)->worldToScreenPoint(node->transformPoint(local));
    const Rgb expected = rgb(Color(static_cast<float>(probe->colour.r) / 255.0f * image->color.r,
                                   static_cast<float>(probe->colour.g) / 255.0f * image->color.g,
                                   static_cast<float>(probe->colour.b) / 255.0f * image->color.b, 1));
    EXPECT_TRUE(near(frame.at(screen), expected, 24))
        << "at " << screen.x << ", " << screen.y << " the screen shows " << frame.at(screen) << ", the picture "
        << expected;
}

// Some pixels inside the text's rectangle have the text's colour.
inline void expectTextDrawn(const Frame& frame, Node* node) {
    auto* text = node->getComponent<Text>();
    auto* rect = node->getComponent<RectTransform>();
    ASSERT_TRUE(text && rect) << pathOf(*node);
    ASSERT_FALSE(text->text.empty()) << pathOf(*node);
    const Rect r = rect->rect();
    Canvas* canvas = Canvas::rootOf(*node);
    const Vec2 a = canvas->worldToScreenPoint(node->transformPoint(Vec3(r.x, r.y, 0)));
    const Vec2 b = canvas->worldToScreenPoint(node->transformPoint(Vec3(r.x + r.width, r.y + r.height, 0)));
    const Rgb ink = rgb(text->color);
    int inked = 0;
    for (int y = static_cast<int>(std::min(a.y, b.y)); y < static_cast<int>(std::max(a.y, b.y)); ++y)
        for (int x = static_cast<int>(std::min(a.x, b.x)); x < static_cast<int>(std::max(a.x, b.x)); ++x)
            inked += near(frame.at(x, y), ink, 20) ? 1 : 0;
    EXPECT_GT(inked, 20) << pathOf(*node) << " \"" << text->text << "\" is not drawn";
}

class GameWindow {
protected:
    // False, with `skipReason` set, when this machine has no window to give.
    bool openGameWindow(int width, int height) {
        PuzzleManager::ResetStatics();
        HarnessOptions options;
        options.screenWidth = width;
        options.screenHeight = height;
        options.setup = [](Engine& e) { configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR); };
        harness = std::make_unique<Harness>(options);
        app = std::make_unique<DesktopApp>(harness->engine());
        DesktopOptions desktop;
        desktop.width = width;
        desktop.height = height;
        desktop.sound = false;
        desktop.frames = 1 << 30;
        if (app->open(desktop)) return true;
        skipReason = harness->logLines().empty() ? "no window" : harness->logLines().back();
        app.reset();
        return false;
    }
    void closeGameWindow() {
        app.reset();
        harness.reset();
        PuzzleManager::ResetStatics();
    }

    // One frame on the screen, read back; kept as `name`.png when FP_SCREENSHOT_DIR says where.
    Frame drawFrame(const std::string& name) {
        app->runFrame();
        Frame f;
        EXPECT_TRUE(app->readFrame(f.rgba, f.width, f.height));
        if (const char* dir = std::getenv("FP_SCREENSHOT_DIR")) app->saveScreenshot(std::string(dir) + "/" + name + ".png");
        return f;
    }

    // As a piece button hands its piece to the finger, which carries it onto its place: every
    // piece in turn, until the last one fits.
    void fitEveryPiece(PuzzleManager& pm) {
        Camera* camera = Camera::main(harness->scene());
        ASSERT_NE(camera, nullptr);
        auto& pieces = PuzzleManagerTestAccess::pieces(pm);
        for (size_t idx = 0; idx < pieces.size(); ++idx) {
            harness->press({static_cast<float>(harness->engine().screen().width) / 2, 5});
            pm.Set_Piece(static_cast<int>(idx));
            for (int attempt = 0; attempt < 3 && !pieces[idx].isSet; ++attempt) {
                const float e = PuzzleManagerTestAccess::depthFactor(pieces[idx].Tr->localPosition().z);
                const Vec3 target = PuzzleManagerTestAccess::places(pm)[idx].Tr->position() - e * Vec3(-25, 25, 0);
                harness->moveTo(Vec2(camera->worldToScreenPoint(target)));
            }
            harness->release();
            ASSERT_TRUE(pieces[idx].isSet) << "piece " << idx;
        }
    }

    std::unique_ptr<Harness> harness;
    std::unique_ptr<DesktopApp> app;
    std::string skipReason;
};

}  // namespace fp::test
