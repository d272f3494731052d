#pragma once
// One typeface opened with FreeType: glyph coverage bitmaps and metrics at a pixel size.
// Not thread-safe: use one FontFace per thread, or guard it.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct GlyphBitmap {
    int width = 0, height = 0;  // pixels
    int left = 0;               // pen position to the bitmap's left edge, pixels
    int top = 0;                // baseline to the bitmap's top row, pixels, y up
    float advance = 0;          // pixels
    std::vector<uint8_t> coverage;  // width * height, first row at the top
};

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Opens the game's rounded Hangul typeface from the system's Nanum package; false, with
    // the reason and the package to install in `error`, when it is missing or unreadable.
    bool openGameFont(std::string& error);
    bool open(const std::string& file, std::string& error);
    bool isOpen() const { return m_face != nullptr; }
    std::string familyName() const;

    bool setPixelSize(int pixels);
    bool hasGlyph(uint32_t codepoint) const;
    // False when the face has no glyph for the code point or FreeType cannot draw it.
    bool render(uint32_t codepoint, GlyphBitmap& out);
    float kerning(uint32_t left, uint32_t right) const;  // pixels, usually 0 or negative

    // Line metrics at the current size, pixels.
    float ascender() const;
    float descender() const;  // negative: below the baseline
    float lineHeight() const;

private:
    void* m_library = nullptr;  // FT_Library
    void* m_face = nullptr;     // FT_Face
};

}  // namespace assetgen
