#pragma once
// The game's command line.
#include <optional>
#include <string>
#include <vector>

namespace fp {

struct LaunchOptions {
    std::string scene;          // empty: the first scene of the game
    std::string dataDir;        // empty: the per-user folders
    std::string contentDir;     // empty: found next to the executable or in the build
    std::string assetsDir;
    std::optional<int> language;  // 0 English, 1 Korean: for this run only, whatever is stored
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    bool headless = false;
    std::optional<int> frames;      // run this many frames, then exit
    std::optional<float> seconds;   // headless: run this much game time, then exit
    std::string screenshot;         // with frames: PNG of the last frame
    std::string printSave;          // print the save file at this path and exit
    std::vector<int> autoplay;      // stages to play by themselves, in this order; empty: none
    bool unlockAll = false;         // every stage open, on a copy of the progress never saved
    bool stats = false;             // at exit: frame count, median, p95, p99, worst frame and its cause
    bool help = false;
    bool version = false;
};

struct ParseResult {
    LaunchOptions options;
    std::string error;  // empty when the command line is good
};

ParseResult parseLaunchOptions(const std::vector<std::string>& args);
std::string launchUsage();

}  // namespace fp
