#include "data/SaveFile.h"

#include <algorithm>
#include <memory>

#include "data/GameDataCodec.h"
#include "platform/storage/Files.h"
#include "platform/storage/StorageFlush.h"

namespace fp {

namespace {

using Status = SaveFileRead::Status;

void setError(std::string* error, const std::string& why) {
    if (error) *error = why;
}

Status statusOf(const FileRead& read) {
    switch (read.status) {
        case FileRead::Status::Missing: return Status::Missing;
        case FileRead::Status::NotRegularFile: return Status::NotAFile;
        case FileRead::Status::CannotRead: return Status::Unreadable;
        case FileRead::Status::Ok:
        case FileRead::Status::TooLarge: break;
    }
    return Status::Damaged;
}

bool movesAside(Status status) { return status == Status::Damaged || status == Status::NotAFile; }

// The game never lowers a count, and a count below zero means no completion: reading it as it is
// would leave the stage unmarked after the child completes it.
void dropNegativeCounts(GameData& data) {
    for (auto& count : data.Completed) count = std::max(count, int32_t{0});
}

// Progress only grows: a flag set in either record is set, each stage has the higher count.
GameData joined(const GameData& a, const GameData& b) {
    GameData out = a;
    for (size_t i = 0; i < out.isPlayable.size(); ++i) out.isPlayable[i] = a.isPlayable[i] || b.isPlayable[i];
    for (size_t i = 0; i < out.Completed.size(); ++i) out.Completed[i] = std::max(a.Completed[i], b.Completed[i]);
    for (size_t i = 0; i < out.isDinosaur.size(); ++i) out.isDinosaur[i] = a.isDinosaur[i] || b.isDinosaur[i];
    return out;
}

GameData firstRunRecord() {
    GameData data;
    data.isPlayable[0] = true;  // only Triceratops Easy is open
    return data;
}

// The file that a save is about to replace becomes the last good copy, unless what stands at
// the copy's place cannot be read: then it might be the only copy of some progress.
void keepAsBackup(const std::string& path, const std::string& bytes, std::string* backupError) {
    const std::string backup = backupPath(path);
    SaveFileRead old = readSaveFile(backup);
    if (old.status == Status::Unreadable) {
        setError(backupError, backup + " cannot be read (" + old.error + "), so it is left as it is");
        return;
    }
    if (movesAside(old.status)) {
        std::string why;
        if (moveDamagedAside(backup, &why).empty()) {
            setError(backupError, backup + " does not decode and cannot be moved aside (" + why + ")");
            return;
        }
    }
    writeFileAtomic(backup, bytes, backupError);
}

// What became of a file that cannot be used (moving it aside if it does not decode), for the
// one log line of a load.
std::string settleUnusable(const std::string& path, const SaveFileRead& file) {
    switch (file.status) {
        case Status::Missing: return path + " is missing";
        case Status::Unreadable: return path + " cannot be read (" + file.error + "); it is left as it is";
        case Status::Good: return path + " is good";
        case Status::Damaged:
        case Status::NotAFile: break;
    }
    std::string why;
    std::string movedTo = moveDamagedAside(path, &why);
    const char* problem = file.status == Status::NotAFile ? " is no save file (" : " does not decode (";
    return path + problem + file.error + "); " +
           (movedTo.empty() ? "it could not be moved aside (" + why + ")" : "moved it to " + movedTo);
}

// Where storage needs a flush, the save is done only once the flush has stored it. A flush that
// answers at once and fails fails the save; one that answers later tells `whenStored`.
bool flushWritten(std::string* error, const FlushDone& whenStored) {
    StorageFlush* flush = storageFlush();
    if (!flush) {
        if (whenStored) whenStored(true, {});
        return true;
    }
    struct Answer {
        bool given = false;
        bool stored = false;
        std::string why;
    };
    auto answer = std::make_shared<Answer>();  // outlives this call when the answer comes later
    flush->flush([answer, whenStored](bool ok, const std::string& reason) {
        *answer = {true, ok, reason};
        if (whenStored) whenStored(ok, reason);
    });
    if (answer->given && !answer->stored) setError(error, "the save was written but not stored: " + answer->why);
    return !answer->given || answer->stored;
}

}  // namespace

std::string saveFilePath(const std::string& dataDir) { return dataDir + "/savedGame.gd"; }

std::string backupPath(const std::string& savePath) { return savePath + ".bak"; }

SaveFileRead readSaveFile(const std::string& path) {
    SaveFileRead result;
    FileRead read = readRegularFile(path, kMaxSaveFileBytes);
    result.status = statusOf(read);
    if (result.status != Status::Damaged) {
        result.error = read.error;
        return result;
    }
    if (!read.ok()) {
        result.error = read.error;
        return result;
    }
    auto decoded = decodeGameData(read.bytes);
    if (!decoded.data) {
        result.error = decoded.error;
        return result;
    }
    result.status = Status::Good;
    result.data = *decoded.data;
    dropNegativeCounts(result.data);
    result.bytes = std::move(read.bytes);
    return result;
}

std::string moveDamagedAside(const std::string& path, std::string* error) {
    return renameToFreeName(path, path + ".damaged", error);
}

bool writeSaveFile(const std::string& path, const GameData& data, std::string* error, std::string* backupError,
                   const FlushDone& whenStored) {
    SaveFileRead previous = readSaveFile(path);
    GameData record = data;
    if (previous.status == Status::Unreadable) {
        setError(error, path + " cannot be read (" + previous.error + "), so it is left as it is");
        return false;
    }
    if (previous.status == Status::Good) {
        record = joined(data, previous.data);
        // A backup that fails does not stop the save: lost progress would be worse.
        keepAsBackup(path, previous.bytes, backupError);
    } else if (movesAside(previous.status)) {
        std::string why;
        if (moveDamagedAside(path, &why).empty()) {
            setError(error, path + " does not decode and cannot be moved aside (" + why + ")");
            return false;
        }
    }
    if (!writeFileAtomic(path, encodeGameData(record), error)) return false;
    return flushWritten(error, whenStored);
}

ProgressLoad loadProgress(const std::string& path) {
    ProgressLoad load;
    SaveFileRead file = readSaveFile(path);
    if (file.status == Status::Good) {
        load.data = file.data;
        load.data.isPlayable[0] = true;
        return load;
    }
    const bool saveLeftAlone = file.status == Status::Unreadable;
    std::string line = "save file " + settleUnusable(path, file);
    if (saveLeftAlone) line += ", and progress is not saved until it can be read";

    const std::string backup = backupPath(path);
    SaveFileRead copy = readSaveFile(backup);
    if (copy.status == Status::Good) {
        load.data = copy.data;
        load.data.isPlayable[0] = true;
        load.saveNow = !saveLeftAlone;
        load.logLine = line + "; continuing from the last good copy " + backup;
        return load;
    }
    if (copy.status != Status::Missing) line += "; its last good copy " + settleUnusable(backup, copy);
    load.data = firstRunRecord();
    if (saveLeftAlone) {
        load.logLine = line + "; play starts from a first-run record kept in memory";
        return load;
    }
    load.firstRun = true;
    load.saveNow = true;
    if (file.status != Status::Missing || copy.status != Status::Missing)
        load.logLine = line + "; no good copy is left, so play starts as on a first run";
    return load;
}

}  // namespace fp
