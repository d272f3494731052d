#pragma once
// The house style of the game's pictures: chunky "candy" shapes with a warm dark outline, a
// soft shadow, a top-lit gradient, a darker lip at the bottom and a glossy highlight.
#include "art/Palette.h"
#include "art/Raster.h"

namespace assetgen {

struct CandyStyle {
    float outline = 6;        // outline width, design units
    float shadowDrop = 5;     // how far the shadow falls below
    float shadowSoftness = 6; // pixels
    float shadowOpacity = 0.3f;
    float lip = 8;            // height of the darker band along the bottom edge
    float gloss = 0.55f;      // opacity of the highlight at its top
    bool shadow = true;
};

void drawCandy(raster::Canvas& canvas, const raster::Shape& body, raster::Rgba base, const Palette& palette,
               const CandyStyle& style = {});

// A white symbol with an outline and a soft shadow, to sit on a button.
void drawSymbol(raster::Canvas& canvas, const raster::Shape& symbol, const Palette& palette, float outline = 6,
                raster::Rgba fill = {1, 1, 1, 1});

// The part of the plane above (y less than) `y`, for cutting shapes.
raster::Shape above(float y);
raster::Shape below(float y);

}  // namespace assetgen
