#pragma once
// Running the game by itself from the command line: `--autoplay STAGES` and `--unlock-all`.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace fp {

class Engine;

// A data folder for one run with every stage open: a copy of the player's save file (or a new
// record) and settings, removed again when the run ends, so nothing of the run is kept. A copy
// that a killed run left behind is removed when the next one is made.
class UnlockedDataFolder {
public:
    // nullopt with `error` set when the copy cannot be made.
    static std::optional<UnlockedDataFolder> make(const std::string& playerDataDir, const std::string& playerConfigDir,
                                                  std::string& error);
    UnlockedDataFolder(UnlockedDataFolder&& other) noexcept;
    UnlockedDataFolder& operator=(UnlockedDataFolder&& other) noexcept;
    UnlockedDataFolder(const UnlockedDataFolder&) = delete;
    ~UnlockedDataFolder();
    const std::string& path() const { return m_path; }

private:
    explicit UnlockedDataFolder(std::string path) : m_path(std::move(path)) {}
    void remove();
    std::string m_path;
};

// Removes the unlocked copies in `tempDir` that runs killed before their end left behind (a copy
// of a run that still goes on is kept). Returns how many were removed.
int removeStaleUnlockedCopies(const std::string& tempDir);

// Plays `stages` in the engine's current scene, one `runFrame` after another, until every stage
// has had its turn (or `runFrame` says the game is over). Returns the exit code: 0 when every
// stage was completed, else 1.
int runAutoplay(Engine& engine, const std::vector<int>& stages, std::ostream& out,
                const std::function<bool()>& runFrame);

}  // namespace fp
