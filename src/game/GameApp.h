#pragma once
// Starting the game: options, services, the first scene and the frame loop.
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

// The whole program; returns the process exit code.
int runGame(const std::vector<std::string>& args, const std::string& executablePath);

}  // namespace fp
