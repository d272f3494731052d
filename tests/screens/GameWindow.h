#pragma once
// The game itself (its content, generated assets and components) in a real window, for the
// screenshot tests; where no window can be opened the test is skipped with the reason.
// FP_SCREENSHOT_DIR=DIR keeps every frame a test reads back as DIR/<name>.png.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string>

#include "WindowFixture.h"
#include "game/GameApp.h"
#include "platform/render/Mesh.h"
#include "puzzle/PuzzleManager.h"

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

    std::unique_ptr<Harness> harness;
    std::unique_ptr<DesktopApp> app;
    std::string skipReason;
};

}  // namespace fp::test
