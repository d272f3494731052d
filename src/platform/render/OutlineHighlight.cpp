/*
 * Searches from a node up through its parents for an outline; a disabled one does not hide those
 * above it.
 */
#include "platform/render/OutlineHighlight.h"

#include "platform/core/Node.h"

namespace fp {

const OutlineHighlight* OutlineHighlight::affecting(const Node& node) {
    for (const Node* n = &node; n; n = n->parent()) {
        auto* outline = n->getComponent<OutlineHighlight>();
        if (outline && outline->isActiveAndEnabled()) return outline;
    }
    return nullptr;
}

}  // namespace fp
