#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/FrameStats.h"
#include "game/GameApp.h"
#include "platform/core/Engine.h"
#ifdef FP_WITH_DESKTOP
#include "platform/desktop/DesktopApp.h"
#endif
#ifdef FP_WITH_WEB
#include "platform/web/WebApp.h"
#include "platform/web/WebPage.h"
#endif

#ifdef FP_WITH_DESKTOP
namespace {

// The game's window on the desktop: SDL2, OpenGL ES 3 and the OpenAL sound device.
class DesktopGameWindow : public fp::GameWindow {
public:
    DesktopGameWindow(fp::Engine& engine, std::chrono::steady_clock::time_point processStart)
        : m_engine(engine), m_app(engine) {
        m_app.setStartTime(processStart);
    }

    bool open(const fp::LaunchOptions& options) override {
        fp::DesktopOptions desktop;
        desktop.width = options.windowWidth;
        desktop.height = options.windowHeight;
        desktop.fullscreen = options.fullscreen;
        desktop.frames = options.frames;
        desktop.screenshot = options.screenshot;
        if (options.frames) desktop.fixedFrameSeconds = 1.0 / 60.0;  // repeatable frames and screenshots
        if (auto* stats = m_engine.service<fp::FrameStats>())
            desktop.frameTimed = [stats](double seconds) { stats->frameEnded(seconds); };
        return m_app.open(desktop);
    }
    bool runFrame() override { return m_app.runFrame(); }
    int run() override {
        int code = m_app.run();
        m_engine.log().write("first frame on screen " + std::to_string(m_app.firstFrameSeconds()) +
                             " s after start");
        return code;
    }

private:
    fp::Engine& m_engine;
    fp::DesktopApp m_app;
};

}  // namespace
#endif

#ifdef FP_WITH_WEB
namespace {

// The game in the page: the files live in the page's memory (content and assets fetched next to
// the page), the data folder on IndexedDB.
constexpr const char* kWebDataFolder = "/save";

class WebGameWindow : public fp::GameWindow {
public:
    explicit WebGameWindow(fp::Engine& engine) : m_app(engine) {}
    bool open(const fp::LaunchOptions& options) override {
        fp::WebOptions web;
        if (!options.scene.empty()) web.firstScene = options.scene;
        return m_app.open(web);
    }
    bool runFrame() override { return m_app.runFrame(); }
    int run() override { m_app.run(); }

private:
    fp::WebApp m_app;
};

}  // namespace

int main(int argc, char** argv) {
    static std::vector<std::string> args(argv + 1, argv + argc);
    for (const char* a : {"--content-dir", "/game/content", "--assets-dir", "/game/assets", "--data-dir", kWebDataFolder})
        args.emplace_back(a);
    fp::WebPage::start(kWebDataFolder, [] {
        fp::runGame(args, "fossil-puzzle", [](fp::Engine& engine) { return std::make_unique<WebGameWindow>(engine); });
    });
    return 0;  // the page goes on: the game starts once its stored data and title files are there
}
#else
int main(int argc, char** argv) {
    const auto processStart = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef FP_WITH_DESKTOP
    return fp::runGame(args, argc > 0 ? argv[0] : "fossil-puzzle", [processStart](fp::Engine& engine) {
        return std::make_unique<DesktopGameWindow>(engine, processStart);
    });
#else
    (void)processStart;  // a build without the desktop backend always runs headless
    return fp::runGame(args, argc > 0 ? argv[0] : "fossil-puzzle");
#endif
}
#endif
