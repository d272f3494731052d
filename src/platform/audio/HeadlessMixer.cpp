/*
 * Mixes sound into memory and keeps the samples and a list of voice events for tests to look at.
 * Once installed, it is driven by two engine hooks: one notes the game time for stamping events,
 * the other mixes as much sound as the frame lasted. The voice callbacks turn starts and ends into
 * events, with m_live holding what is needed to describe a voice when it ends.
 */
#include "platform/audio/HeadlessMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace fp {

HeadlessMixer::HeadlessMixer(int outputRate) : SoftwareMixer(outputRate) {}

std::shared_ptr<HeadlessMixer> HeadlessMixer::install(Engine& engine, int outputRate) {
    auto mixer = std::make_shared<HeadlessMixer>(outputRate);
    engine.setService<AudioMixer>(mixer);
    // The hooks hold the mixer weakly, so they do not keep it alive and do nothing once it is
    // gone.
    std::weak_ptr<HeadlessMixer> weak = mixer;
    Engine* e = &engine;  // the hooks belong to the engine, so it outlives them
    engine.addFrameHook(Engine::Phase::PointerEvents, [weak, e] {
        if (auto m = weak.lock()) {
            m->m_hasGameTime = true;
            m->m_gameTime = e->time().time();
        }
    });
    engine.addFrameHook(Engine::Phase::Draw, [weak, e] {
        if (auto m = weak.lock()) m->mixFrameTime(e->time().deltaTime());
    });
    return mixer;
}

// Until the hook has noted a game time, the clock is the sound mixed so far: 24000 frames at a
// rate of 48000 are 0.5 seconds.
double HeadlessMixer::now() const {
    return m_hasGameTime ? m_gameTime : static_cast<double>(m_mixedFrames) / outputRate();
}

// The fraction of a frame is carried over so that sound does not fall behind game time. At 44100,
// steps of 1/32 second make 1378.125 frames: 1378 are mixed, and the eighth step adds one more.
void HeadlessMixer::mixFrameTime(float seconds) {
    m_pendingFrames += static_cast<double>(seconds) * outputRate();
    auto frames = static_cast<size_t>(std::floor(m_pendingFrames));
    m_pendingFrames -= static_cast<double>(frames);
    mix(frames);
}

// Two samples per frame, left and right. The returned buffer is overwritten by the next call.
const std::vector<float>& HeadlessMixer::mix(size_t frames) {
    m_lastMix.resize(2 * frames);
    mixInto(m_lastMix.data(), frames);
    // Counted after mixing, so without game time now() still gives the block's start while mixInto
    // runs.
    m_mixedFrames += frames;
    const auto maxSamples = static_cast<size_t>(kMaxRecordedSeconds * outputRate()) * 2;
    m_recording.insert(m_recording.end(), m_lastMix.begin(), m_lastMix.end());
    // Trimmed a second at a time, so a long run does not move the whole recording every frame.
    if (m_recording.size() > maxSamples + 2 * static_cast<size_t>(outputRate()))
        m_recording.erase(m_recording.begin(),
                          m_recording.begin() + static_cast<std::ptrdiff_t>(m_recording.size() - maxSamples));
    return m_lastMix;
}

std::vector<AudioEvent> HeadlessMixer::eventsOf(AudioEvent::Kind kind, const std::string& clip) const {
    std::vector<AudioEvent> out;
    for (auto& e : m_events)
        if (e.kind == kind && e.clip == clip) out.push_back(e);
    return out;
}

// The largest distance from zero: -0.8 and 0.5 give 0.8, no samples give 0.
float HeadlessMixer::peak(const std::vector<float>& samples) {
    float p = 0;
    for (float s : samples) p = std::max(p, std::fabs(s));
    return p;
}

// A full list loses its older half at once, so that later events do not each shift the whole list.
void HeadlessMixer::record(AudioEvent event) {
    if (m_events.size() >= kMaxRecordedEvents)
        m_events.erase(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(kMaxRecordedEvents / 2));
    m_events.push_back(std::move(event));
}

void HeadlessMixer::onVoiceStarted(const Voice& voice, const VoiceStart& start) {
    // Name and path are copied as text, because the node may be gone when the voice ends.
    VoiceInfo info{voice.id, start.clip->name, start.source, start.source ? start.source->path() : std::string()};
    record({AudioEvent::Kind::Started, voice.id, info.clip, info.source, info.sourcePath, voice.oneShot, voice.loop,
            isMuted(), now()});
    m_live.push_back(std::move(info));
}

void HeadlessMixer::onVoiceEnded(const Voice& voice, EndReason reason) {
    auto it = std::find_if(m_live.begin(), m_live.end(), [&](const VoiceInfo& i) { return i.voice == voice.id; });
    // A voice with no entry in m_live leaves no event.
    if (it == m_live.end()) return;
    // Recorded before the erase, as the event is built from the entry. Any reason other than
    // Stopped counts as Finished.
    record({reason == EndReason::Stopped ? AudioEvent::Kind::Stopped : AudioEvent::Kind::Finished, voice.id, it->clip,
            it->source, it->sourcePath, voice.oneShot, voice.loop, isMuted(), now()});
    m_live.erase(it);
}

}  // namespace fp
