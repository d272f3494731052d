// The window's frame loop as the executable uses it: frame limits, screenshots, quitting,
// window events reaching the game, full screen, the GL 3.3 core fallback, and an engine that
// outlives its window.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <SDL2/SDL.h>

#include <filesystem>

#include "WindowFixture.h"

namespace fp::test {
namespace {

const Color kBlue{0, 0, 1, 1};

class DesktopAppTest : public WindowTest {
protected:
    void SetUp() override {}  // each test opens the window it needs

    // Needs a harness, so call it only after openWindow or after the test has made its own.
    std::string tempFile(const std::string& name) {
        return (std::filesystem::path(harness->dataDir()) / name).string();
    }

    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        // SDL gives id 0 for a null window, so the mouse event names no particular window.
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) e.button.windowID = SDL_GetWindowID(nullptr);
        // SDL_PushEvent returns 0 when an event filter drops the event and a negative number on
        // error, so only 1 means it was queued.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

TEST_F(DesktopAppTest, ScreenshotIsAPngOfTheLastFrame) {
    openWindow(640, 360);
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    addMesh("Piece", squareMesh(100), {0, 0, 300}, unlit({1, 0, 0, 1}));
    drawFrame();
    const std::string file = tempFile("shot.png");
    ASSERT_TRUE(app->saveScreenshot(file));
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which is the layout Frame expects; both
    // also keep the top row first, so Frame::at works on the decoded picture.
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    Frame png{w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4)};
    stbi_image_free(pixels);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_COLOR(png.at(screenOf(*camera, {0, 0, 300})), Rgb({255, 0, 0}));
    EXPECT_COLOR(png.at(5, 5), Rgb({0, 0, 255}));

    // The folder does not exist, so the write must report failure and leave a line in the log.
    EXPECT_FALSE(app->saveScreenshot(tempFile("no/such/folder/shot.png")));
    EXPECT_TRUE(harness->logged("screenshot: cannot write"));
}

TEST_F(DesktopAppTest, RunStopsAfterItsFramesAndWritesTheScreenshot) {
    // Builds the harness and app by hand, because openWindow does not set a fixed step, a small
    // frame count or a screenshot path. The harness comes first: the app needs its engine and
    // tempFile its data folder.
    HarnessOptions options;
    options.setup = [](Engine& engine) { registerPlatformComponents(engine.registry()); };
    harness = std::make_unique<Harness>(options);
    app = std::make_unique<DesktopApp>(harness->engine());
    DesktopOptions desktop;
    desktop.width = 320;
    desktop.height = 200;
    desktop.sound = false;
    desktop.frames = 3;
    desktop.fixedFrameSeconds = 0.25;
    desktop.screenshot = tempFile("last.png");
    if (!app->open(desktop)) GTEST_SKIP() << "no window here: " << harness->logLines().back();
    harness->emptyScene("empty");
    EXPECT_EQ(app->run(), 0);
    EXPECT_EQ(app->framesRun(), 3);
    EXPECT_EQ(harness->engine().time().frameCount(), 3u);
    // Three frames of 0.25 s make exactly 0.75 s however long they really took.
    EXPECT_DOUBLE_EQ(harness->engine().time().time(), 0.75) << "the fixed step, not the wall time";
    EXPECT_TRUE(std::filesystem::exists(desktop.screenshot));
    EXPECT_GT(app->firstFrameSeconds(), 0.0);
}

TEST_F(DesktopAppTest, UnwritableScreenshotMakesTheRunFail) {
    HarnessOptions options;
    harness = std::make_unique<Harness>(options);
    app = std::make_unique<DesktopApp>(harness->engine());
    DesktopOptions desktop;
    desktop.width = 320;
    desktop.height = 200;
    desktop.sound = false;
    desktop.frames = 1;
    desktop.screenshot = tempFile("missing/folder/last.png");
    if (!app->open(desktop)) GTEST_SKIP() << "no window here: " << harness->logLines().back();
    // The frame itself can be drawn; it is the missing folder that turns the exit code into 1.
    EXPECT_EQ(app->run(), 1);
}

TEST_F(DesktopAppTest, WindowEventsReachTheGameAsInputFromTheBottomLeft) {
    openWindow(640, 360);
    SKIP_WITHOUT_WINDOW();
    // The display's own events about the new window (the pointer entering it where it happens to
    // be) come first; on a busy machine they can take a while to arrive: wait until it has been
    // quiet for a tenth of a second (two seconds at most).
    for (int quiet = 0, waited = 0; quiet < 10 && waited < 200; ++waited) {
        drawFrame(1);
        SDL_Delay(10);
        // SDL_PeepEvents looks only at what is already queued, so the display's events have to be
        // pumped in first. Peeking leaves them there for the next drawFrame to take, and a single
        // event sets the quiet count back to 0.
        SDL_PumpEvents();
        quiet = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ? 0 : quiet + 1;
    }
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.x = 100;
    down.button.y = 50;
    push(down);
    app->runFrame();
    const Input& input = engine().input();
    EXPECT_TRUE(input.getButtonDown("Fire1"));
    const WindowGeometry& g = app->geometry();
    // SDL counts window units down from the top, while the game counts drawable pixels up from the
    // bottom. The half puts the position at the pixel's centre: in a 640 by 360 window at scale 1,
    // (100, 50) becomes (100.5, 309.5).
    const float scale = static_cast<float>(g.drawableHeight) / static_cast<float>(g.windowHeight);
    EXPECT_FLOAT_EQ(input.mousePosition().x, 100.5f * scale);
    EXPECT_FLOAT_EQ(input.mousePosition().y, static_cast<float>(g.drawableHeight) - 50.5f * scale);

    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    push(escape);
    app->runFrame();
    EXPECT_TRUE(input.getButtonDown("Cancel"));
}

TEST_F(DesktopAppTest, ClosingTheWindowOrTheGameQuittingEndsTheLoop) {
    openWindow(320, 200);
    SKIP_WITHOUT_WINDOW();
    EXPECT_TRUE(app->runFrame());
    engine().requestQuit();
    EXPECT_FALSE(app->runFrame());

    // Opening again makes a new harness and engine, so the quit requested above does not carry
    // over to the second half.
    openWindow(320, 200);
    // A window could be opened a moment ago, so failing to get one now is an error and not a
    // reason to skip.
    ASSERT_FALSE(skipped());
    EXPECT_TRUE(app->runFrame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(app->runFrame());
}

TEST_F(DesktopAppTest, F11TogglesFullScreenAndTheScreenFollowsTheWindow) {
    openWindow(640, 360);
    SKIP_WITHOUT_WINDOW();
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    push(f11);
    app->runFrame();
    EXPECT_TRUE(app->fullscreen());
    // The game's screen is measured in drawable pixels, which can differ from the window's own
    // units.
    EXPECT_EQ(engine().screen().width, app->geometry().drawableWidth);
    EXPECT_EQ(engine().screen().height, app->geometry().drawableHeight);
    push(f11);
    app->runFrame();
    EXPECT_FALSE(app->fullscreen());
}

TEST_F(DesktopAppTest, CoreProfileDrawsTheSameAsGles) {
    // Kept outside the loop because each pass replaces the window and the scene.
    Rgb seen[2];
    for (bool core : {false, true}) {
        openWindow(320, 200, core);
        SKIP_WITHOUT_WINDOW();
        EXPECT_EQ(app->usesGlesContext(), !core) << app->glVersion();
        Camera* camera = addCamera(kBlue);
        addMesh("Glass", squareMesh(100), {0, 0, 300}, unlit({1, 0, 0, 0.5f}, BlendMode::Transparent));
        Frame frame = drawFrame();
        seen[core ? 1 : 0] = frame.at(screenOf(*camera, {0, 0, 300}));
        EXPECT_FALSE(harness->logged("does not compile")) << (core ? "core" : "gles");
    }
    EXPECT_COLOR(seen[1], seen[0]);
    // Half red over blue is 127.5 in both channels. Checking the colour itself as well catches two
    // contexts that agree on a wrong result.
    EXPECT_COLOR(seen[0], Rgb({128, 0, 127}));
}

// Edge pixels of a tilted square: with multisampling they take in-between shades.
int inBetweenPixels(const Frame& frame) {
    int n = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            Rgb c = frame.at(x, y);
            n += c.r > 40 && c.r < 215 ? 1 : 0;
        }
    return n;
}

TEST_F(DesktopAppTest, MultisamplingSmoothsEdgesAndSoftwareGlDrawsWithoutUnlessAskedTo) {
    struct Case {
        bool forceOnSoftware;
        int smoothPixels = 0;
        bool software = false;
    };
    // Both cases ask for 4 samples. The first depends on the machine: on software GL it must show
    // no smooth pixels, elsewhere it must be smooth like the second.
    Case cases[] = {{false}, {true}};
    for (Case& c : cases) {
        openWindow(320, 200, false, 4, c.forceOnSoftware);
        SKIP_WITHOUT_WINDOW();
        c.software = harness->logged("software GL: drawing without multisampling");
        addCamera(Color::black());
        Node* n = addMesh("Tilted", squareMesh(100), {0, 0, 300}, unlit({1, 0, 0, 1}));
        // At this distance the square is about 58 pixels a side, some 230 along its edges. Tilted,
        // those edges cut through pixels at varying depths, which leaves ample room for more than
        // 100 in-between shades.
        n->setLocalEulerAngles({0, 0, 30});
        c.smoothPixels = inBetweenPixels(drawFrame());
    }
    EXPECT_GT(cases[1].smoothPixels, 100) << "asked for on any GL";
    EXPECT_FALSE(cases[1].software);
    if (cases[0].software)
        EXPECT_EQ(cases[0].smoothPixels, 0);
    else
        EXPECT_GT(cases[0].smoothPixels, 100);
}

TEST_F(DesktopAppTest, EngineGoesOnSafelyAfterItsWindowIsGone) {
    openWindow(320, 200);
    SKIP_WITHOUT_WINDOW();
    addCamera(kBlue);
    app->runFrame();
    app.reset();
    harness->step(3);  // the draw hook finds no window and draws nothing
    // One frame with the window and three without it: the engine keeps counting.
    EXPECT_EQ(harness->engine().time().frameCount(), 4u);
}

}  // namespace
}  // namespace fp::test
