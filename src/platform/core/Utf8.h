#pragma once
// UTF-8 decoding and encoding shared by the game and the asset tool, so that both read a text
// the same way. Damaged input never stops decoding: each broken sequence (a stray or missing
// continuation byte, an overlong form, a surrogate, anything past U+10FFFF) becomes one
// U+FFFD and decoding goes on after it. Header-only, standard library only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

namespace utf8_detail {

// The length of the sequence a lead byte starts, or 0 for a byte that cannot start one.
constexpr size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

constexpr uint32_t smallestOfLength(size_t length) { return length == 4 ? 0x10000 : length == 3 ? 0x800 : 0x80; }

constexpr bool isScalarValue(uint32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

}  // namespace utf8_detail

inline std::vector<uint32_t> decodeUtf8(std::string_view text) {
    using namespace utf8_detail;
    std::vector<uint32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = sequenceLength(lead);
        if (length == 1) {
            out.push_back(lead);
            ++i;
            continue;
        }
        uint32_t cp = length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
        size_t used = 1;  // a byte that breaks the sequence is left to be read again
        while (used < length && i + used < text.size() && (static_cast<unsigned char>(text[i + used]) & 0xC0) == 0x80) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + used]) & 0x3Fu);
            ++used;
        }
        const bool ok = length != 0 && used == length && cp >= smallestOfLength(length) && isScalarValue(cp);
        out.push_back(ok ? cp : kReplacementCharacter);
        i += used;
    }
    return out;
}

// Appends the UTF-8 form of a code point; one that is no character is written as U+FFFD.
inline void appendUtf8(std::string& out, uint32_t cp) {
    if (!utf8_detail::isScalarValue(cp)) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace fp
