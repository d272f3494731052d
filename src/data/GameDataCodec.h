#pragma once
// The save file's bytes: one GameData record in the standard .NET binary serialization
// stream [MS-NRBF], the way a .NET BinaryFormatter writes the class PuzzleManager+GameData.
//
// The reader takes what any writer of that format produces for this class (other object and
// library ids, another library name, arrays in another order or inline, members by name) and
// nothing else. Outside bytes are never trusted: every length is checked against the bytes
// that remain before it is used, ids and references are checked, and the reader walks the
// records in one loop, without recursion.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "data/GameData.h"

namespace fp {

inline constexpr std::string_view kGameDataClassName = "PuzzleManager+GameData";
// The script module that holds the class; a .NET reader binds the type through this name.
inline constexpr std::string_view kGameDataLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// A good record is a few hundred bytes; anything much larger is not one.
inline constexpr size_t kMaxSaveFileBytes = 64 * 1024;

std::string encodeGameData(const GameData& data);

struct GameDataDecoded {
    std::optional<GameData> data;
    std::string error;  // why the bytes do not decode; empty when `data` is set
};

GameDataDecoded decodeGameData(std::string_view bytes);

}  // namespace fp
