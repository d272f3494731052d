#pragma once
// The characters of the texts the font must hold, decoded as the game decodes them
// (platform/core/Utf8.h). Where the game shows U+FFFD for damaged bytes, the font takes
// nothing: damage is no text of the game.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Utf8.h"

namespace assetgen {

inline std::vector<uint32_t> textCharacters(std::string_view text) {
    std::vector<uint32_t> characters = fp::decodeUtf8(text);
    characters.erase(std::remove(characters.begin(), characters.end(), fp::kReplacementCharacter), characters.end());
    return characters;
}

inline std::string encodeUtf8(uint32_t codepoint) {
    std::string text;
    fp::appendUtf8(text, codepoint);
    return text;
}

inline bool isHangulSyllable(uint32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

}  // namespace assetgen
