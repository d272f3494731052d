#pragma once
// Starting the game: options, services, the first scene and the frame loop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/LaunchOptions.h"

namespace fp {

class Engine;

// Folder of scenes and prefabs: the option, FOSSIL_PUZZLE_CONTENT_DIR, the installed copy
// next to the executable, else the source tree the game was built from.
std::string findContentDir(const LaunchOptions& options, const std::string& executablePath);
std::string findAssetsDir(const LaunchOptions& options, const std::string& executablePath);

// Registers every component, the content folder, the asset registry and the UI event system.
void configureGameEngine(Engine& engine, const std::string& contentDir, const std::string& assetsDir);

// Builds an engine with every service and component the game uses.
std::unique_ptr<Engine> createGameEngine(const LaunchOptions& options, const std::string& contentDir,
                                         const std::string& assetsDir);

// A window to show the game in; the desktop build provides one, the harness and tools none.
class GameWindow {
public:
    virtual ~GameWindow() = default;
    // False (the log says why) when there is no display: the game then runs headless.
    virtual bool open(const LaunchOptions& options) = 0;
    // One frame: window events, a game step, the picture on screen. False once it should stop.
    virtual bool runFrame() = 0;
    // Frames until the window closes, the game quits or the frame limit is reached.
    virtual int run() = 0;
};
using GameWindowFactory = std::function<std::unique_ptr<GameWindow>(Engine&)>;

// The whole program; returns the process exit code.
int runGame(const std::vector<std::string>& args, const std::string& executablePath,
            const GameWindowFactory& windowFactory = {});

}  // namespace fp
