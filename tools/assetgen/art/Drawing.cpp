/*
 * Paints candy bodies and symbols as fills laid from back to front: shadow, outline, body, and for
 * a candy the lip and gloss on top. Later fills cover parts of earlier ones, so the order of the
 * calls decides what is seen.
 */
#include "art/Drawing.h"

#include <algorithm>

namespace assetgen {

using namespace raster;

namespace {
constexpr float kFarAway = 1e5f;
}

// A rectangle reaching kFarAway stands in for a half plane, so it cuts only what lies within
// 100000 units.
Shape above(float y) { return roundedRect({-kFarAway, -kFarAway}, {kFarAway, y}, 0); }
Shape below(float y) { return roundedRect({-kFarAway, y}, {kFarAway, kFarAway}, 0); }

void drawCandy(Canvas& canvas, const Shape& body, Rgba base, const Palette& palette, const CandyStyle& style) {
    if (body.empty()) return;
    const Box box = body.box();
    const float top = box.lo.y, bottom = box.hi.y, height = bottom - top;
    Shape outlined = grow(body, style.outline);
    if (style.shadow)
        canvas.fill(moved(outlined, {0, style.shadowDrop}), hex(0x2A1408), style.shadowOpacity, style.shadowSoftness);
    canvas.fill(outlined, palette.outline);
    canvas.fill(body, linear({0, top}, lighter(base, 0.28f), {0, bottom}, darker(base, 0.08f)));
    if (style.lip > 0) {
        // The body less a copy of itself raised by the lip leaves a band that follows the lower
        // contour.
        Shape lip = subtract(body, moved(body, {0, -style.lip}));
        canvas.fill(lip, darker(base, 0.22f), 0.9f);
    }
    if (style.gloss > 0) {
        float inset = std::max(2.0f, style.outline * 0.6f);
        // The cut and the end of the gradient below share the factor 0.42 and must change
        // together.
        Shape shine = intersect(grow(body, -inset), above(top + height * 0.42f));
        // Fades out completely, so no edge is left where a sliced picture stretches.
        canvas.fill(shine, linear({0, top}, {1, 1, 1, style.gloss}, {0, top + height * 0.42f}, {1, 1, 1, 0}));
    }
}

void drawSymbol(Canvas& canvas, const Shape& symbol, const Palette& palette, float outline, Rgba fill) {
    if (symbol.empty()) return;
    // Painted whole beneath the symbol, so only a rim of the outline's width shows.
    Shape outlined = grow(symbol, outline);
    canvas.fill(moved(outlined, {0, 4}), hex(0x2A1408), 0.3f, 4);
    canvas.fill(outlined, palette.outline);
    const Box box = symbol.box();
    canvas.fill(symbol, linear({0, box.lo.y}, fill, {0, box.hi.y}, darker(fill, 0.1f)));
}

}  // namespace assetgen
