/*
 * Starts, follows and stops the mixer voices of one source. The clip has a single voice, while
 * one-shots are kept in a list, oldest first, each with its own volume scale. Each update drops
 * ended voices and then passes on a changed volume. The mixer is looked up through the scene at
 * every use, so a source without a scene or a sound service stays silent.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace fp {

namespace {
// NaN and infinity become 0, since std::clamp would let NaN through; 1.5 becomes 1.
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

// Voices are left out on purpose: with a shared voice id, stopping the copy would silence the
// original.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      clip(other.clip),
      loop(other.loop),
      volume(other.volume),
      playOnAwake(other.playOnAwake) {}

AudioMixer* AudioSource::mixer() const {
    Scene* s = scene();
    return s ? s->engine().service<AudioMixer>() : nullptr;
}

// Each different message is logged once per source, so a call repeated every frame does not flood
// the log.
void AudioSource::reportOnce(const std::string& what) {
    if (std::find(m_reported.begin(), m_reported.end(), what) != m_reported.end()) return;
    m_reported.push_back(what);
    if (Scene* s = scene()) s->engine().log().write("AudioSource on " + node()->path() + ": " + what);
}

// Gives 0 whenever nothing was started, which the callers take as "no voice".
VoiceId AudioSource::startVoice(const std::shared_ptr<AudioClip>& what, bool looping, bool oneShot, float gain) {
    AudioMixer* m = mixer();
    if (!m) return 0;  // no sound service: silent
    std::string why = whyClipIsUnplayable(what.get());
    if (!why.empty()) {
        reportOnce((what ? "clip \"" + what->name + "\" cannot be played: " : std::string("nothing to play: ")) + why);
        return 0;
    }
    VoiceId id = m->startVoice({what, node(), looping, oneShot, clampVolume(gain)});
    if (!id) reportOnce("the mixer has no free voice");
    return id;
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        if (node()) reportOnce("play() on an inactive source is ignored");
        return;
    }
    AudioMixer* m = mixer();
    // Stopped before the new voice is asked for; otherwise the old one would sound on with its id
    // lost.
    if (m && m_voice) m->stopVoice(m_voice);
    m_appliedVolume = clampVolume(volume);
    m_voice = startVoice(clip, loop, false, m_appliedVolume);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        if (node()) reportOnce("playOneShot() on an inactive source is ignored");
        return;
    }
    AudioMixer* m = mixer();
    if (!m) return;
    // Ended one-shots go first so that they do not count towards the limit and cost a sounding one
    // its place.
    forgetFinishedOneShots(*m);
    applyVolume(*m);
    if (m_oneShots.size() >= kMaxOneShots) {
        m->stopVoice(m_oneShots.front().voice);
        m_oneShots.erase(m_oneShots.begin());
    }
    float scale = clampVolume(volumeScale);
    // Volume 0.5 with scale 0.5 starts at 0.25. The scale is stored so that applyVolume can work
    // out the product again.
    if (VoiceId id = startVoice(oneShot, false, true, m_appliedVolume * scale)) m_oneShots.push_back({id, scale});
}

void AudioSource::stop() {
    if (AudioMixer* m = mixer()) {
        if (m_voice) m->stopVoice(m_voice);
        for (auto& s : m_oneShots) m->stopVoice(s.voice);
    }
    m_voice = 0;
    m_oneShots.clear();
}

bool AudioSource::isPlaying() const {
    AudioMixer* m = mixer();
    if (!m) return false;
    if (m_voice && m->isVoicePlaying(m_voice)) return true;
    return std::any_of(m_oneShots.begin(), m_oneShots.end(), [m](const OneShot& s) { return m->isVoicePlaying(s.voice); });
}

void AudioSource::forgetFinishedOneShots(AudioMixer& m) {
    m_oneShots.erase(std::remove_if(m_oneShots.begin(), m_oneShots.end(),
                                    [&m](const OneShot& s) { return !m.isVoicePlaying(s.voice); }),
                     m_oneShots.end());
    if (m_voice && !m.isVoicePlaying(m_voice)) m_voice = 0;
}

// Does nothing while the clamped volume equals the one last applied, which spares the mixer calls
// on most updates.
void AudioSource::applyVolume(AudioMixer& m) {
    float v = clampVolume(volume);
    if (v == m_appliedVolume) return;
    m_appliedVolume = v;
    if (m_voice) m.setVoiceVolume(m_voice, v);
    for (auto& s : m_oneShots) m.setVoiceVolume(s.voice, v * s.volumeScale);
}

// Without a clip play() is not tried, so an empty source logs no complaint.
void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

// Harmless after onDisable: stop() has then already cleared the voices.
void AudioSource::onDestroy() { stop(); }

void AudioSource::update() {
    if (AudioMixer* m = mixer()) {
        forgetFinishedOneShots(*m);
        applyVolume(*m);
    }
}

}  // namespace fp
