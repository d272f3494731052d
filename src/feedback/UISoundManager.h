#pragma once
// The one player of short interface sounds in the puzzle scene. Other components never hold
// it: they request a sound through the static callback play_UISound, which the player fills
// in when it starts (the player that starts last wins), naming the sound by a UISOUND_IDX
// value. Each request plays the matching clip of Sounds once, over anything already playing.
//
// Requests that cannot sound are ignored with one log line each: before any player has
// started, after the registered player has gone with its scene, or for an index without a clip.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace fp {

class UISoundManager : public ComponentOf<UISoundManager> {
public:
    enum class UISOUND_IDX : int32_t { Match = 0, Complete = 1, Button = 2, Sharr = 3, Hint = 4, Ding = 5, Oop = 6, Appear = 7 };
    static constexpr int32_t kSoundCount = 8;

    // The channel's callback: takes a UISOUND_IDX value as an integer. An empty one ignores the
    // request with a log line instead of failing.
    class dlg_PlayUISound {
    public:
        dlg_PlayUISound() = default;
        explicit dlg_PlayUISound(std::function<void(int32_t)> target) : m_target(std::move(target)) {}
        void operator()(int32_t SoundIndex) const;
        explicit operator bool() const { return static_cast<bool>(m_target); }

    private:
        std::function<void(int32_t)> m_target;
    };

    std::vector<std::shared_ptr<AudioClip>> Sounds;  // indexed by UISOUND_IDX
    static dlg_PlayUISound play_UISound;

    UISoundManager() = default;
    // A copy has the same clips and takes the channel only when it starts itself.
    UISoundManager(const UISoundManager& other);
    ~UISoundManager() override;

    // Takes the channel; the sound output is the AudioSource on the same node.
    void start() override;
    void Play_UISound(int32_t SoundIndex);

    struct Channel;  // what the callback reaches the current player through

private:
    std::weak_ptr<Channel> m_Channel;
};

}  // namespace fp
