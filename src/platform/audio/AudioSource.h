#pragma once
// An audio output on a node: its clip played once or looping, and one-shot clips mixed over
// each other and over the clip. Sounds go through the engine's AudioMixer service; without
// one the source is silent. Hiding the node or disabling the source stops everything.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

namespace fp {

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr size_t kMaxOneShots = 16;  // a new one-shot beyond this ends the oldest

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;  // 0..1, for the clip and every one-shot
    bool playOnAwake = false;  // play the clip whenever the source becomes active

    AudioSource() = default;
    // A copy has the same settings but plays nothing.
    AudioSource(const AudioSource& other);

    // Plays the clip from its start, replacing the clip's earlier playing; one-shots go on.
    void play();
    // Silences the clip and every one-shot.
    void stop();
    // Plays `oneShot` once at volume * volumeScale over whatever is playing.
    void playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // True while the clip or any one-shot still sounds.
    bool isPlaying() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;

private:
    struct OneShot {
        VoiceId voice;
        float volumeScale;
    };
    AudioMixer* mixer() const;
    VoiceId startVoice(const std::shared_ptr<AudioClip>& what, bool looping, bool oneShot, float gain);
    void forgetFinishedOneShots(AudioMixer& m);
    void applyVolume(AudioMixer& m);
    void reportOnce(const std::string& what);

    VoiceId m_voice = 0;
    std::vector<OneShot> m_oneShots;
    float m_appliedVolume = 1;
    std::vector<std::string> m_reported;
};

}  // namespace fp
