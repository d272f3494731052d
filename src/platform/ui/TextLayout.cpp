/*
 * Turns UTF-8 text into placed lines and glyph boxes. The text is decoded, split into paragraphs
 * and, if asked, wrapped; the resulting spans are index ranges into one codepoint vector, which
 * must stay unchanged once they exist. The number of lines that fit then decides the height of the
 * block, alignment places it, and a pen walks along each shown line. The y axis points up, so
 * later lines have smaller y.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"

namespace fp {

namespace {

// Keeps rounding from pushing out a word or a line that fits exactly, as when the rectangle is as
// wide as the measured text.
constexpr float kFitSlack = 1e-3f;

// Other spaces, such as the no-break space, count as part of a word.
bool isBreakingSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Half open: end is one past the last character, and begin == end is an empty line.
struct Span {
    size_t begin = 0;
    size_t end = 0;
};

class Measure {
public:
    Measure(const Font& font, float fontSize) : m_font(font), m_size(fontSize) {}
    float of(uint32_t c) const { return m_font.advance(c) * m_size; }
    float of(const std::vector<uint32_t>& text, Span s) const {
        float w = 0;
        for (size_t i = s.begin; i < s.end; ++i) w += of(text[i]);
        return w;
    }
    // Without the spaces at its end.
    float visibleWidth(const std::vector<uint32_t>& text, Span s) const {
        while (s.end > s.begin && isBreakingSpace(text[s.end - 1])) --s.end;
        return of(text, s);
    }

private:
    const Font& m_font;
    float m_size;
};

// Gives at least one span, so empty text still has one line. "a\n" gives {0, 1} and {2, 2}: a
// final break adds an empty line.
std::vector<Span> paragraphsOf(const std::vector<uint32_t>& text) {
    std::vector<Span> out;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            out.push_back({begin, i});
            begin = i + 1;
        }
    out.push_back({begin, text.size()});
    return out;
}

// Greedy wrapping: as many words on a line as fit; spaces where a line breaks are dropped; a
// word wider than the whole line breaks between characters.
void wrapParagraph(const std::vector<uint32_t>& text, Span paragraph, float maxWidth, const Measure& measure,
                   std::vector<Span>& lines) {
    size_t lineBegin = paragraph.begin;
    float lineWidth = 0;  // up to the end of its last word
    float spaces = 0;     // spaces after that word
    bool hasContent = false;
    size_t pos = paragraph.begin;
    while (pos < paragraph.end) {
        if (isBreakingSpace(text[pos])) {
            spaces += measure.of(text[pos++]);
            continue;
        }
        size_t wordEnd = pos;
        float word = 0;
        while (wordEnd < paragraph.end && !isBreakingSpace(text[wordEnd])) word += measure.of(text[wordEnd++]);
        // With characters 10 wide and a limit of 50, "aaa bbb" needs 30 + 10 + 30 = 70, so {0, 3}
        // becomes a line and the next one starts at index 4.
        if (hasContent && lineWidth + spaces + word > maxWidth + kFitSlack) {
            size_t end = pos;
            while (end > lineBegin && isBreakingSpace(text[end - 1])) --end;
            lines.push_back({lineBegin, end});
            lineBegin = pos;
            lineWidth = spaces = 0;
            hasContent = false;
        }
        // Tested again after a break, because the word may fit on the fresh line.
        if (lineWidth + spaces + word <= maxWidth + kFitSlack) {
            lineWidth += spaces + word;
            spaces = 0;
            hasContent = true;
            pos = wordEnd;
            continue;
        }
        // Reached just when the line holds no word yet, so any spaces added here are the
        // paragraph's leading ones.
        lineWidth += spaces;
        spaces = 0;
        for (; pos < wordEnd; ++pos) {
            float a = measure.of(text[pos]);
            // The hasContent test puts at least one character on each line, even one wider than
            // the limit. Seven characters 10 wide with a limit of 30 split into 3, 3 and 1, and
            // the following word may join the last one.
            if (hasContent && lineWidth + a > maxWidth + kFitSlack) {
                lines.push_back({lineBegin, pos});
                lineBegin = pos;
                lineWidth = 0;
            }
            lineWidth += a;
            hasContent = true;
        }
    }
    // Also gives an empty paragraph its line. Spaces at the end stay in this span, but
    // visibleWidth leaves them out.
    lines.push_back({lineBegin, paragraph.end});
}

float alignedX(TextAlignment a, const Rect& rect, float width) {
    switch (a) {
        case TextAlignment::UpperCenter:
        case TextAlignment::MiddleCenter:
        case TextAlignment::LowerCenter: return rect.center().x - width * 0.5f;
        case TextAlignment::UpperRight:
        case TextAlignment::MiddleRight:
        case TextAlignment::LowerRight: return rect.xMax() - width;
        default: return rect.x;
    }
}

// The y of the first line's top. For a rectangle from 0 to 100 and a block 40 high, this is 100
// for upper, 70 for middle and 40 for lower alignment.
float blockTop(TextAlignment a, const Rect& rect, float height) {
    switch (a) {
        case TextAlignment::MiddleLeft:
        case TextAlignment::MiddleCenter:
        case TextAlignment::MiddleRight: return rect.center().y + height * 0.5f;
        case TextAlignment::LowerLeft:
        case TextAlignment::LowerCenter:
        case TextAlignment::LowerRight: return rect.y + height;
        default: return rect.yMax();
    }
}

}  // namespace

TextLayout layoutText(const std::string& text, const Font& font, const TextSettings& settings, const Rect& rect) {
    TextLayout layout;
    // A size that is negative or not finite becomes 0, whereas a spacing that is not finite
    // becomes 1.
    const float size = std::isfinite(settings.fontSize) ? std::max(settings.fontSize, 0.0f) : 0.0f;
    const float spacing = std::isfinite(settings.lineSpacing) ? std::max(settings.lineSpacing, 0.0f) : 1.0f;
    const Measure measure(font, size);
    std::vector<uint32_t> codepoints = decodeUtf8(text);
    // A carriage return of a Windows line end is not a character of the line.
    codepoints.erase(std::remove(codepoints.begin(), codepoints.end(), uint32_t('\r')), codepoints.end());

    std::vector<Span> spans;
    // A rectangle without width turns wrapping off, which would otherwise put nearly every
    // character on its own line.
    const bool wrap = settings.wrap && rect.width > 0;
    for (const Span& paragraph : paragraphsOf(codepoints)) {
        // Measured before wrapping, so it does not depend on the rectangle.
        layout.preferredWidth = std::max(layout.preferredWidth, measure.visibleWidth(codepoints, paragraph));
        if (wrap)
            wrapParagraph(codepoints, paragraph, rect.width, measure, spans);
        else
            spans.push_back(paragraph);
    }

    layout.lineHeight = font.lineHeight * size * spacing;
    layout.preferredHeight = layout.lineHeight * static_cast<float>(spans.size());
    size_t shown = spans.size();
    // A line height of 0 would divide by zero below. With height 50 and line height 20, floor(2.5)
    // shows 2 lines.
    if (settings.truncate && layout.lineHeight > 0) {
        float fit = std::floor((std::max(rect.height, 0.0f) + kFitSlack) / layout.lineHeight);
        shown = std::min(shown, static_cast<size_t>(fit));
        layout.truncated = shown < spans.size();
    }

    // Counts just the shown lines, so a truncated text is aligned by what remains of it.
    const float top = blockTop(settings.alignment, rect, layout.lineHeight * static_cast<float>(shown));
    for (size_t i = 0; i < shown; ++i) {
        const Span& span = spans[i];
        TextLine line;
        line.width = measure.visibleWidth(codepoints, span);
        line.x = alignedX(settings.alignment, rect, line.width);
        const float lineTop = top - layout.lineHeight * static_cast<float>(i);
        // The ascent is not multiplied by the line spacing, so extra spacing falls below the
        // characters.
        line.baseline = lineTop - font.ascent * size;
        line.firstGlyph = layout.glyphs.size();
        float pen = line.x;
        for (size_t c = span.begin; c < span.end; ++c) {
            const uint32_t cp = codepoints[c];
            appendUtf8(line.text, cp);
            const float advance = measure.of(cp);
            if (!isBreakingSpace(cp)) {
                TextGlyph glyph;
                glyph.codepoint = cp;
                if (const Glyph* g = font.find(cp)) {
                    // A box starts at its lower left corner, so the glyph's height is taken off
                    // its top edge at bearing.y above the baseline.
                    glyph.box = {pen + g->bearing.x * size, line.baseline + (g->bearing.y - g->size.y) * size,
                                 g->size.x * size, g->size.y * size};
                    glyph.uv = g->uv;
                    glyph.fromAtlas = font.atlas != nullptr;
                } else {
                    // A character the font lacks gets a box as wide as its advance and one
                    // unspaced line high, hanging from the line's top.
                    glyph.box = {pen, lineTop - font.lineHeight * size, advance, font.lineHeight * size};
                }
                layout.glyphs.push_back(glyph);
            }
            pen += advance;
        }
        line.glyphCount = layout.glyphs.size() - line.firstGlyph;
        layout.lines.push_back(std::move(line));
    }
    return layout;
}

}  // namespace fp
