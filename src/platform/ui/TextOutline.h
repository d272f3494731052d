#pragma once
// An outline around the text (or image) on the same node: the renderer draws the graphic again
// in `color`, shifted by `distance` in each diagonal direction, behind the graphic itself.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

class TextOutline : public ComponentOf<TextOutline> {
public:
    Color color{0, 0, 0, 0.5f};
    Vec2 distance{1, -1};
};

}  // namespace fp
