// PuzzleManager: the saved progress, loaded when the puzzle scene starts and written after
// every completed stage (on the engine's disk writer).
//
// The save file is outside input and the disk can fail, so beyond the plain load and save:
// a file that does not decode is moved aside (never overwritten) and play goes on from the
// last good copy, or as on a first run; a file that cannot be read is left alone and saves wait
// for it; every save keeps the file it replaces as that copy; a save that cannot be written
// keeps the progress in memory and is tried again next time.
#include "data/SaveFile.h"
#include "data/StoredSettings.h"
#include "platform/core/Engine.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {
std::string notSaved(const std::string& why) {
    return "progress not saved: " + why + "; it is kept for this session and saved again after the next completed stage";
}
}  // namespace

void PuzzleManager::LoadGame() {
    s_isSavedGameLoaded = true;
    engine().diskWriter().finish();  // a save of the scene before may still be on its way
    ProgressLoad load = loadProgress(saveFilePath(engine().paths().dataDir));
    savedGame = load.data;
    if (!load.logLine.empty()) engine().log().write(load.logLine);
    if (load.saveNow) SaveGame();
    // The first run: no park dinosaur is waiting.
    if (load.firstRun) engine().settings().setInt(isNewDino, kNoNewDino);
}

// Written off the frame: a save waits for the disk, which would hold up the frame that
// completes a stage by up to a few dozen milliseconds.
void PuzzleManager::SaveGame() {
    Log* log = &engine().log();
    const std::string& dataDir = engine().paths().dataDir;
    if (dataDir.empty()) {
        log->write(notSaved("the game has no data folder"));
        return;
    }
    engine().diskWriter().post([log, path = saveFilePath(dataDir), record = savedGame]() -> DiskWriter::Reply {
        std::string error;
        std::string backupError;
        if (!writeSaveFile(path, record, &error, &backupError))
            return [log, error] { log->write(notSaved(error)); };
        if (!backupError.empty())
            return [log, backupError] { log->write("progress saved, but its backup copy was not: " + backupError); };
        return {};
    });
}

}  // namespace fp
