#include "game/AutoplayLaunch.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "data/SaveFile.h"
#include "game/Autoplay.h"
#include "platform/core/Engine.h"

namespace fp {

namespace {
// Enough game time for all eighteen stages several times over; a run that needs more is stuck.
constexpr double kLongestRunSeconds = 4.0 * 3600.0;
}  // namespace

std::optional<UnlockedDataFolder> UnlockedDataFolder::make(const std::string& playerDataDir,
                                                           const std::string& playerConfigDir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "fossil-puzzle-unlocked-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
        error = "no folder for the unlocked copy of the progress";
        return std::nullopt;
    }
    UnlockedDataFolder folder(pattern);

    const fs::path settings = fs::path(playerConfigDir) / "settings.txt";
    if (!playerConfigDir.empty() && fs::exists(settings, ec)) fs::copy_file(settings, fs::path(pattern) / "settings.txt", ec);

    GameData progress;
    SaveFileRead existing = readSaveFile(saveFilePath(playerDataDir));
    if (existing.status == SaveFileRead::Status::Good) progress = existing.data;
    progress.isPlayable.fill(true);
    if (!writeSaveFile(saveFilePath(pattern), progress, &error)) return std::nullopt;
    return folder;
}

UnlockedDataFolder::UnlockedDataFolder(UnlockedDataFolder&& other) noexcept : m_path(std::move(other.m_path)) {
    other.m_path.clear();
}

UnlockedDataFolder& UnlockedDataFolder::operator=(UnlockedDataFolder&& other) noexcept {
    if (this != &other) {
        remove();
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

UnlockedDataFolder::~UnlockedDataFolder() { remove(); }

void UnlockedDataFolder::remove() {
    if (m_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
    m_path.clear();
}

int runAutoplay(Engine& engine, const std::vector<int>& stages, std::ostream& out,
                const std::function<bool()>& runFrame) {
    auto autoplay = Autoplay::install(engine, stages, out);
    const double started = engine.time().time();
    while (!autoplay->finished() && !engine.quitRequested()) {
        if (!runFrame()) break;
        if (engine.time().time() - started > kLongestRunSeconds) {
            out << "autoplay: stopped after " << kLongestRunSeconds << " s of game time\n";
            break;
        }
    }
    return autoplay->succeeded() ? 0 : 1;
}

}  // namespace fp
