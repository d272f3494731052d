#pragma once
// While attached (and enabled), the renderer draws an outline around the meshes of this node
// and of the nodes below it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

class Node;

class OutlineHighlight : public ComponentOf<OutlineHighlight> {
public:
    Color color{1.0f, 0.85f, 0.2f, 1.0f};
    float width = 4.0f;  // screen pixels

    // The outline that applies to a node's meshes: the nearest active one on the node or above.
    static const OutlineHighlight* affecting(const Node& node);
};

}  // namespace fp
