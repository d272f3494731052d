// PuzzleManager: the saved progress, loaded when the puzzle scene starts and written after
// every completed stage.
//
// The save file is outside input and the disk can fail, so beyond the plain load and save:
// a file that does not decode is moved aside (never overwritten) and play goes on from the
// last good copy, or as on a first run; every save keeps the file it replaces as that copy;
// a save that cannot be written keeps the progress in memory and is tried again next time.
#include "data/SaveFile.h"
#include "data/StoredSettings.h"
#include "platform/core/Engine.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {

// Every record the game uses has its first stage open, whatever the file said.
void openFirstStage(PuzzleManager::GameData& data) { data.isPlayable[0] = true; }

std::string describeDamage(const std::string& path, const SaveFileRead& file, const std::string& movedTo,
                           const std::string& moveError) {
    std::string line = "save file " + path + " does not decode (" + file.error + "); ";
    line += movedTo.empty() ? "it could not be moved aside (" + moveError + ")" : "moved it to " + movedTo;
    return line;
}

}  // namespace

void PuzzleManager::LoadGame() {
    savedGame = GameData{};
    s_isSavedGameLoaded = true;
    Log& log = engine().log();
    const std::string path = saveFilePath(engine().paths().dataDir);
    SaveFileRead file = readSaveFile(path);

    if (file.status == SaveFileRead::Status::Good) {
        savedGame = file.data;
        openFirstStage(savedGame);
        return;
    }

    std::string damageLine;
    if (file.status == SaveFileRead::Status::Damaged) {
        std::string moveError;
        std::string movedTo = moveDamagedAside(path, &moveError);
        damageLine = describeDamage(path, file, movedTo, moveError);
    }

    SaveFileRead backup = readSaveFile(backupPath(path));
    if (backup.status == SaveFileRead::Status::Good) {
        log.write((damageLine.empty() ? "save file " + path + " is missing" : damageLine) +
                  "; continuing from the last good copy " + backupPath(path));
        savedGame = backup.data;
        openFirstStage(savedGame);
        SaveGame();
        return;
    }
    if (!damageLine.empty()) log.write(damageLine + "; no good copy is left, so play starts as on a first run");

    // The first run: only Triceratops Easy is open and no park dinosaur is waiting.
    openFirstStage(savedGame);
    SaveGame();
    engine().settings().setInt(isNewDino, kNoNewDino);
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
