// Feeds arbitrary bytes to the sound decoders (WAV and OGG Vorbis).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/AudioDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto clip = fp::decodeAudioClip(data, size, error);
    if (clip && clip->channels <= 0) __builtin_trap();
    return 0;
}
