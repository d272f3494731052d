#pragma once
// The game itself (its content, generated assets and components) in a real window, for the
// screenshot tests; where no window can be opened the test is skipped with the reason.
// FP_SCREENSHOT_DIR=DIR keeps every frame a test reads back as DIR/<name>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "WindowFixture.h"
#include "game/GameApp.h"
#include "puzzle/PuzzleManager.h"

namespace fp::test {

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
