// Frame pacing: trusts vsync only while the swap really waits, otherwise sleeps to the cap,
// one period after another, without rushing to catch up after a long frame.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/desktop/FramePacer.h"

namespace fp {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;
using std::chrono::microseconds;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs frames that take `work` each, sleeping as the pacer says; records the frame times.
struct PacedRun {
    FramePacer pacer{60};
    Clock::time_point now{};
    std::vector<double> frameSeconds;
    // Time is simulated: work and sleep only move now forward, so nothing really waits. A recorded
    // time runs from one end of work to the next and so includes the sleep after the previous
    // frame.
    void frames(int n, Clock::duration work, bool sleep = true) {
        for (int i = 0; i < n; ++i) {
            now += work;
            FramePacer::FrameEnd end = pacer.frameEnded(now);
            frameSeconds.push_back(end.seconds);
            if (sleep && end.wakeAt > now) now = end.wakeAt;
        }
    }
};

TEST(FramePacer, SwapThatDoesNotWaitIsFoundOutAndTheCapTakesOver) {
    PacedRun run;
    run.pacer.setVsync(true);
    run.frames(5, milliseconds(2));
    EXPECT_FALSE(run.pacer.capping()) << "trusted while it is being timed";
    EXPECT_LT(run.frameSeconds.back(), 0.005);
    // Frames of 2 ms are far shorter than the 16.7 ms period, which shows that the swap is not
    // waiting. Once enough have been timed, the cap has to take over.
    run.frames(FramePacer::kProbeFrames, milliseconds(2));
    EXPECT_TRUE(run.pacer.capping());
    EXPECT_FALSE(run.pacer.vsyncTrusted());
    run.frames(10, milliseconds(2));
    EXPECT_NEAR(run.frameSeconds.back(), 1.0 / 60, 1e-4);
}

TEST(FramePacer, RealVsyncIsTrustedAndNeverSleptOn) {
    PacedRun run;
    run.pacer.setVsync(true);
    for (int i = 0; i < 3 * FramePacer::kProbeFrames; ++i) {
        // Moving the clock by a full period plays the part of a swap that waits. The wake time
        // must equal now during the probe and after it, or the frame would be delayed twice.
        run.now += microseconds(16667);
        FramePacer::FrameEnd end = run.pacer.frameEnded(run.now);
        EXPECT_EQ(end.wakeAt, run.now);
    }
    EXPECT_TRUE(run.pacer.vsyncTrusted());
    // A few slow frames (loading) among them do not hide a swap that waits.
    PacedRun mixed;
    mixed.pacer.setVsync(true);
    mixed.frames(5, milliseconds(200));
    mixed.frames(FramePacer::kProbeFrames, microseconds(16667));
    EXPECT_FALSE(mixed.pacer.capping());
}

TEST(FramePacer, CapSpacesFramesOnePeriodApartAndDoesNotCatchUpAfterALongFrame) {
    PacedRun run;
    run.pacer.setVsync(false);
    run.frames(5, milliseconds(3));
    EXPECT_NEAR(run.frameSeconds.back(), 1.0 / 60, 1e-4);
    run.frames(1, milliseconds(100));  // a long frame
    // The frame before ended its 3 ms of work and then slept the rest of its period, about 13.7
    // ms. With 100 ms of work after that, the measured time is about 113.7 ms.
    EXPECT_NEAR(run.frameSeconds.back(), 0.1 + 1.0 / 60 - 0.003, 1e-3);
    const Clock::time_point afterLong = run.now;
    // The long frame overran its period and got no sleep, so afterLong is its end. The next wake
    // comes 16.7 ms after that; keeping to the old schedule would let several frames run without
    // waiting.
    FramePacer::FrameEnd next = run.pacer.frameEnded(run.now += milliseconds(3));
    EXPECT_NEAR(ms(next.wakeAt - afterLong), 1000.0 / 60, 0.1) << "one period after the long frame, not a burst";
}

TEST(FramePacer, FramesThatTakeLongerThanThePeriodAreNotDelayed) {
    PacedRun run;
    run.pacer.setVsync(false);
    run.frames(3, milliseconds(25));
    FramePacer::FrameEnd end = run.pacer.frameEnded(run.now += milliseconds(25));
    // 25 ms of work is already past the 16.7 ms period, so there is nothing left to sleep.
    EXPECT_EQ(end.wakeAt, run.now);
    EXPECT_NEAR(end.seconds, 0.025, 1e-6);
}

TEST(FramePacer, RestartAfterHidingGivesAnOrdinaryFrameNotTheTimeAway) {
    PacedRun run;
    run.pacer.setVsync(false);
    run.frames(3, milliseconds(3));
    run.now += std::chrono::seconds(30);
    // Moves the pacer's starting point to the present; without it the next frame would report more
    // than 30 seconds.
    run.pacer.restart(run.now);
    run.frames(1, milliseconds(3));
    EXPECT_LT(run.frameSeconds.back(), 0.02);
}

TEST(FramePacer, NonsenseFrameRatesFallBackToSixty) {
    for (double fps : {0.0, -5.0, double(NAN), double(INFINITY)}) EXPECT_NEAR(ms(FramePacer(fps).period()), 1000.0 / 60, 0.01) << fps;
    // A usable rate must be kept, so 30 gives 33.3 ms and not the fallback's 16.7.
    EXPECT_NEAR(ms(FramePacer(30).period()), 1000.0 / 30, 0.01);
}

}  // namespace
}  // namespace fp
