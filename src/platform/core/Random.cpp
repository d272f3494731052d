/*
 * Produces repeatable random numbers: setSeed fills four state words, nextU64 steps them, and both
 * range overloads and value draw on nextU64.
 */
#include "platform/core/Random.h"

namespace fp {

namespace {
uint64_t splitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::setSeed(uint64_t seed) {
    // splitMix64 advances seed on each call, so the four words differ and are never all zero, a
    // state nextU64 could not leave.
    for (auto& s : m_state) s = splitMix64(seed);
}

uint64_t Random::nextU64() {  // xoshiro256**
    uint64_t result = rotl(m_state[1] * 5, 7) * 9;
    uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotl(m_state[3], 45);
    return result;
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // limit is a multiple of span, so each remainder is equally likely; for span 6 the top four
    // values are redrawn.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;  // reject the biased tail
    uint64_t r;
    do {
        r = nextU64();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

// Keeps 24 bits, which a float holds exactly, so the result stays below 1.
float Random::value() { return static_cast<float>(nextU64() >> 40) / static_cast<float>(1ull << 24); }

float Random::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace fp
