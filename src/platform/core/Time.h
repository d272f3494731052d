#pragma once
#include <cstdint>

namespace fp {

// Frame time: the wall time of the last frame, capped at 1/3 s. Tests drive a fixed step.
class Time {
public:
    static constexpr float kMaxDeltaTime = 1.0f / 3.0f;

    float deltaTime() const { return m_deltaTime; }
    double time() const { return m_time; }
    uint64_t frameCount() const { return m_frameCount; }

    void advance(float wallSeconds) {
        m_deltaTime = wallSeconds < 0 ? 0 : (wallSeconds > kMaxDeltaTime ? kMaxDeltaTime : wallSeconds);
        m_time += m_deltaTime;
        ++m_frameCount;
    }

private:
    float m_deltaTime = 0;
    double m_time = 0;
    uint64_t m_frameCount = 0;
};

}  // namespace fp
