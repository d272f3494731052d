#pragma once
// Lines and glyph boxes of a text inside a rectangle: what the renderer draws and tests read.
// "\n" breaks a line; with wrapping, lines also break at spaces so that they fit the width, and
// a word longer than the width breaks between characters.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Utf8.h"
#include "platform/ui/Rect.h"

namespace fp {

struct Font;

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

struct TextSettings {
    float fontSize = 14;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;       // break lines to fit the width
    bool truncate = false;  // leave out lines below the rectangle
    float lineSpacing = 1;  // multiple of the font's line height
};

struct TextGlyph {
    uint32_t codepoint = 0;
    Rect box;                    // in the text node's space
    Vec4 uv{0, 0, 0, 0};
    bool fromAtlas = false;      // false: fallback metrics, nothing in the atlas to draw
};

struct TextLine {
    std::string text;            // UTF-8, without the break
    float width = 0;             // trailing spaces left out
    float x = 0;                 // left end, after alignment
    float baseline = 0;
    size_t firstGlyph = 0;       // into TextLayout::glyphs
    size_t glyphCount = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    std::vector<TextGlyph> glyphs;  // visible characters only (no spaces)
    float lineHeight = 0;           // baseline to baseline
    float preferredWidth = 0;       // widest line without wrapping
    float preferredHeight = 0;      // all lines, wrapped to the rectangle's width
    bool truncated = false;         // lines were left out
};

TextLayout layoutText(const std::string& text, const Font& font, const TextSettings& settings, const Rect& rect);

}  // namespace fp
