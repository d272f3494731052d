/*
 * Turns a UTF-8 string into distance-field shapes, one per visible letter. letters() renders each
 * glyph as a coverage bitmap, advances a pen in render pixels while measuring the ink, then places
 * the glyphs so that the ink's middle falls on the requested centre; text() joins the result into
 * one shape. The font face is shared state behind a mutex, and when it could not be opened the
 * results are empty.
 */
#include "art/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "font/DistanceField.h"
#include "font/FontFace.h"
#include "font/Utf8.h"

namespace assetgen {

using raster::Shape;
using raster::vec2;

namespace {

// The pen position is kept because the ink's middle, and so the final place, is known only after
// the last glyph.
struct PlacedGlyph {
    GlyphBitmap bitmap;
    float penX = 0;  // render pixels
};

// The glyph's coverage as a distance-field shape: `scale` design units per render pixel, the
// glyph's pen position on the baseline at `pen` (design units).
Shape glyphShape(const GlyphBitmap& g, vec2 pen, float scale, int margin) {
    // A glyph without pixels, such as a space, gives an empty shape, which letters() leaves out.
    if (g.width <= 0 || g.height <= 0) return {};
    // The margin leaves room around the ink where the field still holds distances, which outlines
    // and shadows outside the letter need.
    const int w = g.width + 2 * margin, h = g.height + 2 * margin;
    std::vector<uint8_t> padded(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < g.height; ++y)
        std::copy_n(&g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width)], g.width,
                    &padded[static_cast<size_t>(y + margin) * static_cast<size_t>(w) + static_cast<size_t>(margin)]);
    std::vector<float> field = signedDistance(padded, w, h);
    // Distances come in render pixels and must be in design units like the sample spacing.
    for (float& d : field) d *= scale;
    // The corner of the padded bitmap. `top` counts up from the baseline while design y runs down,
    // hence the minus: left 2, top 20, margin 5 and scale 0.5 put it at (-1.5, -12.5) from the
    // pen.
    vec2 origin = pen + vec2(static_cast<float>(g.left - margin), static_cast<float>(-g.top - margin)) * scale;
    return raster::sampledField(std::move(field), w, h, origin, scale);
}

}  // namespace

Lettering::Lettering() {
    std::string error;
    auto face = std::make_unique<FontFace>();
    if (face->openGameFont(error)) {
        // The face is kept only once the font has opened, so a null m_face means there is no
        // lettering.
        m_face = std::move(face);
        return;
    }
    std::fprintf(stderr, "assetgen: pictures are drawn without lettering: %s\n", error.c_str());
}

// Defined here because the header only declares FontFace, and the unique_ptr needs the full type
// to delete it.
Lettering::~Lettering() = default;

std::vector<Shape> Lettering::letters(const std::string& utf8, vec2 centre, float em, float spacing) {
    std::vector<Shape> out;
    if (!m_face || em <= 0) return out;
    // Held through the rendering loop: the pixel size is state of the face, so another thread's
    // setPixelSize() must not come between this one and the renders.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Rendered at a few hundred pixels per em at most: the distance field is smooth between samples.
    const int renderEm = std::clamp(static_cast<int>(std::lround(em * 2.0f)), 16, 320);
    // em 40 renders at 80 pixels with scale 0.5; em 400 is held at 320 with scale 1.25.
    const float scale = em / static_cast<float>(renderEm);
    if (!m_face->setPixelSize(renderEm)) return out;

    std::vector<PlacedGlyph> glyphs;
    float pen = 0;
    uint32_t previous = 0;
    float inkTop = -1e9f, inkBottom = 1e9f, inkLeft = 1e9f, inkRight = -1e9f;
    for (uint32_t cp : textCharacters(utf8)) {
        PlacedGlyph placed;
        // A character that cannot be rendered takes no space, and `previous` stays, so its
        // neighbours are kerned against each other.
        if (!m_face->render(cp, placed.bitmap)) continue;
        if (previous) pen += m_face->kerning(previous, cp);
        placed.penX = pen;
        const GlyphBitmap& b = placed.bitmap;
        if (b.width > 0) {
            inkTop = std::max(inkTop, static_cast<float>(b.top));
            inkBottom = std::min(inkBottom, static_cast<float>(b.top - b.height));
            inkLeft = std::min(inkLeft, pen + static_cast<float>(b.left));
            inkRight = std::max(inkRight, pen + static_cast<float>(b.left + b.width));
        }
        // `spacing` is in design units and the pen in render pixels: 3 units at scale 0.5 are 6
        // pixels.
        pen += b.advance + spacing / scale;
        previous = cp;
        glyphs.push_back(std::move(placed));
    }
    // The start values are still crossed over when no glyph had ink, as with an empty string or
    // only spaces.
    if (inkRight < inkLeft) return out;
    // Render pixels, y up from the baseline -> design units, y down, ink centred on `centre`.
    vec2 inkMiddle((inkLeft + inkRight) * 0.5f, (inkTop + inkBottom) * 0.5f);
    const int margin = std::max(4, renderEm / 3);
    for (const PlacedGlyph& g : glyphs) {
        // inkMiddle.y lies above the baseline, so the baseline goes that far below `centre`, which
        // is +y here.
        vec2 penDesign = centre + vec2(g.penX - inkMiddle.x, inkMiddle.y) * scale;
        Shape s = glyphShape(g.bitmap, penDesign, scale, margin);
        if (!s.empty()) out.push_back(s);
    }
    return out;
}

Shape Lettering::text(const std::string& utf8, vec2 centre, float em, float spacing) {
    return raster::unite(letters(utf8, centre, em, spacing));
}

}  // namespace assetgen
