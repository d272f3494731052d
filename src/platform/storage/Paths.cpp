/*
 * Works out the data and config folders and the device language from environment variables. The
 * lookups go through an EnvGetter, so the logic can run on made-up variables; the two
 * FromEnvironment functions plug in std::getenv. An override, given as an argument or else by
 * variable, settles both folders before the XDG rules are tried.
 */
#include "platform/storage/Paths.h"

#include <cstdlib>

namespace fp {

namespace {
constexpr const char* kAppFolder = "fossil-puzzle";

std::string stripTrailingSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Treats a variable set to an empty text like one that is not set.
std::string nonEmpty(const Paths::EnvGetter& env, const char* name) {
    const char* v = env(name);
    return v && *v ? std::string(v) : std::string();
}

// With XDG_DATA_HOME unset and HOME=/home/u the data folder is /home/u/.local/share/fossil-puzzle;
// without HOME it lies under /tmp.
std::string xdgFolder(const Paths::EnvGetter& env, const char* xdgVar, const char* homeFallback) {
    std::string base = nonEmpty(env, xdgVar);
    // XDG says relative paths are to be ignored.
    if (base.empty() || base[0] != '/') {
        std::string home = nonEmpty(env, "HOME");
        base = (home.empty() ? std::string("/tmp") : home) + homeFallback;
    }
    return stripTrailingSlashes(base) + "/" + kAppFolder;
}
}  // namespace

Paths Paths::resolve(const std::string& dataDirOverride, const EnvGetter& env) {
    std::string overrideDir = dataDirOverride.empty() ? nonEmpty(env, "FOSSIL_PUZZLE_DATA_DIR") : dataDirOverride;
    Paths p;
    if (!overrideDir.empty()) {
        p.dataDir = stripTrailingSlashes(overrideDir);
        p.configDir = p.dataDir;
        return p;
    }
    p.dataDir = xdgFolder(env, "XDG_DATA_HOME", "/.local/share");
    p.configDir = xdgFolder(env, "XDG_CONFIG_HOME", "/.config");
    return p;
}

Paths Paths::resolveFromEnvironment(const std::string& dataDirOverride) {
    return resolve(dataDirOverride, [](const char* n) { return std::getenv(n); });
}

Language systemLanguage(const Paths::EnvGetter& env) {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = nonEmpty(env, var);
        if (v.empty()) continue;
        // The first variable that is set decides: LC_ALL=en_US gives English even if LANG=ko_KR.
        return v.rfind("ko", 0) == 0 ? Language::Korean : Language::English;
    }
    return Language::English;
}

Language systemLanguageFromEnvironment() {
    return systemLanguage([](const char* n) { return std::getenv(n); });
}

}  // namespace fp
