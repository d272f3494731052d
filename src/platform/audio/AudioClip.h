#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace fp {

// A decoded sound: interleaved float samples in -1..1.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;
    size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float length() const { return sampleRate > 0 ? static_cast<float>(frameCount()) / static_cast<float>(sampleRate) : 0; }
};

template <>
struct IsAsset<AudioClip> : std::true_type {};

// Reads a WAV or Ogg Vorbis file (told apart by its first bytes, not its name); the clip is
// named after the file without folder and ending. nullptr with the reason when it cannot.
std::shared_ptr<AudioClip> loadAudioClipFile(const std::string& file, std::string& error);

}  // namespace fp
