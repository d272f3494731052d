#include "platform/ui/Font.h"

namespace fp {

const Glyph* Font::find(uint32_t codepoint) const {
    auto it = glyphs.find(codepoint);
    return it == glyphs.end() ? nullptr : &it->second;
}

float Font::advance(uint32_t codepoint) const {
    const Glyph* g = find(codepoint);
    return g ? g->advance : fallbackAdvance(codepoint);
}

bool Font::isWide(uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) ||   // Hangul leading jamo
           (c >= 0x2E80 && c <= 0x303E) ||   // CJK radicals, punctuation
           (c >= 0x3041 && c <= 0x33FF) ||   // kana, Hangul compatibility jamo, CJK symbols
           (c >= 0x3400 && c <= 0x4DBF) ||   // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||   // CJK ideographs
           (c >= 0xA960 && c <= 0xA97F) ||   // Hangul jamo extended A
           (c >= 0xAC00 && c <= 0xD7A3) ||   // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||   // CJK compatibility ideographs
           (c >= 0xFF01 && c <= 0xFF60) ||   // full-width forms
           (c >= 0xFFE0 && c <= 0xFFE6);
}

float Font::fallbackAdvance(uint32_t codepoint) { return isWide(codepoint) ? kWideAdvance : kNarrowAdvance; }

const Font& Font::fallback() {
    static const Font font = [] {
        Font f;
        f.name = "fallback";
        return f;
    }();
    return font;
}

}  // namespace fp
