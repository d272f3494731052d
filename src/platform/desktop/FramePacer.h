#pragma once
// Frame pacing: the display's vertical sync when the system really has it, else our own cap
// (Xvfb and some drivers accept a swap interval and then do not wait). While vsync is asked
// for, the first frames are timed: when most of them come much faster than the cap allows,
// the swap does not wait, and the cap takes over for good.
#include <chrono>

namespace fp {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kProbeFrames = 30;

    explicit FramePacer(double maxFramesPerSecond = 60.0);

    // Whether the swap interval was accepted (then the swap is trusted until timing says no).
    void setVsync(bool accepted);
    // The wall time of the frame that ends now (seconds since the last call), and the time
    // point to sleep until before the next frame starts (now when no wait is needed).
    struct FrameEnd {
        double seconds = 0;
        Clock::time_point wakeAt;
    };
    FrameEnd frameEnded(Clock::time_point now);
    // Starts timing afresh (after the window was hidden): the next frame is not one long frame.
    void restart(Clock::time_point now);

    bool capping() const { return m_capping; }
    bool vsyncTrusted() const { return m_vsync && !m_capping; }
    Clock::duration period() const { return m_period; }

private:
    Clock::duration m_period;
    bool m_vsync = false;
    bool m_capping = true;
    bool m_started = false;
    Clock::time_point m_last;
    Clock::time_point m_frameStart;  // when the current frame was due to start
    int m_probed = 0;
    int m_fastFrames = 0;
};

}  // namespace fp
