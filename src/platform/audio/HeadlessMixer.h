#pragma once
// The mixer of headless runs (tests, tools, benchmarks): mixes into memory instead of a sound
// device and records every voice that starts and ends, so tests can assert what was heard.
// Muted, it records what the speaker would give: silence; the voices' events are still
// recorded, marked as muted.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoftwareMixer.h"

namespace fp {

class Engine;

struct AudioEvent {
    enum class Kind { Started, Stopped, Finished };
    Kind kind = Kind::Started;
    VoiceId voice = 0;
    std::string clip;        // the clip's name
    const Node* source = nullptr;  // identity only: the node may be gone since
    std::string sourcePath;  // the node's path when the voice started
    bool oneShot = false;
    bool loop = false;
    bool muted = false;  // the mixer was muted then: the voice runs, but is not heard meanwhile
    double time = 0;  // game time (seconds mixed, when not installed in an engine)
};

class HeadlessMixer : public SoftwareMixer {
public:
    // Keeps at most this much of the mixed sound (the oldest part goes first).
    static constexpr double kMaxRecordedSeconds = 30.0;
    // Keeps at most this many voice events (the oldest half goes first), so a long headless run
    // stays in flat memory.
    static constexpr size_t kMaxRecordedEvents = 4096;

    explicit HeadlessMixer(int outputRate = 44100);

    // Makes a mixer the engine's AudioMixer service that mixes each frame's worth of sound
    // while the frame is drawn.
    static std::shared_ptr<HeadlessMixer> install(Engine& engine, int outputRate = 44100);

    // Mixes `frames` stereo frames now and returns them (also appended to recording()).
    const std::vector<float>& mix(size_t frames);
    const std::vector<float>& lastMix() const { return m_lastMix; }
    // Interleaved stereo of everything mixed since the last clearRecording().
    const std::vector<float>& recording() const { return m_recording; }
    void clearRecording() { m_recording.clear(); }

    const std::vector<AudioEvent>& events() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    // Events of one kind for one clip name, in order.
    std::vector<AudioEvent> eventsOf(AudioEvent::Kind kind, const std::string& clip) const;

    // Largest absolute sample of an interleaved buffer.
    static float peak(const std::vector<float>& samples);

protected:
    void onVoiceStarted(const Voice& voice, const VoiceStart& start) override;
    void onVoiceEnded(const Voice& voice, EndReason reason) override;

private:
    struct VoiceInfo {
        VoiceId voice;
        std::string clip;
        const Node* source;
        std::string sourcePath;
    };
    double now() const;
    void mixFrameTime(float seconds);
    void record(AudioEvent event);

    std::vector<float> m_lastMix;
    std::vector<float> m_recording;
    std::vector<AudioEvent> m_events;
    std::vector<VoiceInfo> m_live;
    uint64_t m_mixedFrames = 0;
    double m_pendingFrames = 0;
    bool m_hasGameTime = false;
    double m_gameTime = 0;
};

}  // namespace fp
