#pragma once
// The colours of the game's pictures and props (content/assets/art/palette.json). Every colour
// has a default here, so a missing or damaged recipe still gives a complete set.
#include <string>

#include "art/Raster.h"

namespace assetgen {

struct Palette {
    raster::Rgba outline = raster::hex(0x4A2C1D);    // warm dark brown edges
    raster::Rgba cream = raster::hex(0xFFF3D6);      // panels
    raster::Rgba panelEdge = raster::hex(0xE59A3C);  // panel borders
    raster::Rgba sand = raster::hex(0xF2D49B);
    raster::Rgba bone = {0.8f, 0.6f, 0.5f, 1};
    raster::Rgba green = raster::hex(0x6CC84A);
    raster::Rgba yellow = raster::hex(0xFFC93C);
    raster::Rgba orange = raster::hex(0xFF9838);
    raster::Rgba red = raster::hex(0xFF6A5C);
    raster::Rgba blue = raster::hex(0x4DAAF2);
    raster::Rgba purple = raster::hex(0xA47CF0);
    raster::Rgba pink = raster::hex(0xFF9FB2);
    raster::Rgba dinoSkin = raster::hex(0x7CCB4E);
    raster::Rgba dinoBelly = raster::hex(0xE6F08E);
    raster::Rgba dinoSpots = raster::hex(0x5AA63A);
    raster::Rgba dinoCrest = raster::hex(0xFF9F43);
    raster::Rgba grass = raster::hex(0x7DC24B);
    raster::Rgba grassDark = raster::hex(0x5EA33C);
    raster::Rgba beach = raster::hex(0xF3DDA0);
    raster::Rgba sea = raster::hex(0x3FA7D6);
    raster::Rgba seaDeep = raster::hex(0x2B7FB8);
    raster::Rgba rock = raster::hex(0x9C9189);
    raster::Rgba bark = raster::hex(0x8B5A34);
    raster::Rgba leaves = raster::hex(0x4FAE45);
    raster::Rgba fern = raster::hex(0x3F9A3F);
    raster::Rgba digSand = raster::hex(0xF2E6C7);
    raster::Rgba digWall = raster::hex(0xE6D1A8);
    raster::Rgba stake = raster::hex(0xB07A45);
    raster::Rgba rope = raster::hex(0xF4E7C5);
};

// Reads <contentDir>/assets/art/palette.json over the defaults (warnings for bad entries).
Palette loadPalette(const std::string& contentDir);

}  // namespace assetgen
