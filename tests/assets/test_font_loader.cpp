/*
 * Loads the baked font from the assets folder and checks its atlas and three glyph lookups, then
 * feeds short JSON texts to the parser to see which of them give a font.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/FontLoader.h"
#include "platform/render/Mesh.h"

namespace fp {
namespace {

TEST(FontLoader, ReadsTheBakedFontAndRefusesDamagedOnes) {
    std::string file = std::string(FP_ASSETS_DIR) + "/Fonts/Game.json";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "fonts not generated";
    std::string error;
    auto font = loadFontFile(file, error);
    ASSERT_TRUE(font) << error;
    ASSERT_TRUE(font->atlas);
    EXPECT_GT(font->atlas->width, 0);
    for (uint32_t code : {uint32_t('A'), uint32_t(0xD2B8), uint32_t(0xC644)})  // 'A', 트, 완
        EXPECT_NE(font->find(code), nullptr) << code;

    struct Bad {
        const char* text;
        bool loads;
    };
    // The fourth text loads with one glyph: 99999999 lies beyond the last code point, 0x10FFFF,
    // and -1 is negative, so both are dropped, while 65 stays although its advance is a string.
    for (const Bad& b : {Bad{"{", false}, Bad{"[]", false}, Bad{R"({"glyphs": 3})", false},
                         Bad{R"({"glyphs": [{"code": 99999999}, {"code": -1}, {"code": 65, "advance": "x"}]})", true},
                         Bad{R"({"glyphs": [], "atlas": "../../etc/passwd"})", false}}) {
        std::string why;
        auto parsed = parseFont(b.text, "/nonexistent", why);
        EXPECT_EQ(static_cast<bool>(parsed), b.loads) << b.text;
        if (parsed) {
            EXPECT_EQ(parsed->glyphs.size(), 1u);  // only the good code point
        }
    }
}

}  // namespace
}  // namespace fp
