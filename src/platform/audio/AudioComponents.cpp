/*
 * Ties the names used in content to AudioSource's settings and to its play and stop calls;
 * renaming a string here breaks content that uses it.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"

namespace fp {

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .handler("play", &AudioSource::play)
        .handler("stop", &AudioSource::stop);
}

}  // namespace fp
