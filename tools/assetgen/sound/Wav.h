#pragma once
// RIFF WAVE files: 16-bit PCM, mono.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Samples in -1..1 (anything beyond is clipped), rounded to the nearest 16-bit step.
std::vector<uint8_t> encodeWav16(const std::vector<float>& samples, int sampleRate);
bool writeWav16(const std::string& file, const std::vector<float>& samples, int sampleRate);

}  // namespace assetgen
