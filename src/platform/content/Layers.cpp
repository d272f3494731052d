/*
 * Turns layer entries of content JSON into layer numbers and 32-bit masks, throwing a ContentError
 * that quotes the offending value. Both list forms of a mask pass each entry through readLayer, so
 * names and numbers can mix in one list.
 */
#include "platform/content/Layers.h"

#include <utility>

namespace fp {

namespace {

constexpr int kLayerCount = 32;
constexpr std::pair<const char*, int> kLayerNames[] = {{"Default", 0}, {"UI", 5}};

std::string knownNames() {
    std::string names;
    for (const auto& [name, layer] : kLayerNames) names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
    return names;
}

uint32_t maskOfList(const Json& list) {
    if (!list.is_array()) throw ContentError("expected a list of layers, found " + list.dump());
    uint32_t mask = 0;
    // readLayer has limited the shift to 0..31, and a repeated layer just sets its bit again:
    // ["UI", 0] gives 32 | 1 = 33.
    for (const Json& layer : list) mask |= 1u << readLayer(layer);
    return mask;
}

}  // namespace

int readLayer(const Json& j) {
    if (j.is_number_integer()) {
        const long long layer = j.get<long long>();
        if (layer >= 0 && layer < kLayerCount) return static_cast<int>(layer);
    } else if (j.is_string()) {
        for (const auto& [name, layer] : kLayerNames)
            if (j.get_ref<const std::string&>() == name) return layer;
    }
    throw ContentError("expected a layer (" + knownNames() + " or a whole number 0..31), found " + j.dump());
}

void readLayerMask(uint32_t& mask, const Json& j) {
    if (j.is_number_integer()) {
        const long long bits = j.get<long long>();
        if (bits < 0 || bits > static_cast<long long>(UINT32_MAX))
            throw ContentError("expected a layer mask of 32 bits, found " + j.dump());
        mask = static_cast<uint32_t>(bits);
    } else if (j.is_object() && j.size() == 1 && j.contains("except")) {
        // An empty list inverts to every layer; ["UI"] clears only bit 5, giving 0xFFFFFFDF. A
        // second key beside "except" ends in the error below.
        mask = ~maskOfList(j["except"]);
    } else if (j.is_array()) {
        mask = maskOfList(j);
    } else {
        throw ContentError("expected a layer mask: a list of layers, {\"except\": [layers]} or a number, found " +
                           j.dump());
    }
}

}  // namespace fp
