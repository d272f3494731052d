#pragma once
// The generators of the asset tool; each writes its part of the assets folder.
#include <string>

namespace assetgen {

struct Context {
    std::string contentDir;  // recipes: <content>/assets/...
    std::string outDir;      // the build's assets folder
    std::string sourceDir;   // the source tree (to scan texts for the font)
    std::string previewDir;  // non-empty: also write contact sheets here
    int threads = 2;
};

// Each returns false (after printing why) when it cannot produce its assets.
bool generateModels(const Context& ctx);    // skeletons, pieces, dinosaurs, terrain and props
bool generatePictures(const Context& ctx);  // UI pictures, particles, icon
bool generateSounds(const Context& ctx);    // UI sounds, music loops, dinosaur sounds
bool generateFont(const Context& ctx);      // the distance-field glyph atlas

}  // namespace assetgen
