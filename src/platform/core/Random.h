#pragma once
#include <cstdint>

namespace fp {

// Seedable uniform random numbers, the same sequence on every platform and standard library
// (std::uniform_int_distribution is not).
class Random {
public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t nextU64();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    float value();  // [0, 1]

private:
    uint64_t m_state[4]{};
};

}  // namespace fp
