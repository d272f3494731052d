#pragma once
#include <functional>
#include <string>

namespace fp {

enum class Language { English = 0, Korean = 1 };

// Where the game keeps its files. With an override (command line or FOSSIL_PUZZLE_DATA_DIR)
// everything, settings included, lives in that one folder; otherwise the XDG folders.
struct Paths {
    std::string dataDir;    // save file, log; no trailing separator
    std::string configDir;  // settings

    using EnvGetter = std::function<const char*(const char*)>;
    static Paths resolve(const std::string& dataDirOverride, const EnvGetter& env);
    static Paths resolveFromEnvironment(const std::string& dataDirOverride = {});
    std::string settingsFile() const { return configDir + "/settings.txt"; }
    std::string logFile() const { return dataDir + "/fossil-puzzle.log"; }
};

// The device language from the locale variables (LC_ALL, LC_MESSAGES, LANG): "ko..." is Korean.
Language systemLanguage(const Paths::EnvGetter& env);
Language systemLanguageFromEnvironment();

}  // namespace fp
