/*
 * Adds up the playing voices into stereo frames. startVoice puts a voice into m_voices, mixInto
 * moves the voices along and takes out those that ran past their end, and stopVoice takes one out
 * early. The end hook is called after the voice has left m_voices, so it may start or stop others.
 * Nothing here locks, so callers on several threads would need a lock of their own.
 */
#include "platform/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDecoders.h"

namespace fp {

namespace {
float sanitizeVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

std::string whyClipIsUnplayable(const AudioClip* clip) {
    if (!clip) return "no clip";
    if (clip->channels != 1 && clip->channels != 2) return std::to_string(clip->channels) + " channels";
    if (clip->sampleRate < kMinClipSampleRate || clip->sampleRate > kMaxClipSampleRate)
        return "sample rate " + std::to_string(clip->sampleRate);
    // mixVoice wraps a looping position with fmod by the length, which needs a length above 0.
    if (clip->frameCount() == 0) return "no samples";
    return {};
}

SoftwareMixer::SoftwareMixer(int outputRate)
    : m_outputRate(std::clamp(outputRate, kMinClipSampleRate, kMaxClipSampleRate)) {}

VoiceId SoftwareMixer::startVoice(const VoiceStart& start) {
    if (!whyClipIsUnplayable(start.clip.get()).empty() || m_voices.size() >= kMaxVoices) return 0;
    Voice v;
    v.id = m_nextId++;
    v.clip = start.clip;
    // A 22050 Hz clip on a 44100 Hz output gets step 0.5, so each clip frame lasts two output
    // frames.
    v.step = static_cast<double>(start.clip->sampleRate) / m_outputRate;
    v.loop = start.loop;
    v.oneShot = start.oneShot;
    v.volume = sanitizeVolume(start.volume);
    m_voices.push_back(v);
    onVoiceStarted(m_voices.back(), start);
    return v.id;
}

SoftwareMixer::Voice* SoftwareMixer::findVoice(VoiceId voice) {
    auto it = std::find_if(m_voices.begin(), m_voices.end(), [voice](const Voice& v) { return v.id == voice; });
    return it == m_voices.end() ? nullptr : &*it;
}

void SoftwareMixer::stopVoice(VoiceId voice) {
    auto it = std::find_if(m_voices.begin(), m_voices.end(), [voice](const Voice& v) { return v.id == voice; });
    if (it == m_voices.end()) return;
    Voice ended = std::move(*it);
    m_voices.erase(it);
    onVoiceEnded(ended, EndReason::Stopped);
}

void SoftwareMixer::setVoiceVolume(VoiceId voice, float volume) {
    if (Voice* v = findVoice(voice)) v->volume = sanitizeVolume(volume);
}

bool SoftwareMixer::isVoicePlaying(VoiceId voice) const {
    return std::any_of(m_voices.begin(), m_voices.end(), [voice](const Voice& v) { return v.id == voice; });
}

void SoftwareMixer::setMasterVolume(float volume) { m_masterVolume = sanitizeVolume(volume); }

bool SoftwareMixer::mixVoice(Voice& voice, float* out, size_t frames) const {
    const AudioClip& clip = *voice.clip;
    const float* s = clip.samples.data();
    const size_t length = clip.frameCount();
    const bool stereo = clip.channels == 2;
    const float gain = voice.volume * m_masterVolume;
    double pos = voice.position;
    for (size_t i = 0; i < frames; ++i) {
        if (pos >= static_cast<double>(length)) {
            if (!voice.loop) return false;
            // Wrapping instead of restarting at 0 keeps the fraction: with length 100, position
            // 100.5 goes on at 0.5, so the loop does not drift.
            pos = std::fmod(pos, static_cast<double>(length));
        }
        size_t i0 = static_cast<size_t>(pos);
        // The neighbour to blend with: after the last frame it is the first one in a loop, else
        // the last frame again.
        size_t i1 = i0 + 1 < length ? i0 + 1 : (voice.loop ? 0 : i0);
        float t = static_cast<float>(pos - static_cast<double>(i0));
        float left, right;
        if (stereo) {
            left = s[2 * i0] + (s[2 * i1] - s[2 * i0]) * t;
            right = s[2 * i0 + 1] + (s[2 * i1 + 1] - s[2 * i0 + 1]) * t;
        } else {
            left = right = s[i0] + (s[i1] - s[i0]) * t;
        }
        out[2 * i] += left * gain;
        out[2 * i + 1] += right * gain;
        pos += voice.step;
    }
    voice.position = pos;
    // Also ends a voice that reaches its end exactly with this block, instead of one call later.
    return voice.loop || pos < static_cast<double>(length);
}

void SoftwareMixer::mixInto(float* out, size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    std::vector<Voice> finished;
    for (size_t i = 0; i < m_voices.size();) {
        if (mixVoice(m_voices[i], out, frames)) {
            ++i;
            continue;
        }
        // The end is reported after the loop, because a hook that changes m_voices would upset the
        // index.
        finished.push_back(std::move(m_voices[i]));
        m_voices.erase(m_voices.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Muted voices are still mixed above, since that is what moves their positions on.
    if (m_muted)
        std::fill(out, out + 2 * frames, 0.0f);
    else
        for (size_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    for (auto& v : finished) onVoiceEnded(v, EndReason::Finished);
}

}  // namespace fp
