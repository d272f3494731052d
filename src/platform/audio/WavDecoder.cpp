/*
 * Decodes a RIFF WAVE file held in memory into an AudioClip of interleaved floats. decodeWav
 * checks the outer header, then walks the chunks and notes the first format chunk, which
 * readFormat validates, and the first data chunk. Samples are converted by decodeSample after the
 * walk, so the two chunks may come in either order. A failure gives a null clip and a text in
 * error.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioDecoders.h"

namespace fp {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// This tag says that the real format stands in the longer chunk's sub-format field, which
// readFormat then reads.
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kRiffHeaderBytes = 12;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kPlainFormatBytes = 16;
constexpr size_t kExtensibleFormatBytes = 40;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool isTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// A chunk id for messages: printable as it is, else in hex.
std::string tagText(const uint8_t* p) {
    bool printable = std::all_of(p, p + 4, [](uint8_t c) { return c >= 0x20 && c < 0x7F; });
    if (printable) return "\"" + std::string(reinterpret_cast<const char*>(p), 4) + "\"";
    static const char* digits = "0123456789abcdef";
    std::string hex = "0x";
    for (int i = 0; i < 4; ++i) {
        hex += digits[p[i] >> 4];
        hex += digits[p[i] & 15];
    }
    return hex;
}

struct WavFormat {
    bool isFloat = false;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    size_t blockAlign = 0;
};

// Checks everything before it writes out, so a refused format leaves out as it was. decodeSample
// and the division by blockAlign in decodeWav rely on these checks.
bool readFormat(const uint8_t* p, size_t size, WavFormat& out, std::string& error) {
    if (size < kPlainFormatBytes) {
        error = "format chunk of " + std::to_string(size) + " bytes is too short";
        return false;
    }
    uint16_t tag = le16(p);
    uint16_t channels = le16(p + 2);
    uint32_t rate = le32(p + 4);
    uint16_t blockAlign = le16(p + 12);
    uint16_t bits = le16(p + 14);
    if (tag == kFormatExtensible) {
        if (size < kExtensibleFormatBytes) {
            error = "extensible format chunk of " + std::to_string(size) + " bytes is too short";
            return false;
        }
        tag = le16(p + 24);  // the first two bytes of the sub-format GUID
    }
    if (tag != kFormatPcm && tag != kFormatFloat) {
        error = "sample format " + std::to_string(tag) + " is not PCM or float";
        return false;
    }
    if (channels == 0) {
        error = "the file has no channels";
        return false;
    }
    if (channels > 2) {
        error = std::to_string(channels) + " channels: only mono and stereo are played";
        return false;
    }
    if (rate < static_cast<uint32_t>(kMinClipSampleRate) || rate > static_cast<uint32_t>(kMaxClipSampleRate)) {
        error = "sample rate " + std::to_string(rate) + " is outside " + std::to_string(kMinClipSampleRate) + ".." +
                std::to_string(kMaxClipSampleRate);
        return false;
    }
    bool bitsOk = tag == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) {
        error = std::to_string(bits) + "-bit " + (tag == kFormatFloat ? "float" : "PCM") + " samples are not supported";
        return false;
    }
    size_t frameBytes = static_cast<size_t>(channels) * (bits / 8u);
    // With the block size equal to the packed size, 4 bytes for 16-bit stereo, samples lie without
    // gaps and decodeWav can step through them one by one.
    if (blockAlign != frameBytes) {
        error = "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                " channels of " + std::to_string(bits) + " bits";
        return false;
    }
    out = {tag == kFormatFloat, channels, static_cast<int>(rate), bits, frameBytes};
    return true;
}

// Integer samples are divided by half their range, so they land within -1..1 without clamping;
// only float input needs that.
float decodeSample(const uint8_t* p, const WavFormat& f) {
    switch (f.bitsPerSample) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 192 gives 0.5.
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the sign bit lands in bit 31;
            // dividing by 256 brings the value back down. FF FF FF becomes -256, then -1.
            int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                             static_cast<uint32_t>(p[2]) << 24);
            return static_cast<float>(v / 256) / 8388608.0f;
        }
        default: {
            uint32_t bits = le32(p);
            if (!f.isFloat) return static_cast<float>(static_cast<double>(static_cast<int32_t>(bits)) / 2147483648.0);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        }
    }
}

}  // namespace

std::shared_ptr<AudioClip> decodeWav(const uint8_t* data, size_t size, std::string& error) {
    // The size is tested first, so that both tags can be read.
    if (!data || size < kRiffHeaderBytes || !isTag(data, "RIFF") || !isTag(data + 8, "WAVE")) {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    uint32_t riffSize = le32(data + 4);
    // The size counts from byte 8 and so covers the four bytes of "WAVE". With at least 4, end is
    // 12 or more and end - pos below cannot wrap.
    if (riffSize < 4) {
        error = "RIFF header claims " + std::to_string(riffSize) + " bytes";
        return nullptr;
    }
    if (riffSize > size - kChunkHeaderBytes) {
        error = "RIFF header claims " + std::to_string(riffSize) + " bytes but the file holds " +
                std::to_string(size - kChunkHeaderBytes) + " (truncated?)";
        return nullptr;
    }
    const size_t end = kChunkHeaderBytes + riffSize;

    WavFormat format;
    bool haveFormat = false;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    size_t pos = kRiffHeaderBytes;
    // pos stays at or below end throughout; fewer than 8 leftover bytes hold no chunk header and
    // are ignored.
    while (end - pos >= kChunkHeaderBytes) {
        const uint8_t* header = data + pos;
        size_t chunkSize = le32(header + 4);
        pos += kChunkHeaderBytes;
        if (chunkSize > end - pos) {
            error = "chunk " + tagText(header) + " claims " + std::to_string(chunkSize) + " bytes but only " +
                    std::to_string(end - pos) + " remain";
            return nullptr;
        }
        if (isTag(header, "fmt ") && !haveFormat) {
            if (!readFormat(data + pos, chunkSize, format, error)) return nullptr;
            haveFormat = true;
        } else if (isTag(header, "data") && !samples) {
            samples = data + pos;
            sampleBytes = chunkSize;
        }
        pos += chunkSize;
        // A last chunk of odd size may lack its padding byte, hence the test against end.
        if ((chunkSize & 1u) && pos < end) ++pos;  // chunks are padded to an even size
    }
    if (!haveFormat) {
        error = "no format chunk";
        return nullptr;
    }
    if (!samples) {
        error = "no data chunk";
        return nullptr;
    }
    // A partial frame at the end is dropped: 10 bytes of 16-bit stereo give 2 frames.
    const size_t frames = sampleBytes / format.blockAlign;
    if (frames == 0) {
        error = "the data chunk holds no whole sample frame";
        return nullptr;
    }

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = format.sampleRate;
    clip->channels = format.channels;
    const size_t bytesPerSample = static_cast<size_t>(format.bitsPerSample / 8);
    clip->samples.resize(frames * static_cast<size_t>(format.channels));
    // i counts single samples, not frames; the file interleaves channels the same way as the clip.
    for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = decodeSample(samples + i * bytesPerSample, format);
    return clip;
}

}  // namespace fp
