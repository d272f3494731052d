#include "game/AutoplayLaunch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "data/SaveFile.h"
#include "game/Autoplay.h"
#include "platform/core/Engine.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {
// Enough game time for all eighteen stages several times over; a run that needs more is stuck.
constexpr double kLongestRunSeconds = 4.0 * 3600.0;
// Each copy is named after the process that made it, so a later run can tell a copy whose run
// was killed from the copy of a run that still goes on.
constexpr std::string_view kCopyPrefix = "fossil-puzzle-unlocked-";

bool isRunning(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

// The process id in a copy's name; 0 for a name of our prefix without one.
pid_t ownerOf(const std::string& name) {
    std::string rest = name.substr(kCopyPrefix.size());
    auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}
}  // namespace

int removeStaleUnlockedCopies(const std::string& tempDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int removed = 0;
    for (const auto& entry : fs::directory_iterator(tempDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kCopyPrefix, 0) != 0) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (isRunning(ownerOf(name))) continue;
        std::error_code removeError;
        if (fs::remove_all(entry.path(), removeError) > 0 && !removeError) ++removed;
    }
    return removed;
}

std::optional<UnlockedDataFolder> UnlockedDataFolder::make(const std::string& playerDataDir,
                                                           const std::string& playerConfigDir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path tempDir = fs::temp_directory_path(ec);
    if (!ec) removeStaleUnlockedCopies(tempDir.string());
    std::string pattern =
        (tempDir / (std::string(kCopyPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (ec || !::mkdtemp(pattern.data())) {
        error = "no folder for the unlocked copy of the progress";
        return std::nullopt;
    }
    UnlockedDataFolder folder(pattern);

    const fs::path settings = fs::path(playerConfigDir) / "settings.txt";
    // Through the game's own reader: a FIFO or a folder in the settings' place is not waited on.
    if (!playerConfigDir.empty()) copyFileAtomic(settings.string(), (fs::path(pattern) / "settings.txt").string());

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
