/*
 * Wraps a FreeType library and one face, and turns code points into tightly packed coverage
 * bitmaps with metrics in pixels. The constructor starts the library, open installs a face, and
 * setPixelSize must follow before rendering or reading metrics, since those depend on the face's
 * current size. Without a face, the queries return false, zero or an empty string.
 */
#include "font/FontFace.h"

#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace assetgen {

namespace {

FT_Face face(void* p) { return static_cast<FT_Face>(p); }

}  // namespace

FontFace::FontFace() {
    FT_Library library = nullptr;
    // A failed start leaves m_library null, which open later reports, as a constructor has no
    // result to return.
    if (FT_Init_FreeType(&library) == 0) m_library = library;
}

FontFace::~FontFace() {
    // The face goes first: FT_Done_FreeType also destroys the library's remaining faces, so the
    // reverse order would release it twice.
    if (m_face) FT_Done_Face(face(m_face));
    if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

bool FontFace::openGameFont(std::string& error) {
    const char* candidates[] = {"/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf",
                                "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf"};
    for (const char* file : candidates) {
        std::error_code ec;
        // The first file that exists decides the result; if it cannot be opened, the next
        // candidate is not tried.
        if (std::filesystem::is_regular_file(file, ec)) return open(file, error);
    }
    error = "no Nanum font under /usr/share/fonts/truetype/nanum (install the package fonts-nanum)";
    return false;
}

bool FontFace::open(const std::string& file, std::string& error) {
    if (!m_library) {
        error = "FreeType could not start";
        return false;
    }
    FT_Face f = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(m_library), file.c_str(), 0, &f) != 0 || !f) {
        error = "FreeType cannot read the font " + file;
        return false;
    }
    if (!FT_IS_SCALABLE(f)) {
        FT_Done_Face(f);
        error = file + " is not a scalable font";
        return false;
    }
    // The old face is released only once the new one has passed the checks, so a failed open
    // leaves the previous font usable.
    if (m_face) FT_Done_Face(face(m_face));
    m_face = f;
    FT_Select_Charmap(f, FT_ENCODING_UNICODE);
    return true;
}

std::string FontFace::familyName() const {
    if (!m_face || !face(m_face)->family_name) return "";
    std::string name = face(m_face)->family_name;
    if (face(m_face)->style_name) name += std::string(" ") + face(m_face)->style_name;
    return name;
}

bool FontFace::setPixelSize(int pixels) {
    // A width of 0 tells FreeType to use the same value as the height.
    return m_face && pixels > 0 && FT_Set_Pixel_Sizes(face(m_face), 0, static_cast<FT_UInt>(pixels)) == 0;
}

bool FontFace::hasGlyph(uint32_t codepoint) const {
    return m_face && FT_Get_Char_Index(face(m_face), codepoint) != 0;
}

bool FontFace::render(uint32_t codepoint, GlyphBitmap& out) {
    out = GlyphBitmap{};
    if (!m_face) return false;
    FT_Face f = face(m_face);
    FT_UInt index = FT_Get_Char_Index(f, codepoint);
    // Index 0 is the font's missing-glyph slot. The space is let through regardless, so that it
    // can still supply an advance.
    if (index == 0 && codepoint != ' ') return false;
    if (FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING) != 0) return false;
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = f->glyph->bitmap;
    // FreeType counts in 64ths of a pixel here: 672 becomes 10.5.
    out.advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
    out.left = f->glyph->bitmap_left;
    out.top = f->glyph->bitmap_top;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    if (out.width == 0 || out.height == 0) {
        out.width = out.height = 0;
        return true;  // a blank glyph such as the space
    }
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.pitch < out.width || !bm.buffer) return false;
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Rows are pitch bytes apart, which may include padding. A bitmap 5 wide with a pitch of 8
        // is read at offsets 0, 8, 16 but stored at 0, 5, 10.
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < out.width; ++x) out.coverage[static_cast<size_t>(y * out.width + x)] = row[x];
    }
    return true;
}

float FontFace::kerning(uint32_t left, uint32_t right) const {
    if (!m_face || !FT_HAS_KERNING(face(m_face))) return 0;
    FT_Vector delta{0, 0};
    FT_Face f = face(m_face);
    // Unfitted kerning is scaled to the current size but not rounded to whole pixels, so -32 comes
    // out as -0.5.
    if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_UNFITTED, &delta) != 0)
        return 0;
    return static_cast<float>(delta.x) / 64.0f;
}

float FontFace::ascender() const {
    // Taken from the scaled size metrics rather than the face's design units, so the value changes
    // with setPixelSize.
    return m_face ? static_cast<float>(face(m_face)->size->metrics.ascender) / 64.0f : 0;
}
float FontFace::descender() const {
    return m_face ? static_cast<float>(face(m_face)->size->metrics.descender) / 64.0f : 0;
}
float FontFace::lineHeight() const {
    return m_face ? static_cast<float>(face(m_face)->size->metrics.height) / 64.0f : 0;
}

}  // namespace assetgen
