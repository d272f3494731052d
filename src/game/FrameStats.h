#pragma once
// Frame times of a run, and what the slow frames were doing. Each frame's time is the work of
// the frame (input, game, drawing, the picture on screen), not the wait for the next one.
//
// What a frame was doing is read off the game after the frame:
//   scene load    the scene changed in it;
//   build         a stage started in it (the menu gave way to play) or in the second after,
//                 while the holder panels make their buttons;
//   completion    the last piece went in, until the result screen has shown (two seconds)
//                 or was left for the menu;
//   first touch   the stage's first press, until that press is let go;
//   play          any other frame of a stage, and `other` any other frame at all.
// Where two apply, the one named first wins.
//
// Use:
//   FrameStats stats(engine);
//   ... after every frame: stats.frameEnded(seconds);
//   std::cout << stats.report();
#include <cstddef>
#include <string>
#include <vector>

namespace fp {

class Engine;
class Scene;

enum class FrameCause { Other, Play, FirstTouch, Completion, Build, SceneLoad };
const char* frameCauseName(FrameCause cause);

struct FrameSummary {
    size_t frames = 0;
    double median = 0, p95 = 0, p99 = 0, worst = 0;  // seconds
    FrameCause worstCause = FrameCause::Other;
};

// Names what each frame of the game was doing; call after every frame, in order.
class FrameCauseWatch {
public:
    explicit FrameCauseWatch(Engine& engine) : m_engine(engine) {}
    FrameCause afterFrame();

private:
    Engine& m_engine;
    const Scene* m_scene = nullptr;
    int m_state = -1;  // the puzzle state seen after the last frame
    double m_buildUntil = -1, m_completionUntil = -1;
    bool m_touchedThisStage = false, m_firstTouchHeld = false;
};

class FrameStats {
public:
    explicit FrameStats(Engine& engine) : m_watch(engine) {}

    // The frame that just ended took `seconds`.
    void frameEnded(double seconds) { record(seconds, m_watch.afterFrame()); }
    void record(double seconds, FrameCause cause);

    FrameSummary summary() const;
    // The same over only the frames of one kind.
    FrameSummary summaryOf(FrameCause cause) const;
    // "frames 1234, median 12.3 ms, p95 14.0 ms, p99 15.1 ms, worst 21.0 ms (completion)"
    std::string report() const;
    const std::vector<double>& seconds() const { return m_seconds; }
    const std::vector<FrameCause>& causes() const { return m_causes; }

    // Nearest-rank percentile (0..100) of the given times; 0 for none.
    static double percentile(std::vector<double> seconds, double percent);

private:
    FrameSummary summarize(const std::vector<size_t>& frames) const;

    FrameCauseWatch m_watch;
    std::vector<double> m_seconds;
    std::vector<FrameCause> m_causes;
};

}  // namespace fp
