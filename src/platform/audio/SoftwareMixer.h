#pragma once
// Mixes voices into interleaved stereo float samples at a fixed output rate. Clips at other
// rates are resampled linearly; mono clips sound on both sides at full level.
//
// A sound device backend installs one as the AudioMixer service and, from the main loop, fills
// each stream buffer the device has finished with (an OpenAL buffer queue) through mixInto();
// HeadlessMixer does the same into memory.
#include <cstddef>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace fp {

class SoftwareMixer : public AudioMixer {
public:
    static constexpr size_t kMaxVoices = 64;

    explicit SoftwareMixer(int outputRate = 44100);

    VoiceId startVoice(const VoiceStart& start) override;
    void stopVoice(VoiceId voice) override;
    void setVoiceVolume(VoiceId voice, float volume) override;
    bool isVoicePlaying(VoiceId voice) const override;
    void setMuted(bool muted) override { m_muted = muted; }
    bool isMuted() const override { return m_muted; }

    // Writes `frames` stereo frames (2 * frames floats) of all voices into `out`, clamped to
    // -1..1 (all zero while muted). Voices that reach the end of their clip are retired.
    void mixInto(float* out, size_t frames);

    int outputRate() const { return m_outputRate; }
    size_t voiceCount() const { return m_voices.size(); }
    void setMasterVolume(float volume);
    float masterVolume() const { return m_masterVolume; }

protected:
    enum class EndReason { Stopped, Finished };
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per output frame
        bool loop = false;
        bool oneShot = false;
        float volume = 1;
    };
    // Hooks for mixers that watch what plays.
    virtual void onVoiceStarted(const Voice& voice, const VoiceStart& start) { (void)voice, (void)start; }
    virtual void onVoiceEnded(const Voice& voice, EndReason reason) { (void)voice, (void)reason; }

private:
    // Adds the voice into `out`; false once it has played to its end.
    bool mixVoice(Voice& voice, float* out, size_t frames) const;
    Voice* findVoice(VoiceId voice);

    int m_outputRate;
    float m_masterVolume = 1;
    bool m_muted = false;
    VoiceId m_nextId = 1;
    std::vector<Voice> m_voices;
};

}  // namespace fp
