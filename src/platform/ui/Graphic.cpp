/*
 * Finds the rectangle on a graphic's own node, giving nullptr while it has no node.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Node.h"
#include "platform/ui/ComponentLookup.h"
#include "platform/ui/RectTransform.h"

namespace fp {

RectTransform* Graphic::rectTransform() const { return node() ? exactComponent<RectTransform>(*node()) : nullptr; }

}  // namespace fp
