#pragma once
// What a canvas draws on a node's rectangle: pictures and texts. A graphic with raycastTarget
// set takes pointer events and shows up in hit tests; its colour's alpha plays no part there.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

protected:
    Graphic() = default;
    Graphic(const Graphic& other) = default;
};

}  // namespace fp
