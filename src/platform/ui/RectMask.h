#pragma once
// Clips everything below its node to its node's rectangle, for drawing and for hit tests: the
// viewport of a scroll view, so that list entries scrolled out of it can neither be seen nor
// pressed.
#include "platform/core/Component.h"

namespace fp {

class RectMask final : public ComponentOf<RectMask> {};

}  // namespace fp
