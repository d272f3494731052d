#include "data/SaveFile.h"

#include "data/GameDataCodec.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {
// Far more than a player's folder will ever collect; past it the file stays where it is.
constexpr int kMaxDamagedCopies = 1000;

void setError(std::string* error, const std::string& why) {
    if (error) *error = why;
}

std::string freeDamagedName(const std::string& path) {
    std::string base = path + ".damaged";
    if (!fileExists(base)) return base;
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::string candidate = base + "." + std::to_string(n);
        if (!fileExists(candidate)) return candidate;
    }
    return {};
}
}  // namespace

std::string saveFilePath(const std::string& dataDir) { return dataDir + "/savedGame.gd"; }

std::string backupPath(const std::string& savePath) { return savePath + ".bak"; }

SaveFileRead readSaveFile(const std::string& path) {
    SaveFileRead result;
    if (!fileExists(path)) return result;
    result.status = SaveFileRead::Status::Damaged;
    std::string error;
    auto bytes = readFile(path, kMaxSaveFileBytes, &error);
    if (!bytes) {
        result.error = error;
        return result;
    }
    auto decoded = decodeGameData(*bytes);
    if (!decoded.data) {
        result.error = decoded.error;
        return result;
    }
    result.status = SaveFileRead::Status::Good;
    result.data = *decoded.data;
    result.bytes = std::move(*bytes);
    return result;
}

std::string moveDamagedAside(const std::string& path, std::string* error) {
    std::string target = freeDamagedName(path);
    if (target.empty()) {
        setError(error, "no free name for another damaged copy beside " + path);
        return {};
    }
    if (!renameFile(path, target, error)) return {};
    return target;
}

bool writeSaveFile(const std::string& path, const GameData& data, std::string* error, std::string* backupError) {
    SaveFileRead previous = readSaveFile(path);
    if (previous.status == SaveFileRead::Status::Good) {
        // A backup that fails does not stop the save: lost progress would be worse.
        writeFileAtomic(backupPath(path), previous.bytes, backupError);
    } else if (previous.status == SaveFileRead::Status::Damaged) {
        std::string why;
        if (moveDamagedAside(path, &why).empty()) {
            setError(error, path + " does not decode and cannot be moved aside (" + why + ")");
            return false;
        }
    }
    return writeFileAtomic(path, encodeGameData(data), error);
}

}  // namespace fp
