/*
 * Reads a save file, decodes it and prints the record as JSON, without changing the file. It calls
 * decodeGameData directly and not readSaveFile, so negative counts show as they are stored.
 */
#include "data/PrintSave.h"

#include <type_traits>

#include "data/GameDataCodec.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {
template <class Array>
std::string jsonArray(const Array& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        // Boolean elements need their own branch, because std::to_string would print them as 1 and
        // 0. An array without elements gives [].
        if constexpr (std::is_same_v<typename Array::value_type, bool>)
            out += values[i] ? "true" : "false";
        else
            out += std::to_string(values[i]);
    }
    return out + "]";
}
}  // namespace

std::string gameDataJson(const GameData& data) {
    return "{\"isPlayable\":" + jsonArray(data.isPlayable) + ",\"Completed\":" + jsonArray(data.Completed) +
           ",\"isDinosaur\":" + jsonArray(data.isDinosaur) + "}";
}

int printSave(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string error;
    // The size limit applies before decoding, so an oversized file ends here with code 2.
    auto bytes = readFile(path, kMaxSaveFileBytes, &error);
    if (!bytes) {
        err << "cannot print the save file: " << error << '\n';
        return 2;
    }
    auto decoded = decodeGameData(*bytes);
    if (!decoded.data) {
        err << path << " does not decode as a save file: " << decoded.error << '\n';
        return 2;
    }
    out << gameDataJson(*decoded.data) << '\n';
    return 0;
}

}  // namespace fp
