/*
 * Checks how text becomes placed lines and glyphs: decoding UTF-8, wrapping, measuring, aligning
 * and choosing between font glyphs and fallback ones. Most tests call layoutText directly with a
 * rectangle and settings and compare the result with numbers worked out from the metrics in ems
 * times the font size. The last one goes through a Text component, which has to notice by itself
 * that its text or rectangle changed. In these rectangles y grows upwards, so later lines have
 * smaller baselines.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

namespace fp {
namespace {

// Keeps only the text of each line, so that a whole layout can be compared with a plain list of
// strings.
std::vector<std::string> linesOf(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& line : layout.lines) out.push_back(line.text);
    return out;
}

// With the fallback metrics and size 20 a Latin character is 11 units wide, a Hangul one 20:
// a rectangle 110 wide holds 10 Latin characters to a line.
struct WrapCase {
    const char* name;
    std::string text;
    // Width of the rectangle in units; 0 turns wrapping off.
    float width;
    // The expected lines. A space at which a line wraps is in neither line, but a blank at the end
    // of the text stays in the last one.
    std::vector<std::string> lines;
};

TEST(TextLayout, BreaksAtNewlinesAndWrapsAtSpacesToFitTheWidth) {
    // "hello world" needs 11 * 11 = 121 units and breaks at 110, while ten letters fill 110
    // exactly and still fit. A word too long for any line starts on a line of its own and is then
    // cut every ten letters. The second Hangul line is 60 wide, or 71 with its blank, and is not
    // broken at 70 because trailing blanks do not count.
    const WrapCase cases[] = {
        {"fits", "hello", 110, {"hello"}},
        {"one space too many", "hello world", 110, {"hello", "world"}},
        {"several words to a line", "hi there you", 110, {"hi there", "you"}},
        {"newline", "Put\nAll", 110, {"Put", "All"}},
        {"empty line between", "a\n\nb", 110, {"a", "", "b"}},
        {"newline at the end", "line\n", 110, {"line", ""}},
        {"carriage returns are dropped", "a\r\nb", 110, {"a", "b"}},
        {"word longer than the line", "abcdefghijklmno", 110, {"abcdefghij", "klmno"}},
        {"long word after a short one", "ab cdefghijklmnop", 110, {"ab", "cdefghijkl", "mnop"}},
        {"Hangul with a trailing blank", "모두 꺼내기 ", 70, {"모두", "꺼내기 "}},
        {"no width: no wrapping", "hello world", 0, {"hello world"}},
        {"empty", "", 110, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextSettings settings;
        settings.fontSize = 20;
        // The rectangle is 500 tall, so height plays no part in these cases.
        TextLayout layout = layoutText(c.text, Font::fallback(), settings, {0, 0, c.width, 500});
        EXPECT_EQ(linesOf(layout), c.lines);
    }
}

TEST(TextLayout, WidthsLeaveTrailingSpacesOutAndHeightCountsEveryLine) {
    TextSettings settings;
    settings.fontSize = 20;
    // A height of 30 has room for one line of 24 but not for two.
    TextLayout wrapped = layoutText("모두 꺼내기 ", Font::fallback(), settings, {0, 0, 70, 30});
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_FLOAT_EQ(wrapped.lines[0].width, 40);
    EXPECT_FLOAT_EQ(wrapped.lines[1].width, 60);
    EXPECT_FLOAT_EQ(wrapped.preferredWidth, 40 + 11 + 60);  // as one line
    EXPECT_FLOAT_EQ(wrapped.lineHeight, 24);                // 1.2 em
    EXPECT_FLOAT_EQ(wrapped.preferredHeight, 48);           // taller than the rectangle: shown all the same
    EXPECT_FALSE(wrapped.truncated);

    // Truncating drops the second line, yet the preferred height still counts both, so a caller
    // can learn how much room the full text needs.
    settings.truncate = true;
    TextLayout cut = layoutText("모두 꺼내기 ", Font::fallback(), settings, {0, 0, 70, 30});
    EXPECT_EQ(linesOf(cut), std::vector<std::string>{"모두"});
    EXPECT_TRUE(cut.truncated);
    EXPECT_FLOAT_EQ(cut.preferredHeight, 48);
}

TEST(TextLayout, AlignmentPlacesTheBlockOfLinesInTheRectangle) {
    struct Case {
        TextAlignment alignment;
        float firstLineX;
        float firstLineTop;
    };
    // Two lines "ab" (22 wide) and "abcd" (44) in a rectangle from (-100, -50) to (100, 50);
    // the block is 48 tall.
    const Case cases[] = {{TextAlignment::UpperLeft, -100, 50},  {TextAlignment::UpperRight, 78, 50},
                          {TextAlignment::MiddleCenter, -11, 24}, {TextAlignment::MiddleRight, 78, 24},
                          {TextAlignment::LowerLeft, -100, -2},  {TextAlignment::LowerCenter, -11, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        TextSettings settings;
        settings.fontSize = 20;
        settings.alignment = c.alignment;
        TextLayout layout = layoutText("ab\nabcd", Font::fallback(), settings, {-100, -50, 200, 100});
        ASSERT_EQ(layout.lines.size(), 2u);
        EXPECT_FLOAT_EQ(layout.lines[0].x, c.firstLineX);
        // The baseline lies 0.95 em, here 19 units, below the top of its line: an upper block has
        // baselines at 31 and 7.
        EXPECT_FLOAT_EQ(layout.lines[0].baseline, c.firstLineTop - 0.95f * 20);
        EXPECT_FLOAT_EQ(layout.lines[1].baseline, layout.lines[0].baseline - 24);
        // Every line is aligned on its own.
        float right = layout.lines[1].x + layout.lines[1].width;
        if (c.alignment == TextAlignment::UpperRight || c.alignment == TextAlignment::MiddleRight) {
            EXPECT_FLOAT_EQ(right, 100);
        }
    }
}

TEST(TextLayout, GlyphsOfTheFontAreUsedAndMissingOnesFallBack) {
    Font font;
    font.lineHeight = 1.0f;
    font.ascent = 0.8f;
    font.atlas = std::make_shared<Texture>();
    // Glyph measures are in ems, so at size 10 this one advances by 5. The vertical bearing runs
    // from the baseline up to the top of the glyph.
    Glyph a;
    a.advance = 0.5f;
    a.bearing = {0.05f, 0.7f};
    a.size = {0.4f, 0.7f};
    a.uv = {0, 0, 0.25f, 0.5f};
    font.glyphs['A'] = a;
    TextSettings settings;
    settings.fontSize = 10;
    TextLayout layout = layoutText("AxA", font, settings, {0, 0, 100, 20});
    ASSERT_EQ(layout.glyphs.size(), 3u);
    EXPECT_TRUE(layout.glyphs[0].fromAtlas);
    // The left side is 0.05 * 10 = 0.5. The top is 12 + 7 = 19, and the height of 7 brings the
    // lower edge back to the baseline at 12.
    EXPECT_EQ(layout.glyphs[0].box, (Rect{0.5f, 12, 4, 7}));  // baseline at 20 - 8
    EXPECT_EQ(layout.glyphs[0].uv, Vec4(0, 0, 0.25f, 0.5f));
    EXPECT_FALSE(layout.glyphs[1].fromAtlas);                   // 'x' is not in the font
    EXPECT_FLOAT_EQ(layout.glyphs[2].box.x, 5 + 5.5f + 0.5f);  // after A and the fallback x
    EXPECT_FLOAT_EQ(layout.lines[0].width, 5 + 5.5f + 5);
}

TEST(TextLayout, BrokenUtf8TurnsIntoReplacementCharacters) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> codepoints;
    };
    // A sequence that is cut short, or complete but encoding a forbidden value, gives one
    // replacement for all its bytes. 0xC0 can never start a sequence, so it and the byte after it
    // are replaced one by one. A valid character after a broken lead byte is kept, as the '('
    // shows. In new rows, a hex escape must not be followed by a character that is itself a hex
    // digit, or the compiler reads it as part of the escape.
    const Case cases[] = {
        {"Hangul", "가", {0xAC00}},
        {"cut short at the end", std::string("a\xEA\xB0"), {'a', 0xFFFD}},
        {"stray continuation byte", std::string("\x80z"), {0xFFFD, 'z'}},
        {"overlong slash", std::string("\xC0\xAF"), {0xFFFD, 0xFFFD}},
        {"surrogate", std::string("\xED\xA0\x80"), {0xFFFD}},
        {"beyond U+10FFFF", std::string("\xF4\x90\x80\x80"), {0xFFFD}},
        {"lead byte then ASCII", std::string("\xE2(x"), {0xFFFD, '(', 'x'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8(c.bytes), c.codepoints);
    }
    // 0xFF and 0xFE occur nowhere in UTF-8, so each becomes its own replacement, and the line
    // stores the repaired text instead of the original bytes.
    TextSettings settings;
    TextLayout layout = layoutText(std::string("\xFF\xFE ok"), Font::fallback(), settings, {0, 0, 100, 100});
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].text, "\uFFFD\uFFFD ok");
}

TEST(TextComponent, LaysItselfOutAgainWhenItsTextOrRectangleChanges) {
    uitest::UiWorld ui;
    Node* n = ui.addRect(nullptr, "Txt_Message", uitest::centred({0, 0}, {110, 100}));
    auto* text = n->addComponent<Text>();
    text->fontSize = 20;
    text->text = "hello world";
    // No frame runs in this test: asking for the layout has to be enough to bring it up to date
    // after each change.
    EXPECT_EQ(linesOf(text->layout()), (std::vector<std::string>{"hello", "world"}));
    EXPECT_FLOAT_EQ(text->preferredHeight(), 48);
    n->getComponent<RectTransform>()->setSizeDelta({200, 100});
    EXPECT_EQ(linesOf(text->layout()), std::vector<std::string>{"hello world"});
    text->text = "13% 완성";
    EXPECT_FLOAT_EQ(text->preferredWidth(), 4 * 11 + 2 * 20);
    // With overflow the 84 units stay on one line even in a rectangle 10 wide.
    text->horizontalOverflow = Text::HorizontalOverflow::Overflow;
    n->getComponent<RectTransform>()->setSizeDelta({10, 100});
    EXPECT_EQ(text->layout().lines.size(), 1u);
}

}  // namespace
}  // namespace fp
