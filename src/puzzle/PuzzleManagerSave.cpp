// PuzzleManager: the saved progress, loaded when the puzzle scene starts and written after
// every completed stage.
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

void PuzzleManager::LoadGame() {
    s_isSavedGameLoaded = true;
    ProgressLoad load = loadProgress(saveFilePath(engine().paths().dataDir));
    savedGame = load.data;
    if (!load.logLine.empty()) engine().log().write(load.logLine);
    if (load.saveNow) SaveGame();
    // The first run: no park dinosaur is waiting.
    if (load.firstRun) engine().settings().setInt(isNewDino, kNoNewDino);
}

void PuzzleManager::SaveGame() {
    const std::string& dataDir = engine().paths().dataDir;
    std::string error = dataDir.empty() ? "the game has no data folder" : "";
    std::string backupError;
    bool saved = !dataDir.empty() && writeSaveFile(saveFilePath(dataDir), savedGame, &error, &backupError);
    if (!saved)
        engine().log().write("progress not saved: " + error +
                             "; it is kept for this session and saved again after the next completed stage");
    else if (!backupError.empty())
        engine().log().write("progress saved, but its backup copy was not: " + backupError);
}

}  // namespace fp
