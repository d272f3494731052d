/*
 * Takes the game from its command line to an exit code. Options are parsed first, and those that
 * only print something return before an engine exists. Otherwise the data folders are chosen, an
 * engine is created and fitted with its services, and a window is opened or the run goes headless.
 * The first scene is then loaded, and control passes to the autoplay, the window's own loop or a
 * headless loop. The order of the local objects in runGame matters, because they are torn down in
 * reverse on each return.
 */
#include "game/GameApp.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "data/PrintSave.h"
#include "data/StoredSettings.h"
#include "game/AutoplayLaunch.h"
#include "game/FrameStats.h"
#include "game/GameComponents.h"
#include "game/RunLanguage.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/StandardLoaders.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/ui/EventSystem.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/storage/Files.h"

#ifndef FP_DEFAULT_CONTENT_DIR
// Used when the build does not define the folder itself; being relative, it depends on the working
// directory.
#define FP_DEFAULT_CONTENT_DIR "content"
#endif
#ifndef FP_DEFAULT_ASSETS_DIR
#define FP_DEFAULT_ASSETS_DIR "assets"
#endif

namespace fp {

namespace {

constexpr const char* kFirstScene = "scTitle";
// Headless steps advance the game by this fixed amount, however long the real work took.
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kDefaultHeadlessSeconds = 3.0f;

// Goes from the executable's folder to its sibling share folder: /opt/game/bin/app leads to
// /opt/game/share/fossil-puzzle/content. Returns an empty string when the path cannot be resolved
// or the folder does not exist; the error code keeps the filesystem calls from throwing for that.
std::string installedFolder(const std::string& executablePath, const char* name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(executablePath), ec);
    if (ec || exe.empty()) return {};
    fs::path candidate = exe.parent_path().parent_path() / "share" / "fossil-puzzle" / name;
    return fs::is_directory(candidate, ec) ? candidate.string() : std::string();
}

// The first match wins: the command line option, the environment variable, the installed folder,
// the build's default. Only the installed folder is checked for existence, so a wrong option is
// not replaced by a later choice.
std::string chooseFolder(const std::string& option, const char* envVar, const std::string& executablePath,
                         const char* installedName, const char* buildDefault) {
    if (!option.empty()) return option;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv(envVar); env && *env) return env;
    std::string installed = installedFolder(executablePath, installedName);
    return installed.empty() ? std::string(buildDefault) : installed;
}

// One headless frame; its time goes to the frame statistics when they are kept.
void stepTimed(Engine& engine) {
    // A steady clock, so a change of the system time cannot distort the measurement. The pacing
    // sleep in runFrames lies outside it.
    const auto start = std::chrono::steady_clock::now();
    engine.step(kFrameTime);
    if (auto* stats = engine.service<FrameStats>())
        stats->frameEnded(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// `--stats`: printed however the run ends.
struct StatsPrinter {
    // A reference, so the engine has to outlive the printer; runGame declares the engine first for
    // that reason.
    Engine& engine;
    ~StatsPrinter() {
        if (auto* stats = engine.service<FrameStats>()) std::cout << "frame times: " << stats->report();
    }
};

// Ends on a quit request or when the frame or time budget is used up. A frame count makes the
// seconds option irrelevant.
void runFrames(Engine& engine, const LaunchOptions& options) {
    using Clock = std::chrono::steady_clock;
    const bool paced = !options.frames;  // a fixed frame count runs as fast as it can
    int framesLeft = options.frames.value_or(0);
    // Counts game time, not wall time: the default of 3 seconds is about 180 steps of 1/60.
    float secondsLeft = options.seconds.value_or(kDefaultHeadlessSeconds);
    auto next = Clock::now();
    while (!engine.quitRequested()) {
        // The count is tested before it is lowered, so 3 gives exactly three steps, and 0 or less
        // gives none.
        if (options.frames && framesLeft-- <= 0) break;
        if (!options.frames && secondsLeft <= 0) break;
        stepTimed(engine);
        secondsLeft -= kFrameTime;
        if (paced) {
            // The deadline moves on from the previous deadline, not from now. After a slow frame
            // sleep_until returns at once, and the loop catches up instead of drifting.
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
}

}  // namespace

std::string findContentDir(const LaunchOptions& options, const std::string& executablePath) {
    return chooseFolder(options.contentDir, "FOSSIL_PUZZLE_CONTENT_DIR", executablePath, "content",
                        FP_DEFAULT_CONTENT_DIR);
}

std::string findAssetsDir(const LaunchOptions& options, const std::string& executablePath) {
    return chooseFolder(options.assetsDir, "FOSSIL_PUZZLE_ASSETS_DIR", executablePath, "assets",
                        FP_DEFAULT_ASSETS_DIR);
}

// Has to run before a scene is loaded, so that the component types and asset loaders are there for
// it.
void configureGameEngine(Engine& engine, const std::string& contentDir, const std::string& assetsDir) {
    registerPlatformComponents(engine.registry());
    registerGameComponents(engine.registry());
    ContentLibrary::install(engine, contentDir);
    auto assets = std::make_shared<AssetRegistry>(std::vector<std::string>{assetsDir, contentDir}, &engine.log());
    installStandardLoaders(*assets);
    // The same object is set under both types, so code asking for either one shares a single
    // registry.
    engine.setService<AssetRegistry>(assets);
    engine.setService<AssetProvider>(assets);
    EventSystem::install(engine);
    applySoundSetting(engine);
}

std::unique_ptr<Engine> createGameEngine(const LaunchOptions& options, const std::string& contentDir,
                                         const std::string& assetsDir) {
    const Paths paths = Paths::resolveFromEnvironment(options.dataDir);
    // A language given on the command line takes a separate route that builds the engine for this
    // run; without one, the engine is made straight from the paths.
    auto engine = options.language ? makeEngineWithLanguageForThisRun(paths, *options.language)
                                   : std::make_unique<Engine>(paths);
    // The screen size is set before any service is installed.
    engine->screen() = {options.windowWidth, options.windowHeight};
    configureGameEngine(*engine, contentDir, assetsDir);
    return engine;
}

// Returns 2 for a bad command line and 1 when the unlocked copy or the first scene cannot be made
// ready. Otherwise the code comes from the branch that ran.
int runGame(const std::vector<std::string>& args, const std::string& executablePath,
            const GameWindowFactory& windowFactory) {
    ParseResult parsed = parseLaunchOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "fossil-puzzle: " << parsed.error << "\n" << launchUsage();
        return 2;
    }
    const LaunchOptions& options = parsed.options;
    if (options.help) {
        std::cout << launchUsage();
        return 0;
    }
    if (options.version) {
        std::cout << "fossil-puzzle " << FP_VERSION << "\n";
        return 0;
    }
    // Needs neither engine nor content, so it works without the game's folders.
    if (!options.printSave.empty()) return printSave(options.printSave, std::cout, std::cerr);

    std::string contentDir = findContentDir(options, executablePath);
    std::string assetsDir = findAssetsDir(options, executablePath);
    // A copy, because the parsed options are const; only its data folder may be replaced below.
    LaunchOptions effective = options;
    // Declared before the engine so that it is destroyed after it: the temporary folder stays
    // until the engine is gone.
    std::optional<UnlockedDataFolder> unlocked;
    if (options.unlockAll) {
        Paths player = Paths::resolveFromEnvironment(options.dataDir);
        std::string error;
        unlocked = UnlockedDataFolder::make(player.dataDir, player.configDir, error);
        if (!unlocked) {
            std::cerr << "fossil-puzzle: --unlock-all: " << error << "\n";
            return 1;
        }
        // From here on the engine is pointed at the copy instead of the player's own folder.
        effective.dataDir = unlocked->path();
    }
    auto engine = createGameEngine(effective, contentDir, assetsDir);
    // Setting the service is what switches the measuring on: stepTimed and StatsPrinter look it up
    // and do nothing without it.
    if (options.stats) engine->setService<FrameStats>(std::make_shared<FrameStats>(*engine));
    // Prints on each return below, even when the scene fails to load. It is destroyed before the
    // engine that holds the statistics.
    StatsPrinter printStatsAtExit{*engine};
    std::unique_ptr<GameWindow> window;
    // An empty factory, a factory that returns null and a window that fails to open all end in a
    // headless run, not in an error.
    if (!options.headless && windowFactory) {
        window = windowFactory(*engine);
        if (window && !window->open(options)) {
            engine->log().write("no window could be opened: running headless");
            window.reset();
        }
    }
    // Without a window there is no sound device either: the game mixes into memory.
    if (!window) HeadlessMixer::install(*engine);

    const bool autoplay = !options.autoplay.empty();
    std::string scene = !options.scene.empty() ? options.scene : kFirstScene;
    engine->loadScene(scene);
    // Failure shows as a missing scene, and the reason is then read from the engine.
    if (!engine->scene()) {
        std::cerr << "fossil-puzzle: cannot start: " << engine->lastSceneError() << "\n";
        return 1;
    }
    engine->log().write("started scene " + scene + (window ? "" : " (headless)"));
    // Autoplay comes before the normal loops, so the frame and seconds limits do not apply to it.
    if (autoplay) {
        if (window) return runAutoplay(*engine, options.autoplay, std::cout, [&window] { return window->runFrame(); });
        // The headless callback does not sleep and keeps returning true, so autoplay runs at full
        // speed and this callback does not end it.
        return runAutoplay(*engine, options.autoplay, std::cout, [&engine] {
            stepTimed(*engine);
            return true;
        });
    }
    if (window) return window->run();
    // A headless run that reaches its limit, or is asked to quit, counts as success.
    runFrames(*engine, options);
    return 0;
}

}  // namespace fp
