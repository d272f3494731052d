#pragma once
// The list of the game's pictures: where each goes, its size, and how it is drawn.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "art/Palette.h"
#include "art/Raster.h"
#include "art/Text.h"

namespace assetgen {

struct Picture {
    std::string path;  // inside the assets folder, with ".png"
    int width = 0;
    int height = 0;
    // Nine-slice borders in pixels (left, bottom, right, top): the corners keep their size and
    // the middle stretches. All zero for pictures that are not sliced.
    std::array<int, 4> border{0, 0, 0, 0};
    // Extra facts for whoever lays the picture out (pivot, suggested placement); goes into the
    // manifest as it is.
    nlohmann::json layout = nlohmann::json::object();
    // Draws in pixel units of the picture, y pointing down.
    std::function<void(raster::Canvas&, const Palette&, Lettering&)> draw;
};

std::vector<Picture> interfacePictures();  // buttons, panels, marks, badges, symbols, loading bar
std::vector<Picture> titlePictures();      // the title's head, jaw and lettering; the app icon
std::vector<Picture> effectPictures();     // the ring, the glow and the particle textures

// Drawings the app icon and the title share.
void drawTitleHead(raster::Canvas& canvas, const Palette& palette);
void drawTitleJaw(raster::Canvas& canvas, const Palette& palette);
// Head and jaw as the title scene shows them, the jaw turned open by `openDegrees`; the head's
// top-left corner at `headTopLeft` (the jaw reaches about 600 pixels below it).
void drawTitlePreview(raster::Canvas& canvas, const Palette& palette, float openDegrees, raster::vec2 headTopLeft);

// How the title's head and jaw fit: picture sizes, the jaw's hinge (its pivot) and where the
// title scene puts them (anchored positions, canvas units, y up).
struct TitleLayout {
    static constexpr int kHeadWidth = 512, kHeadHeight = 384;
    static constexpr int kJawWidth = 384, kJawHeight = 304;
    static constexpr float kHingeX = 330, kHingeY = 168;  // jaw picture pixels
    static constexpr float kHeadAnchorY = 94, kJawAnchorY = -74, kJawAnchorX = 110;
    // The hinge in head picture pixels (y down), when both sit at their anchored positions.
    static raster::vec2 hingeInHead() {
        return {kHeadWidth * 0.5f + kJawAnchorX, kHeadHeight * 0.5f + kHeadAnchorY - kJawAnchorY};
    }
};

}  // namespace assetgen
