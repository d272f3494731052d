/*
 * Supplies the rows of button scales that are set by hand, one value per piece; for other stages
 * the list is empty.
 */
#include "models/ButtonScales.h"

#include <cstddef>
#include <utility>

namespace assetgen {

namespace {

// Expands {value, count} pairs in order: {90, 4} becomes four entries of 90.
std::vector<int> repeated(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    for (const auto& [value, count] : runs) out.insert(out.end(), static_cast<std::size_t>(count), value);
    return out;
}

}  // namespace

std::vector<int> fixedButtonScales(int stage) {
    switch (stage) {
        case 0:  // Easy Triceratops
            return {40, 40, 30, 25, 35, 35, 35, 30, 60, 30, 30, 40, 40};
        case 7:  // Normal Apatosaurus
            return {30, 30, 30, 30, 22, 25, 25, 25, 60, 60, 20, 20, 20, 20, 20, 18, 25, 22, 22, 18, 18, 17, 20};
        case 16:  // Hard Tyrannosaurus
            // The counts add up to 48, the pieces of this stage.
            return repeated({{90, 4}, {40, 4}, {60, 12}, {40, 8}, {60, 5}, {40, 15}});
        default:
            return {};
    }
}

}  // namespace assetgen
