/*
 * Sorts each finished frame under a cause and boils the collected frame times down to a median,
 * high percentiles and a worst frame. The watch compares the scene and puzzle state after a frame
 * with those of the frame before, so it has to be called once per frame, in order. The times and
 * causes go into two parallel lists that share an index. Summaries pick indices from those lists,
 * and the text report is built from the summary of them all.
 */
#include "game/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "platform/core/Engine.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {
constexpr double kBuildSeconds = 1.0;       // the holder panels make one button per frame
constexpr double kCompletionSeconds = 2.0;  // the last fit, a second's wait, the finished dinosaur
// Held as int so that they compare with m_state, which starts at -1 for no state seen yet.
constexpr int kPlay = static_cast<int>(PuzzleManager::PuzzleState::Play);
constexpr int kMenu = static_cast<int>(PuzzleManager::PuzzleState::Menu);
constexpr int kResult = static_cast<int>(PuzzleManager::PuzzleState::Result);

std::string milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000.0);
    return text;
}
}  // namespace

const char* frameCauseName(FrameCause cause) {
    switch (cause) {
        case FrameCause::SceneLoad: return "scene load";
        case FrameCause::Build: return "build";
        case FrameCause::Completion: return "completion";
        case FrameCause::FirstTouch: return "first touch";
        case FrameCause::Play: return "play";
        case FrameCause::Other: break;
    }
    // Reached for Other, and for a value outside the enum.
    return "other";
}

FrameCause FrameCauseWatch::afterFrame() {
    const double now = m_engine.time().time();
    const int state = static_cast<int>(PuzzleManager::puzzleState);
    const int before = m_state;
    // The old state is saved in `before` first; the transitions below need both.
    m_state = state;
    // m_scene starts as null, so the first frame that has a scene counts as a scene load.
    const bool sceneChanged = m_engine.scene() != m_scene;
    m_scene = m_engine.scene();

    // Only the step from Menu to Play opens the build window and rearms the first touch.
    if (state == kPlay && before == kMenu) {
        m_buildUntil = now + kBuildSeconds;
        m_touchedThisStage = false;
    }
    if (state == kResult && before == kPlay) m_completionUntil = now + kCompletionSeconds;
    if (state != kResult) m_completionUntil = -1;  // the result screen was left for the menu
    const Input& input = m_engine.input();
    bool firstTouch = false;
    if (state == kPlay && !m_touchedThisStage && input.getButtonDown("Fire1")) {
        m_touchedThisStage = true;
        m_firstTouchHeld = true;
    }
    // The frame in which the press is let go still counts as first touch; the flag drops for the
    // next one.
    if (m_firstTouchHeld) {
        firstTouch = true;
        if (!input.getButton("Fire1")) m_firstTouchHeld = false;
    }

    // All the tracking above is done before the first return, so a frame claimed by a stronger
    // cause still updates it. A press 0.5 s into a stage is reported as build, and if still held
    // at 1.1 s it becomes first touch.
    if (sceneChanged) return FrameCause::SceneLoad;
    if (now <= m_buildUntil) return FrameCause::Build;
    if (now <= m_completionUntil) return FrameCause::Completion;
    if (firstTouch) return FrameCause::FirstTouch;
    return state == kPlay ? FrameCause::Play : FrameCause::Other;
}

void FrameStats::record(double seconds, FrameCause cause) {
    // A time that is negative or not finite is stored as 0 rather than dropped, which keeps both
    // lists the same length.
    m_seconds.push_back(std::isfinite(seconds) && seconds > 0 ? seconds : 0.0);
    m_causes.push_back(cause);
}

// Takes the list by value because it sorts it; the caller's order matters elsewhere.
double FrameStats::percentile(std::vector<double> seconds, double percent) {
    if (seconds.empty()) return 0;
    std::sort(seconds.begin(), seconds.end());
    // With 10 times, 95 percent gives ceil(9.5) = 10, so index 9, the largest; 50 percent gives
    // rank 5, index 4. Zero percent gives rank 0, which maps to the smallest.
    const double rank = std::ceil(std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(seconds.size()));
    const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return seconds[std::min(index, seconds.size() - 1)];
}

FrameSummary FrameStats::summarize(const std::vector<size_t>& frames) const {
    FrameSummary s;
    s.frames = frames.size();
    // Returns zeros and the cause Other; front() below needs at least one frame.
    if (frames.empty()) return s;
    std::vector<double> times;
    times.reserve(frames.size());
    size_t worst = frames.front();
    for (size_t f : frames) {
        times.push_back(m_seconds[f]);
        // The strict comparison keeps the earliest frame when several tie for worst.
        if (m_seconds[f] > m_seconds[worst]) worst = f;
    }
    s.median = percentile(times, 50);
    s.p95 = percentile(times, 95);
    s.p99 = percentile(times, 99);
    s.worst = m_seconds[worst];
    s.worstCause = m_causes[worst];
    return s;
}

FrameSummary FrameStats::summary() const {
    std::vector<size_t> all(m_seconds.size());
    std::iota(all.begin(), all.end(), size_t{0});
    return summarize(all);
}

FrameSummary FrameStats::summaryOf(FrameCause cause) const {
    std::vector<size_t> frames;
    for (size_t f = 0; f < m_causes.size(); ++f)
        if (m_causes[f] == cause) frames.push_back(f);
    return summarize(frames);
}

std::string FrameStats::report() const {
    const FrameSummary s = summary();
    if (s.frames == 0) return "frames 0\n";
    return "frames " + std::to_string(s.frames) + ", median " + milliseconds(s.median) + ", p95 " +
           milliseconds(s.p95) + ", p99 " + milliseconds(s.p99) + ", worst " + milliseconds(s.worst) + " (" +
           frameCauseName(s.worstCause) + ")\n";
}

}  // namespace fp
