/*
 * Builds an engine with unsaved settings, copies the stored ones into it and overrides the
 * language.
 */
#include "game/RunLanguage.h"

#include "data/StoredSettings.h"
#include "platform/core/Engine.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {
constexpr size_t kMaxSettingsFile = 1 << 20;
}  // namespace

std::unique_ptr<Engine> makeEngineWithLanguageForThisRun(const Paths& paths, int language) {
    auto engine = std::make_unique<Engine>(paths, /*persistentSettings=*/false);
    Settings& settings = engine->settings();
    if (!paths.configDir.empty() && fileExists(paths.settingsFile())) {
        if (auto text = readFile(paths.settingsFile(), kMaxSettingsFile))
            for (const auto& [key, value] : Settings::parse(*text, nullptr)) settings.setInt(key, value);
    }
    // Must follow the copy, or a stored language would win. Negative values count as English,
    // everything above 0 as Korean.
    settings.setInt(kLanguageKey, language <= 0 ? 0 : 1);
    return engine;
}

}  // namespace fp
