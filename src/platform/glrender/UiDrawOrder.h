#pragma once
// The order in which UI elements are drawn so that as few draw calls as possible keep what a
// person sees. Elements are listed back to front (hierarchy order); each has a look (texture
// and clip rectangle: one draw call draws one look) and a screen box. An element goes into the
// earliest layer above every earlier element it overlaps: the same layer as an overlapped
// element of its own look, the layer after one of another look. Within a layer, elements of
// one look are drawn together, in their original order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace fp {

struct UiElementBox {
    uint64_t look = 0;
    Vec2 min{0, 0};
    Vec2 max{0, 0};
};

// Element indices in draw order; consecutive elements of the same look share a draw call.
std::vector<size_t> planUiDrawOrder(const std::vector<UiElementBox>& elements);

// How many draw calls that order takes.
size_t countUiDrawCalls(const std::vector<UiElementBox>& elements, const std::vector<size_t>& order);

}  // namespace fp
