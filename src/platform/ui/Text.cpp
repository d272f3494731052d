/*
 * Keeps a text's layout and rebuilds it when an input differs from the last build. The inputs are
 * public fields that can change without notice, so layout() gathers them into a key on every call
 * and compares it with the stored one. The field readers at the end map the names used in JSON to
 * enum values.
 */
#include "platform/ui/Text.h"

#include "platform/render/EnumField.h"
#include "platform/ui/RectTransform.h"

namespace fp {

// Every setting that layoutText reads must be compared here, or changing it would leave the old
// layout in use. Fonts are compared by pointer.
bool Text::Key::operator==(const Key& o) const {
    return text == o.text && font == o.font && settings.fontSize == o.settings.fontSize &&
           settings.alignment == o.settings.alignment && settings.wrap == o.settings.wrap &&
           settings.truncate == o.settings.truncate && settings.lineSpacing == o.settings.lineSpacing && rect == o.rect;
}

Text::Key Text::currentKey() const {
    Key key;
    key.text = text;
    key.font = font;
    key.settings.fontSize = static_cast<float>(fontSize);
    key.settings.alignment = alignment;
    key.settings.wrap = horizontalOverflow == HorizontalOverflow::Wrap;
    key.settings.truncate = verticalOverflow == VerticalOverflow::Truncate;
    key.settings.lineSpacing = lineSpacing;
    // Without a RectTransform the key keeps its default rectangle.
    if (const RectTransform* rt = rectTransform()) key.rect = rt->rect();
    return key;
}

const TextLayout& Text::layout() const {
    Key key = currentKey();
    // The flag forces the first build, since a current key could equal the default m_key.
    if (!m_hasLayout || !(key == m_key)) {
        // The key is moved away after this call because layoutText still reads from it. References
        // returned earlier see the new contents.
        m_layout = layoutText(key.text, fontInUse(), key.settings, key.rect);
        m_key = std::move(key);
        m_hasLayout = true;
    }
    return m_layout;
}

void FieldTraits<TextAlignment>::read(TextAlignment& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, TextAlignment> names[] = {
        {"upperLeft", TextAlignment::UpperLeft},   {"upperCenter", TextAlignment::UpperCenter},
        {"upperRight", TextAlignment::UpperRight}, {"middleLeft", TextAlignment::MiddleLeft},
        {"middleCenter", TextAlignment::MiddleCenter}, {"middleRight", TextAlignment::MiddleRight},
        {"lowerLeft", TextAlignment::LowerLeft},   {"lowerCenter", TextAlignment::LowerCenter},
        {"lowerRight", TextAlignment::LowerRight}};
    readNamedEnum(v, j, names);
}

void FieldTraits<Text::HorizontalOverflow>::read(Text::HorizontalOverflow& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, Text::HorizontalOverflow> names[] = {
        {"wrap", Text::HorizontalOverflow::Wrap}, {"overflow", Text::HorizontalOverflow::Overflow}};
    readNamedEnum(v, j, names);
}

void FieldTraits<Text::VerticalOverflow>::read(Text::VerticalOverflow& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, Text::VerticalOverflow> names[] = {
        {"overflow", Text::VerticalOverflow::Overflow}, {"truncate", Text::VerticalOverflow::Truncate}};
    readNamedEnum(v, j, names);
}

}  // namespace fp
