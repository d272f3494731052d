// The generated font: its metrics describe its atlas, it holds every character the game's
// texts use (found here by an independent scan of the sources), and its distance field has
// each glyph inside its box with a clear margin around it.
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "ArtAssets.h"
#include "data/StageCatalogue.h"
#include "platform/assets/PngLoader.h"

namespace {

using namespace art_assets;
namespace fs = std::filesystem;

// The rectangle is in atlas pixels. A glyph without ink has no rectangle and keeps w = 0. The
// advance is not in pixels: a Hangul syllable comes to about 1.
struct GlyphBox {
    int x, y, w, h;
    double advance;
};

class GeneratedFont : public ::testing::Test {
protected:
    // Runs before each test. A failed ASSERT here skips the test's body, so the tests may use
    // atlas and metrics unchecked. The parser is told not to throw: broken JSON gives a discarded
    // value, which is_object() refuses.
    void SetUp() override {
        auto text = readText(assetFile("Fonts/Game.json"));
        ASSERT_TRUE(text) << "no Fonts/Game.json: build the \"assets\" target first";
        metrics = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_TRUE(metrics.is_object());
        std::string error;
        atlas = fp::loadPngFile(assetFile("Fonts/Game.png"), error);
        ASSERT_TRUE(atlas) << error;
        for (const auto& g : metrics["glyphs"]) {
            GlyphBox box{0, 0, 0, 0, g.value("advance", 0.0)};
            if (g.contains("rect")) {
                auto r = g["rect"].get<std::vector<int>>();
                box = {r.at(0), r.at(1), r.at(2), r.at(3), box.advance};
            }
            glyphs[g.value("code", 0u)] = box;
        }
    }
    // The atlas keeps the distance in its gray channel (r = g = b after decoding).
    int value(int x, int y) const { return atlas->rgba[(size_t(y) * size_t(atlas->width) + size_t(x)) * 4]; }

    // Filled by SetUp: glyphs repeats the metrics' glyph list by code point, and its rectangles
    // refer to pixels of atlas.
    nlohmann::json metrics;
    std::shared_ptr<fp::Texture> atlas;
    std::map<uint32_t, GlyphBox> glyphs;
};

// Code points of UTF-8 text; the scan of the sources below relies on nothing of the generator.
std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length: 110xxxxx starts two bytes, 1110xxxx three, 11110xxx
        // four. Anything else, such as a stray continuation byte, gives 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Skips a single byte, so decoding picks up again at the next valid lead byte; a sequence
        // cut off by the end of the text is dropped.
        if (n == 0 || i + size_t(n) > s.size()) {
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload, 0x0F for three bytes. For 트, ED 8A B8: 0xD, then
        // 0xD << 6 | 0x0A = 0x34A, then 0x34A << 6 | 0x38 = 0xD2B8.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

// Scans whole files, so a syllable that appears only in a source comment must be in the font too.
std::set<uint32_t> hangulInGameFiles() {
    std::set<uint32_t> found;
    const fs::path root = fs::path(FP_CONTENT_DIR).parent_path();
    for (const char* folder : {"src", "content"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            bool textFile = ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl" || ext == ".json";
            if (!entry.is_regular_file() || !textFile) continue;
            auto text = readText(entry.path().string());
            if (!text) continue;
            for (uint32_t cp : codePoints(*text))
                if (cp >= 0xAC00 && cp <= 0xD7A3) found.insert(cp);
        }
    return found;
}

TEST_F(GeneratedFont, MetricsDescribeTheAtlasTheyComeWith) {
    auto size = metrics["atlasSize"].get<std::vector<int>>();
    ASSERT_EQ(size.size(), 2u);
    EXPECT_EQ(size[0], atlas->width);
    EXPECT_EQ(size[1], atlas->height);
    EXPECT_GT(metrics.value("emSize", 0), 0);
    EXPECT_GT(metrics.value("distanceRange", 0), 0);
    EXPECT_GT(metrics.value("ascent", 0.0), 0.5);
    EXPECT_LT(metrics.value("descent", 0.0), 0.0);
    // The descent is negative, so subtracting it adds: an ascent of 0.9 and a descent of -0.2 need
    // a line of at least 1.1.
    EXPECT_GE(metrics.value("lineHeight", 0.0), metrics.value("ascent", 0.0) - metrics.value("descent", 0.0) - 1e-3);
    for (const auto& g : metrics["glyphs"]) {
        if (!g.contains("rect")) continue;
        auto r = g["rect"].get<std::vector<int>>();
        auto uv = g["uv"].get<std::vector<double>>();
        SCOPED_TRACE(g.value("char", ""));
        EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] > 0 && r[3] > 0 && r[0] + r[2] <= atlas->width && r[1] + r[3] <= atlas->height);
        // uv holds left, top, right and bottom as fractions of the atlas, so index 3 is the lower
        // edge, y plus height.
        EXPECT_NEAR(uv[0], double(r[0]) / atlas->width, 1e-3);
        EXPECT_NEAR(uv[3], double(r[1] + r[3]) / atlas->height, 1e-3);
    }
}

TEST_F(GeneratedFont, HoldsPrintableAsciiAndEveryHangulSyllableOfTheGame) {
    for (uint32_t c = 0x20; c < 0x7F; ++c) EXPECT_TRUE(glyphs.count(c)) << "missing '" << char(c) << "'";
    const std::set<uint32_t> hangul = hangulInGameFiles();
    EXPECT_FALSE(hangul.empty()) << "the scan found no Korean text at all";
    for (uint32_t c : hangul) EXPECT_TRUE(glyphs.count(c)) << "missing U+" << std::hex << c;
    // Takes the names from the compiled table, so this check does not depend on the file scan.
    for (std::string_view name : fp::kDinosaurNames[fp::kKorean])
        for (uint32_t c : codePoints(std::string(name))) EXPECT_TRUE(glyphs.count(c)) << name;
}

TEST_F(GeneratedFont, GlyphsSitInsideTheirBoxesWithAMarginOutside) {
    for (const auto& [code, box] : glyphs) {
        if (box.w == 0) continue;
        SCOPED_TRACE(code);
        int inside = 0, edgeMax = 0;
        for (int y = 0; y < box.h; ++y)
            for (int x = 0; x < box.w; ++x) {
                int v = value(box.x + x, box.y + y);
                // Values above 128 lie inside the outline and lower ones outside. Every border
                // pixel must stay below it, so that the shape is not cut off by its box.
                inside += v > 128;
                if (x == 0 || y == 0 || x == box.w - 1 || y == box.h - 1) edgeMax = std::max(edgeMax, v);
            }
        EXPECT_GT(inside, 0) << "the glyph's box holds no ink";
        EXPECT_LT(edgeMax, 128) << "the glyph touches the edge of its box";
    }
}

TEST_F(GeneratedFont, AdvancesFollowTheLetterShapes) {
    // Checked first because operator[] would add a missing glyph with an advance of 0, and the
    // comparisons would then mislead.
    ASSERT_TRUE(glyphs.count('W') && glyphs.count('i') && glyphs.count(U'트'));
    EXPECT_GT(glyphs['W'].advance, glyphs['i'].advance * 1.5);
    EXPECT_GT(glyphs[U'트'].advance, 0.7);
    EXPECT_LT(glyphs[U'트'].advance, 1.2);
}

}  // namespace
