#pragma once
// UTF-8 decoding for the texts the font must hold. Damaged sequences are skipped, never trusted.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// The code points of `text`; malformed, overlong or surrogate sequences are left out.
std::vector<uint32_t> decodeUtf8(std::string_view text);
std::string encodeUtf8(uint32_t codepoint);

inline bool isHangulSyllable(uint32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

}  // namespace assetgen
