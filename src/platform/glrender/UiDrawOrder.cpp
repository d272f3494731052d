#include "platform/glrender/UiDrawOrder.h"

#include <algorithm>
#include <numeric>

namespace fp {

namespace {

// Past this many elements the pairwise overlap test costs more than the draw calls it saves.
constexpr size_t kMaxPlannedElements = 2048;

bool overlaps(const UiElementBox& a, const UiElementBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

std::vector<size_t> planUiDrawOrder(const std::vector<UiElementBox>& elements) {
    std::vector<size_t> order(elements.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (elements.size() > kMaxPlannedElements) return order;
    std::vector<size_t> layer(elements.size(), 0);
    for (size_t i = 0; i < elements.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (overlaps(elements[i], elements[j]))
                layer[i] = std::max(layer[i], layer[j] + (elements[i].look == elements[j].look ? 0 : 1));
    // Looks within a layer in the order they first appear, so the result does not depend on
    // texture names.
    std::vector<size_t> firstOfLook(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        firstOfLook[i] = i;
        for (size_t j = 0; j < i; ++j)
            if (layer[j] == layer[i] && elements[j].look == elements[i].look) {
                firstOfLook[i] = firstOfLook[j];
                break;
            }
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (layer[a] != layer[b]) return layer[a] < layer[b];
        return firstOfLook[a] < firstOfLook[b];
    });
    return order;
}

size_t countUiDrawCalls(const std::vector<UiElementBox>& elements, const std::vector<size_t>& order) {
    size_t calls = 0;
    for (size_t k = 0; k < order.size(); ++k)
        if (k == 0 || elements[order[k]].look != elements[order[k - 1]].look) ++calls;
    return calls;
}

}  // namespace fp
