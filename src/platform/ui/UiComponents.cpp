#include "platform/ui/UiComponents.h"

#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextOutline.h"

// The UI components as content names them, with their fields:
//   Canvas         camera, planeDistance, referenceResolution [w, h], screenMatchMode "height" |
//                  "expand", sortingOrder
//   RectTransform  anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta   (all [x, y])
//   Image          color, raycastTarget, sprite (a picture), imageType "simple" | "filled",
//                  fillMethod "horizontal" | "vertical" | "radial360", fillOrigin, fillClockwise,
//                  fillAmount
//   Text           color, raycastTarget, text, font (required), fontSize, alignment ("upperLeft" ...
//                  "lowerRight"), horizontalOverflow "wrap" | "overflow",
//                  verticalOverflow "overflow" | "truncate", lineSpacing
//   TextOutline    color, distance
//   Button         interactable, onClick (a list of bindings), targetGraphic, normalColor,
//                  pressedColor, disabledColor
//   ScrollRect     content, viewport, horizontal, vertical, draggable
//   RectMask       (no fields)
namespace fp {

namespace {
template <class G>
TypeBuilder<G>& addGraphicFields(TypeBuilder<G>& builder) {
    builder.template field<Color>("color", &Graphic::color);
    builder.template field<bool>("raycastTarget", &Graphic::raycastTarget);
    return builder;
}
}  // namespace

void registerUiComponents(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas")
        .field("camera", &Canvas::camera)
        .field("planeDistance", &Canvas::planeDistance)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("sortingOrder", &Canvas::sortingOrder);

    registry.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::m_anchorMin)
        .field("anchorMax", &RectTransform::m_anchorMax)
        .field("pivot", &RectTransform::m_pivot)
        .field("anchoredPosition", &RectTransform::m_anchoredPosition)
        .field("sizeDelta", &RectTransform::m_sizeDelta);

    auto image = registry.add<Image>("Image");
    addGraphicFields(image)
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::type)  // "type" names the component in content
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillAmount", &Image::fillAmount);

    auto text = registry.add<Text>("Text");
    addGraphicFields(text)
        .field("text", &Text::text)
        .requiredField("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("horizontalOverflow", &Text::horizontalOverflow)
        .field("verticalOverflow", &Text::verticalOverflow)
        .field("lineSpacing", &Text::lineSpacing);

    registry.add<TextOutline>("TextOutline").field("color", &TextOutline::color).field("distance", &TextOutline::distance);

    registry.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("targetGraphic", &Button::targetGraphic)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor);

    registry.add<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("draggable", &ScrollRect::draggable);

    registry.add<RectMask>("RectMask");
}

}  // namespace fp
