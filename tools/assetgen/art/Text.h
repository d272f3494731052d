#pragma once
// Lettering for the pictures ("EN", "한", "NEW", the title): glyphs drawn by FreeType, turned
// into distance-field shapes so they take outlines, shadows and gradients like any other shape.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "art/Raster.h"

namespace assetgen {

class FontFace;

class Lettering {
public:
    // Opens the game's typeface; without it every text comes out empty (after one warning).
    Lettering();
    ~Lettering();
    bool available() const { return m_face != nullptr; }

    // The whole text as one shape, centred on `centre` (the ink's middle), `em` design units per em.
    raster::Shape text(const std::string& utf8, raster::vec2 centre, float em, float spacing = 0);
    // One shape per visible letter, laid out as text() would.
    std::vector<raster::Shape> letters(const std::string& utf8, raster::vec2 centre, float em, float spacing = 0);

private:
    std::mutex m_mutex;  // FreeType faces are not thread-safe
    std::unique_ptr<FontFace> m_face;
};

}  // namespace assetgen
