// The generated pictures: every one decodes at the size the manifest states, the names the
// scenes use are there, sliced pictures really stretch, and the title's jaw hinges on itself.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "ArtAssets.h"
#include "platform/assets/PngLoader.h"

namespace {

using namespace art_assets;

std::shared_ptr<fp::Texture> loadPicture(const std::string& path) {
    std::string error;
    auto texture = fp::loadPngFile(assetFile(path), error);
    EXPECT_TRUE(texture) << path << ": " << error;
    return texture;
}

const uint8_t* pixelAt(const fp::Texture& t, int x, int y) {
    return &t.rgba[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
}

int alphaAt(const fp::Texture& t, int x, int y) { return pixelAt(t, x, y)[3]; }

int largestChannelDifference(const uint8_t* a, const uint8_t* b) {
    int d = 0;
    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
    return d;
}

TEST(GeneratedPictures, EveryListedPictureDecodesAtItsStatedSizeAndShowsSomething) {
    const nlohmann::json pictures = manifestSection("pictures");
    ASSERT_FALSE(pictures.empty());
    for (const auto& entry : pictures) {
        const std::string path = entry.value("path", "");
        SCOPED_TRACE(path);
        auto t = loadPicture(path);
        if (!t) continue;
        EXPECT_EQ(t->width, entry.value("width", -1));
        EXPECT_EQ(t->height, entry.value("height", -1));
        size_t visible = 0;
        for (size_t i = 3; i < t->rgba.size(); i += 4) visible += t->rgba[i] > 16;
        EXPECT_GT(visible, t->rgba.size() / 4 / 20) << "less than 5% of the picture is visible";
    }
}

TEST(GeneratedPictures, TheScenesFindTheirPicturesUnderStableNamesAndSizes) {
    struct Expected {
        const char* path;
        int width, height;
    };
    const Expected expected[] = {
        {"Sprites/Arrow_Left.png", 96, 128}, {"Sprites/Arrow_Right.png", 96, 128}, {"Icon/AppIcon.png", 256, 256},
        {"Title/Head.png", 512, 384},        {"Title/Jaw.png", 384, 304},          {"Title/Title.png", 1024, 320},
        {"UI/Mark_Locked.png", 128, 128},    {"UI/Mark_Completed.png", 128, 128},  {"UI/Glow.png", 256, 256},
        {"UI/New.png", 128, 64},             {"UI/Lang_EN.png", 128, 128},         {"UI/Lang_KO.png", 128, 128},
        {"UI/Ring.png", 256, 256},           {"UI/LoadingBar.png", 512, 48},       {"UI/LoadingBar_Frame.png", 512, 64},
        {"UI/Panel.png", 128, 128},          {"UI/Button_White.png", 128, 128},    {"Particles/Fire.png", 128, 128},
        {"Particles/Smoke.png", 128, 128},   {"Particles/Spark.png", 64, 64},      {"Particles/Star.png", 128, 128},
    };
    const nlohmann::json pictures = manifestSection("pictures");
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path);
        EXPECT_TRUE(findEntry(pictures, e.path)) << "not in the manifest";
        auto t = loadPicture(e.path);
        if (!t) continue;
        EXPECT_EQ(t->width, e.width);
        EXPECT_EQ(t->height, e.height);
    }
}

// The holder's fold button shows [0] while the panel's next move goes left and [1] for right.
TEST(GeneratedPictures, FoldArrowsAreMirrorImagesPointingTheirOwnWay) {
    auto left = loadPicture("Sprites/Arrow_Left.png");
    auto right = loadPicture("Sprites/Arrow_Right.png");
    ASSERT_TRUE(left && right);
    ASSERT_EQ(left->width, right->width);
    ASSERT_EQ(left->height, right->height);
    int worstMirror = 0, selfDifference = 0;
    double inkX = 0, ink = 0;
    for (int y = 0; y < left->height; ++y)
        for (int x = 0; x < left->width; ++x) {
            int mirrored = left->width - 1 - x;
            worstMirror = std::max(worstMirror, std::abs(alphaAt(*left, x, y) - alphaAt(*right, mirrored, y)));
            selfDifference = std::max(selfDifference, std::abs(alphaAt(*left, x, y) - alphaAt(*left, mirrored, y)));
            inkX += alphaAt(*left, x, y) * (x + 0.5);
            ink += alphaAt(*left, x, y);
        }
    EXPECT_LE(worstMirror, 2) << "the right arrow is not the left one mirrored";
    EXPECT_GT(selfDifference, 128) << "the arrow is symmetric: it points nowhere";
    // A triangle pointing left carries its weight in its broad right-hand base.
    EXPECT_GT(inkX / ink, left->width * 0.5) << "Arrow_Left points right";
}

// A nine-slice picture stretches its middle: there, every row must be one colour across, and
// going down it may only change smoothly (a gradient), or stretching would smear a detail.
TEST(GeneratedPictures, SlicedPicturesHaveNothingButSmoothColourInTheirStretchedMiddle) {
    int sliced = 0;
    for (const auto& entry : manifestSection("pictures")) {
        if (!entry.contains("border")) continue;
        const std::string path = entry.value("path", "");
        SCOPED_TRACE(path);
        ++sliced;
        auto t = loadPicture(path);
        if (!t) continue;
        const auto border = entry["border"].get<std::vector<int>>();  // left, bottom, right, top
        ASSERT_EQ(border.size(), 4u);
        ASSERT_LT(border[0] + border[2], t->width);
        ASSERT_LT(border[1] + border[3], t->height);
        const int x0 = border[0], x1 = t->width - border[2], y0 = border[3], y1 = t->height - border[1];
        int across = 0, down = 0;
        for (int y = 0; y < t->height; ++y)
            for (int x = x0 + 1; x < x1; ++x) across = std::max(across, largestChannelDifference(pixelAt(*t, x, y), pixelAt(*t, x0, y)));
        for (int x = 0; x < t->width; ++x)
            for (int y = y0 + 1; y < y1; ++y) down = std::max(down, largestChannelDifference(pixelAt(*t, x, y), pixelAt(*t, x, y - 1)));
        EXPECT_LE(across, 3) << "the middle columns differ: a corner or detail reaches into them";
        EXPECT_LE(down, 6) << "the middle rows change abruptly: a corner or detail reaches into them";
    }
    EXPECT_GE(sliced, 5) << "the buttons and panels should be marked for slicing";
}

// The title scene turns the jaw about its pivot; the pivot must be the hinge on the jaw itself.
TEST(GeneratedPictures, TheTitleJawsPivotSitsOnTheJaw) {
    const nlohmann::json pictures = manifestSection("pictures");
    const nlohmann::json* jaw = findEntry(pictures, "Title/Jaw.png");
    ASSERT_TRUE(jaw);
    ASSERT_TRUE(jaw->contains("pivot") && (*jaw)["pivot"].is_array() && (*jaw)["pivot"].size() == 2);
    auto t = loadPicture("Title/Jaw.png");
    ASSERT_TRUE(t);
    // The pivot counts y upwards from the bottom edge, as the canvas layout does.
    const double px = (*jaw)["pivot"][0].get<double>(), py = (*jaw)["pivot"][1].get<double>();
    ASSERT_TRUE(px > 0 && px < 1 && py > 0 && py < 1);
    int x = static_cast<int>(px * t->width), y = static_cast<int>((1.0 - py) * t->height);
    EXPECT_GT(alphaAt(*t, x, y), 200) << "the hinge at (" << x << ", " << y << ") is not on the jaw";
}

}  // namespace
