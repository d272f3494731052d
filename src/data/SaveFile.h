#pragma once
// The save file on disk: reading it, keeping a last good copy beside it and moving a file
// that does not decode out of the way instead of overwriting it.
#include <string>

#include "data/GameData.h"

namespace fp {

// The data folder as the platform gives it, with "/savedGame.gd" appended.
std::string saveFilePath(const std::string& dataDir);
// The last good copy: the save file before the latest save replaced it.
std::string backupPath(const std::string& savePath);

struct SaveFileRead {
    enum class Status { Missing, Good, Damaged };
    Status status = Status::Missing;
    GameData data;      // when Good
    std::string bytes;  // when Good: the file as it was read
    std::string error;  // when Damaged: why it cannot be used
};

SaveFileRead readSaveFile(const std::string& path);

// Moves a file that does not decode to path + ".damaged", or ".damaged.1", ".damaged.2", ...
// so that earlier ones are kept. Returns the new path, or "" with the reason.
std::string moveDamagedAside(const std::string& path, std::string* error);

// Replaces the save file with `data` atomically. A good file that was there becomes the
// backup first (a backup that cannot be written is reported in `backupError` and does not
// stop the save); a damaged one is moved aside, and if it cannot be, nothing is written.
// On failure returns false with the reason and leaves the file as it was.
bool writeSaveFile(const std::string& path, const GameData& data, std::string* error,
                   std::string* backupError = nullptr);

}  // namespace fp
