#pragma once
// A font: glyph metrics and the atlas texture they are cut from. Metrics are in em (multiples
// of the font size), so a text of size 40 draws a glyph of advance 0.5 forty times as wide:
// 20 units. Characters the font lacks (and every character while a text has no font) take
// built-in fallback metrics, so that layout works before any atlas exists: 0.55 em wide for
// Latin and other narrow characters, 1 em for Hangul and other wide ones.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace fp {

struct Texture;

struct Glyph {
    float advance = 0;      // pen movement to the next character
    Vec2 bearing{0, 0};     // top-left corner of the glyph's box from the pen on the baseline
    Vec2 size{0, 0};        // the box
    Vec4 uv{0, 0, 0, 0};    // u0, v0 (top), u1, v1 (bottom) in the atlas
};

struct Font {
    static constexpr float kNarrowAdvance = 0.55f;
    static constexpr float kWideAdvance = 1.0f;

    std::string name;
    float lineHeight = 1.2f;  // from one baseline to the next
    float ascent = 0.95f;     // from the top of a line to its baseline
    // The atlas is a distance field: `emSize` atlas pixels per em, edges at the middle value,
    // and `distanceRange` pixels from fully outside to fully inside.
    float emSize = 48.0f;
    float distanceRange = 8.0f;
    std::unordered_map<uint32_t, Glyph> glyphs;
    std::shared_ptr<Texture> atlas;

    const Glyph* find(uint32_t codepoint) const;
    // The advance of a character in em: its glyph's, else the fallback.
    float advance(uint32_t codepoint) const;
    static float fallbackAdvance(uint32_t codepoint);
    // Hangul, CJK, full-width forms and the like.
    static bool isWide(uint32_t codepoint);
    // A font with no glyphs: fallback metrics throughout.
    static const Font& fallback();
};

template <>
struct IsAsset<Font> : std::true_type {};

}  // namespace fp
