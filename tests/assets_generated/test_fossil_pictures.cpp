// The stage menu's fossil pictures: one per dinosaur, at the menu's size, a bone-coloured
// skeleton cut out of a clear background that fills the picture up to a small margin.
#include <stb_image.h>

#include <algorithm>
#include <memory>

#include "ArtAssets.h"

namespace {

using namespace art_assets;

constexpr int kWidth = 600, kHeight = 280;

TEST(FossilPictures, EachDinosaurHasABoneSkeletonOnAClearBackground) {
    for (const char* name : {"Triceratops", "Apatosaurus", "Maiasaura", "Stegosaurus", "Tyrannosaurus", "Edmontonia"}) {
        const std::string file = assetFile(std::string("Sprites/Fossil_") + name + ".png");
        SCOPED_TRACE(file);
        int w = 0, h = 0, channels = 0;
        std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(file.c_str(), &w, &h, &channels, 4), stbi_image_free);
        ASSERT_TRUE(pixels) << "missing or not a picture";
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        EXPECT_EQ(channels, 4) << "the picture needs its own alpha";
        if (w != kWidth || h != kHeight) continue;

        size_t clear = 0, solid = 0;
        int minX = w, maxX = -1, minY = h, maxY = -1;
        bool boneTone = true;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const stbi_uc* px = pixels.get() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                if (px[3] == 0) ++clear;
                if (px[3] != 255) continue;
                ++solid;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
                // Shaded bone (0.8, 0.6, 0.5): red over green over blue, never grey or black.
                boneTone = boneTone && px[0] > px[1] && px[1] > px[2] && px[0] > 60;
            }
        EXPECT_GT(clear, static_cast<size_t>(w * h) / 5) << "the background is not transparent";
        EXPECT_GT(solid, static_cast<size_t>(w * h) / 20) << "hardly any skeleton";
        EXPECT_TRUE(boneTone) << "some solid pixels are not bone coloured";
        // Up to a small margin: wide dinosaurs fill the width, tall ones the height.
        const bool fillsWidth = maxX - minX + 1 > w * 85 / 100, fillsHeight = maxY - minY + 1 > h * 80 / 100;
        EXPECT_TRUE(fillsWidth || fillsHeight) << "the skeleton spans " << (maxX - minX + 1) << "x" << (maxY - minY + 1);
        EXPECT_GT(minX, 0);
        EXPECT_GT(minY, 0);
        EXPECT_LT(maxX, w - 1);
        EXPECT_LT(maxY, h - 1);
    }
}

}  // namespace
