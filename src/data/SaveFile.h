#pragma once
// The save file on disk: reading it, keeping a last good copy beside it and moving a file
// that does not decode out of the way instead of overwriting it.
//
// What may stand at the save's path, and what the game does with it:
// - a file that decodes: the progress;
// - a file that was read and does not decode, or something that is not a regular file (a FIFO,
//   a folder, a device): it holds no progress the game can use, so it is moved aside to a free
//   ".damaged" name and the last good copy (".bak") takes its place;
// - a regular file that cannot be read (permission, I/O error): it may hold progress, so it is
//   never moved and never written over; play goes on from the last good copy or from a first-run
//   record kept in memory, and saves wait until the file can be read again.
#include <string>

#include "data/GameData.h"
#include "platform/storage/StorageFlush.h"

namespace fp {

// The data folder as the platform gives it, with "/savedGame.gd" appended.
std::string saveFilePath(const std::string& dataDir);
// The last good copy: the save file before the latest save replaced it.
std::string backupPath(const std::string& savePath);

struct SaveFileRead {
    enum class Status {
        Missing,
        Good,
        Damaged,     // read, and does not decode (or is far larger than a save)
        NotAFile,    // a FIFO, folder, device or socket: never opened for reading
        Unreadable,  // a regular file that cannot be read: left alone
    };
    Status status = Status::Missing;
    GameData data;      // when Good; a completion count below zero reads as 0
    std::string bytes;  // when Good: the file as it was read
    std::string error;  // otherwise: why it cannot be used
};

SaveFileRead readSaveFile(const std::string& path);

// Moves a damaged file (or whatever is not a file) to path + ".damaged", or the first free name
// after it, so that earlier ones are kept. Returns the new path, or "" with the reason.
std::string moveDamagedAside(const std::string& path, std::string* error);

// Replaces the save file with `data` atomically, and never with less progress than the good file
// it replaces held: what is written is `data` joined with that file (a flag set in either is set,
// the higher count of each stage). That file becomes the backup first (a backup that cannot be
// written is reported in `backupError` and does not stop the save); a damaged one is moved
// aside, and if it cannot be, nothing is written; one that cannot be read is left as it is and
// nothing is written. On failure returns false with the reason and leaves the file as it was.
// Where the storage needs a flush (storageFlush()), the written files are flushed last: a flush
// that fails at once fails the save; one that answers later tells `whenStored`.
bool writeSaveFile(const std::string& path, const GameData& data, std::string* error,
                   std::string* backupError = nullptr, const FlushDone& whenStored = {});

// What the puzzle scene starts from, decided from the save file and its last good copy.
struct ProgressLoad {
    GameData data;
    bool firstRun = false;  // nothing usable was found: the first-run settings apply
    bool saveNow = false;   // write `data` at once (a first run, or the copy taking the save's place)
    std::string logLine;    // what happened when it was not a plain good read; else empty
};

// Reads the save file at `path` and, when it cannot be used, the last good copy; moves what
// does not decode aside (a damaged copy too, before a later backup could replace it).
ProgressLoad loadProgress(const std::string& path);

}  // namespace fp
