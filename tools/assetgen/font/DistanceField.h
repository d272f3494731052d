#pragma once
// Signed distances from the edge of an anti-aliased coverage image: exact Euclidean distance
// transforms of the inside and the outside, refined by the coverage of the pixels on the edge.
#include <cstdint>
#include <vector>

namespace assetgen {

// Per pixel the distance in pixels from its centre to the shape's edge: negative inside
// (coverage of half or more), positive outside. `coverage` holds w * h bytes, row by row.
std::vector<float> signedDistance(const std::vector<uint8_t>& coverage, int w, int h);

}  // namespace assetgen
