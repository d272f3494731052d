#pragma once
// A text on a node's rectangle, laid out by TextLayout with the text's font (or fallback
// metrics while it has none). The layout is worked out again whenever the text, its settings or
// its rectangle change.
#include <memory>
#include <string>

#include "platform/core/Registry.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace fp {

class Text : public ComponentOf<Text, Graphic> {
public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Overflow, Truncate };

    std::string text;
    std::shared_ptr<Font> font;
    int fontSize = 14;
    TextAlignment alignment = TextAlignment::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;
    float lineSpacing = 1.0f;

    Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }

    const Font& fontInUse() const { return font ? *font : Font::fallback(); }
    const TextLayout& layout() const;
    float preferredWidth() const { return layout().preferredWidth; }
    float preferredHeight() const { return layout().preferredHeight; }

private:
    struct Key {
        std::string text;
        std::shared_ptr<Font> font;  // held, so that a new font never passes for the old one
        TextSettings settings;
        Rect rect;
        bool operator==(const Key& o) const;
    };
    Key currentKey() const;

    mutable Key m_key;
    mutable TextLayout m_layout;
    mutable bool m_hasLayout = false;
};

template <>
struct FieldTraits<TextAlignment> {
    static void read(TextAlignment& v, const Json& j, FieldContext&);
};
template <>
struct FieldTraits<Text::HorizontalOverflow> {
    static void read(Text::HorizontalOverflow& v, const Json& j, FieldContext&);
};
template <>
struct FieldTraits<Text::VerticalOverflow> {
    static void read(Text::VerticalOverflow& v, const Json& j, FieldContext&);
};

}  // namespace fp
