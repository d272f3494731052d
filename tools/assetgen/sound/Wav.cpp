/*
 * Packs float samples into the bytes of a mono 16-bit WAV file, built whole in memory and then
 * handed to writeFileBytes. The helpers append low byte first on any machine, and their call order
 * is the file layout.
 */
#include "sound/Wav.h"

#include <algorithm>
#include <cmath>

#include "art/Output.h"

namespace assetgen {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> encodeWav16(const std::vector<float>& samples, int sampleRate) {
    constexpr uint16_t kChannels = 1, kBits = 16;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // Everything after this field: the 44-byte header less its first 8 bytes, plus the data.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, kChannels);
    put32(out, static_cast<uint32_t>(sampleRate));
    put32(out, static_cast<uint32_t>(sampleRate) * kChannels * kBits / 8);
    put16(out, kChannels * kBits / 8);
    put16(out, kBits);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : samples) {
        // clamp would let NaN through to lround, so non-finite samples become silence.
        float clipped = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps +1 in range; -1 becomes -32767.
        auto v = static_cast<int16_t>(std::lround(clipped * 32767.0f));
        put16(out, static_cast<uint16_t>(v));
    }
    return out;
}

bool writeWav16(const std::string& file, const std::vector<float>& samples, int sampleRate) {
    std::vector<uint8_t> bytes = encodeWav16(samples, sampleRate);
    return writeFileBytes(file, bytes.data(), bytes.size());
}

}  // namespace assetgen
