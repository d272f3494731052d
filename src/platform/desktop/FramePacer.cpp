#include "platform/desktop/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace fp {

namespace {
// A frame this much shorter than the cap's period did not wait for the display.
constexpr double kFastFraction = 0.75;
constexpr double kDefaultFramesPerSecond = 60.0;
}  // namespace

FramePacer::FramePacer(double maxFramesPerSecond) {
    double fps = std::isfinite(maxFramesPerSecond) && maxFramesPerSecond > 0 ? maxFramesPerSecond
                                                                             : kDefaultFramesPerSecond;
    m_period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
}

void FramePacer::setVsync(bool accepted) {
    m_vsync = accepted;
    m_capping = !accepted;
    m_probed = m_fastFrames = 0;
}

void FramePacer::restart(Clock::time_point now) {
    m_last = now;
    m_frameStart = now;
    m_started = true;
}

FramePacer::FrameEnd FramePacer::frameEnded(Clock::time_point now) {
    FrameEnd end;
    end.wakeAt = now;
    if (!m_started) {
        restart(now);
        end.seconds = std::chrono::duration<double>(m_period).count();
        return end;
    }
    const Clock::duration took = now - m_last;
    end.seconds = std::max(0.0, std::chrono::duration<double>(took).count());
    m_last = now;
    if (m_vsync && !m_capping && m_probed < kProbeFrames) {
        ++m_probed;
        if (took < std::chrono::duration_cast<Clock::duration>(m_period * kFastFraction)) ++m_fastFrames;
        if (m_probed == kProbeFrames && m_fastFrames * 2 > kProbeFrames) m_capping = true;
    }
    if (!m_capping) return end;
    // The next frame starts one period after this one was due to start, or at once when this
    // one ran long: no sleeping on top of a slow frame, and no rushing to catch up after it.
    const Clock::time_point due = m_frameStart + m_period;
    m_frameStart = now < due ? due : now;
    end.wakeAt = m_frameStart;
    return end;
}

}  // namespace fp
