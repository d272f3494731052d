#pragma once
// What audio sources talk to: the engine service that turns clips into sound. The desktop
// backend feeds the sound device from it; the headless one mixes into memory for tests.
// Everything runs on the main thread: a device backend pulls samples from the main loop.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace fp {

class Node;

using VoiceId = uint64_t;  // 0: no voice

struct VoiceStart {
    std::shared_ptr<const AudioClip> clip;
    const Node* source = nullptr;  // the node that plays it; only valid during startVoice
    bool loop = false;
    bool oneShot = false;  // one of several overlapping sounds of the source
    float volume = 1;      // 0..1
};

class AudioMixer {
public:
    virtual ~AudioMixer() = default;
    // 0 when the clip cannot be played (no samples, not mono or stereo, all voices busy).
    virtual VoiceId startVoice(const VoiceStart& start) = 0;
    // Unknown or finished voices are ignored.
    virtual void stopVoice(VoiceId voice) = 0;
    virtual void setVoiceVolume(VoiceId voice, float volume) = 0;
    virtual bool isVoicePlaying(VoiceId voice) const = 0;
    // Muted, the mixer sends silence; its voices still start, run and end as they would, so a
    // loop unmuted later goes on where it has got to.
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;
};

// Why a clip cannot be played, or empty when it can.
std::string whyClipIsUnplayable(const AudioClip* clip);

}  // namespace fp
