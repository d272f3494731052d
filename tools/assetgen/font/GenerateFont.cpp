// The game's font: a signed-distance glyph atlas of every character its texts use, baked from
// the system's rounded Hangul typeface, so no font file is needed when the game runs.
//
// Fonts/Game.png: one gray channel; 128 (0.5) is the glyph's outline, more is inside. The
// value falls by 1/distanceRange per atlas pixel outwards, so an outline of up to half the
// range can be drawn from the same atlas.
// Fonts/Game.json: metrics in em (multiples of the font size), as the UI's Font takes them:
//   {"name", "atlas", "atlasSize": [w, h], "emSize" (atlas pixels per em), "distanceRange"
//    (atlas pixels), "lineHeight", "ascent", "descent" (em, descent negative), "fallback": 63,
//    "glyphs": [{"code", "char", "advance", "bearing": [x, y], "size": [w, h],
//                "uv": [u0, v0, u1, v1], "rect": [x, y, w, h]}]}
// "bearing" is the top-left corner of the glyph's box from the pen on the baseline, y up; the
// box includes the distance field's margin. uv v0 is the top row; "rect" is in atlas pixels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Generators.h"
#include "art/Output.h"
#include "art/PngWrite.h"
#include "font/DistanceField.h"
#include "font/FontFace.h"
#include "font/TextScan.h"
#include "font/Utf8.h"

namespace assetgen {

namespace {

constexpr int kEmSize = 48;        // atlas pixels per em
constexpr int kOversample = 4;     // the glyphs are drawn this much finer for the distances
constexpr int kDistanceRange = 8;  // atlas pixels over which the values run from 0 to 1
constexpr int kAtlasWidth = 1024;
constexpr int kGap = 1;            // pixels between glyph boxes

// Punctuation a translation may use beyond ASCII; kept when the typeface has it.
constexpr uint32_t kExtraCharacters[] = {0x00B7, 0x00D7, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2190, 0x2192,
                                         0x2605, 0x2665, 0x3000, 0x3001, 0x3002, 0xFF01, 0xFF1F};

struct BakedGlyph {
    uint32_t code = 0;
    float advance = 0;                  // atlas pixels
    float bearingX = 0, bearingY = 0;   // atlas pixels, y up
    int width = 0, height = 0;          // atlas pixels; 0 for blank glyphs
    std::vector<uint8_t> values;        // width * height
    int x = 0, y = 0;                   // place in the atlas
};

double rounded(double v) { return std::round(v * 10000.0) / 10000.0; }

// The distance field of one glyph at atlas resolution, from its finely drawn coverage.
void bake(const GlyphBitmap& fine, BakedGlyph& out) {
    const int margin = (kDistanceRange / 2 + 1) * kOversample;
    int w = fine.width + 2 * margin, h = fine.height + 2 * margin;
    w += (kOversample - w % kOversample) % kOversample;
    h += (kOversample - h % kOversample) % kOversample;
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < fine.height; ++y)
        std::copy_n(&fine.coverage[static_cast<size_t>(y) * static_cast<size_t>(fine.width)], fine.width,
                    &coverage[static_cast<size_t>(y + margin) * static_cast<size_t>(w) + static_cast<size_t>(margin)]);
    std::vector<float> distance = signedDistance(coverage, w, h);
    out.width = w / kOversample;
    out.height = h / kOversample;
    out.bearingX = static_cast<float>(fine.left - margin) / kOversample;
    out.bearingY = static_cast<float>(fine.top + margin) / kOversample;
    out.values.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            double sum = 0;
            for (int dy = 0; dy < kOversample; ++dy)
                for (int dx = 0; dx < kOversample; ++dx)
                    sum += distance[static_cast<size_t>(y * kOversample + dy) * static_cast<size_t>(w) +
                                    static_cast<size_t>(x * kOversample + dx)];
            double d = sum / (kOversample * kOversample) / kOversample;  // atlas pixels, + outside
            double v = std::clamp(0.5 - d / kDistanceRange, 0.0, 1.0);
            out.values[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::lround(v * 255.0));
        }
}

// Shelves, tallest glyphs first; returns the atlas height used.
int pack(std::vector<BakedGlyph>& glyphs) {
    std::vector<BakedGlyph*> order;
    for (auto& g : glyphs)
        if (g.width > 0) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const BakedGlyph* a, const BakedGlyph* b) {
        return a->height != b->height ? a->height > b->height : a->code < b->code;
    });
    int x = kGap, y = kGap, shelf = 0;
    for (BakedGlyph* g : order) {
        if (x + g->width + kGap > kAtlasWidth) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->width + kGap;
        shelf = std::max(shelf, g->height);
    }
    int height = y + shelf + kGap;
    return (height + 3) / 4 * 4;
}

std::set<uint32_t> wantedCharacters(const Context& ctx) {
    std::set<uint32_t> wanted;
    for (uint32_t c = 0x20; c < 0x7F; ++c) wanted.insert(c);
    for (uint32_t c : kExtraCharacters) wanted.insert(c);
    if (ctx.sourceDir.empty()) {
        std::fprintf(stderr, "assetgen: no --source folder: the font holds ASCII only\n");
        return wanted;
    }
    int files = scanGameTexts(ctx.sourceDir, wanted);
    if (files == 0) std::fprintf(stderr, "assetgen: found no sources under %s to take texts from\n", ctx.sourceDir.c_str());
    return wanted;
}

}  // namespace

bool generateFont(const Context& ctx) {
    FontFace face;
    std::string error;
    if (!face.openGameFont(error)) {
        std::fprintf(stderr, "assetgen: cannot make the game's font: %s\n", error.c_str());
        return false;
    }
    const std::set<uint32_t> wanted = wantedCharacters(ctx);
    if (!face.setPixelSize(kEmSize * kOversample)) {
        std::fprintf(stderr, "assetgen: %s cannot be drawn at %d pixels\n", face.familyName().c_str(), kEmSize * kOversample);
        return false;
    }

    // FreeType draws one glyph at a time; the distance fields are then worked out in parallel.
    std::vector<BakedGlyph> glyphs;
    std::vector<GlyphBitmap> fine;
    std::vector<uint32_t> missing;
    for (uint32_t code : wanted) {
        GlyphBitmap bitmap;
        bool known = code == ' ' || face.hasGlyph(code);
        if (!known || !face.render(code, bitmap)) {
            missing.push_back(code);
            continue;
        }
        BakedGlyph g;
        g.code = code;
        g.advance = bitmap.advance / kOversample;
        glyphs.push_back(g);
        fine.push_back(std::move(bitmap));
    }
    for (uint32_t code : missing) {
        bool extra = std::find(std::begin(kExtraCharacters), std::end(kExtraCharacters), code) != std::end(kExtraCharacters);
        if (!extra)
            std::fprintf(stderr, "assetgen: the font has no glyph for U+%04X \"%s\"; it will show as \"?\"\n",
                         static_cast<unsigned>(code), encodeUtf8(code).c_str());
    }
    parallelFor(glyphs.size(), ctx.threads, [&](size_t i) {
        if (fine[i].width > 0) bake(fine[i], glyphs[i]);
    });

    const int atlasHeight = pack(glyphs);
    std::vector<uint8_t> atlas(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(atlasHeight), 0);
    for (const BakedGlyph& g : glyphs)
        for (int y = 0; y < g.height; ++y)
            std::copy_n(&g.values[static_cast<size_t>(y) * static_cast<size_t>(g.width)], g.width,
                        &atlas[static_cast<size_t>(g.y + y) * kAtlasWidth + static_cast<size_t>(g.x)]);

    const double em = kEmSize;
    nlohmann::json list = nlohmann::json::array();
    for (const BakedGlyph& g : glyphs) {
        nlohmann::json entry = {{"code", g.code},
                                {"char", encodeUtf8(g.code)},
                                {"advance", rounded(g.advance / em)},
                                {"bearing", {rounded(g.bearingX / em), rounded(g.bearingY / em)}},
                                {"size", {rounded(g.width / em), rounded(g.height / em)}}};
        if (g.width > 0) {
            entry["uv"] = {rounded(static_cast<double>(g.x) / kAtlasWidth), rounded(static_cast<double>(g.y) / atlasHeight),
                           rounded(static_cast<double>(g.x + g.width) / kAtlasWidth),
                           rounded(static_cast<double>(g.y + g.height) / atlasHeight)};
            entry["rect"] = {g.x, g.y, g.width, g.height};
        }
        list.push_back(entry);
    }
    const double pixelsPerEm = kEmSize * kOversample;
    nlohmann::json metrics = {{"name", "Game"},
                              {"typeface", face.familyName()},
                              {"atlas", "Fonts/Game.png"},
                              {"atlasSize", {kAtlasWidth, atlasHeight}},
                              {"emSize", kEmSize},
                              {"distanceRange", kDistanceRange},
                              {"lineHeight", rounded(face.lineHeight() / pixelsPerEm)},
                              {"ascent", rounded(face.ascender() / pixelsPerEm)},
                              {"descent", rounded(face.descender() / pixelsPerEm)},
                              {"fallback", static_cast<int>('?')},
                              {"glyphs", list}};

    bool ok = writePng(ctx.outDir + "/Fonts/Game.png", kAtlasWidth, atlasHeight, 1, atlas.data());
    ok = writeTextFile(ctx.outDir + "/Fonts/Game.json", metrics.dump(1) + "\n") && ok;
    nlohmann::json entries = nlohmann::json::array(
        {{{"path", "Fonts/Game.png"}, {"width", kAtlasWidth}, {"height", atlasHeight}, {"glyphs", glyphs.size()}},
         {{"path", "Fonts/Game.json"}}});
    return updateManifest(ctx.outDir, "fonts", entries) && ok;
}

}  // namespace assetgen
