#include "font/DistanceField.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

constexpr float kFar = 1e20f;

// One line of the squared distance transform of Felzenszwalb and Huttenlocher: out[q] is the
// smallest (q - p)^2 + f[p] over p. `v` and `z` are scratch space of n and n + 1 entries.
void transformLine(const float* f, float* out, int n, std::vector<int>& v, std::vector<float>& z) {
    auto meet = [f](int q, int p) {
        float fq = f[q] + static_cast<float>(q) * static_cast<float>(q);
        float fp = f[p] + static_cast<float>(p) * static_cast<float>(p);
        return (fq - fp) / (2.0f * static_cast<float>(q - p));
    };
    size_t k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    for (int q = 1; q < n; ++q) {
        // z[0] is lower than any meeting point (q - p >= 1 and f <= kFar), so k stays >= 0.
        float s = meet(q, v[k]);
        while (s <= z[k]) {
            --k;
            s = meet(q, v[k]);
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        float d = static_cast<float>(q - v[k]);
        out[q] = d * d + f[v[k]];
    }
}

// Squared distance from every pixel to the nearest pixel where `feature` is true.
std::vector<float> squaredDistanceTo(const std::vector<bool>& feature, int w, int h) {
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<float> grid(n);
    for (size_t i = 0; i < n; ++i) grid[i] = feature[i] ? 0.0f : kFar;
    const int longest = std::max(w, h);
    std::vector<float> line(static_cast<size_t>(longest)), result(static_cast<size_t>(longest));
    std::vector<int> v(static_cast<size_t>(longest));
    std::vector<float> z(static_cast<size_t>(longest) + 1);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) line[static_cast<size_t>(y)] = grid[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        transformLine(line.data(), result.data(), h, v, z);
        for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = result[static_cast<size_t>(y)];
    }
    for (int y = 0; y < h; ++y) {
        float* row = &grid[static_cast<size_t>(y) * static_cast<size_t>(w)];
        std::copy(row, row + w, line.begin());
        transformLine(line.data(), row, w, v, z);
    }
    return grid;
}

}  // namespace

std::vector<float> signedDistance(const std::vector<uint8_t>& coverage, int w, int h) {
    if (w <= 0 || h <= 0 || coverage.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return {};
    const size_t n = coverage.size();
    std::vector<bool> inside(n), outside(n);
    for (size_t i = 0; i < n; ++i) {
        inside[i] = coverage[i] >= 128;
        outside[i] = !inside[i];
    }
    std::vector<float> toInside = squaredDistanceTo(inside, w, h);
    std::vector<float> toOutside = squaredDistanceTo(outside, w, h);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        float d = inside[i] ? -(std::sqrt(toOutside[i]) - 0.5f) : std::sqrt(toInside[i]) - 0.5f;
        // On the edge the coverage says more than the distance to the next pixel centre.
        if (coverage[i] > 0 && coverage[i] < 255 && std::abs(d) <= 1.0f) d = 0.5f - static_cast<float>(coverage[i]) / 255.0f;
        out[i] = d;
    }
    return out;
}

}  // namespace assetgen
