/*
 * Decodes an Ogg Vorbis file held in memory into an AudioClip of interleaved floats.
 * decodeOggVorbis first walks the pages and checks the comment header's lengths on the raw bytes,
 * then hands the same bytes to stb_vorbis inside a workspace of limited size. When opening the
 * stream runs out of that memory, the attempt is repeated from the start with the next larger
 * size. Success is told by a non-null clip: error can still hold the text of a first attempt that
 * was too small.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/AudioDecoders.h"
#include "platform/audio/StbVorbis.h"

namespace fp {

namespace {

// The decoder works inside a buffer we hand it, so a damaged header cannot make it allocate
// at will; a file that needs more than the larger size is refused.
constexpr size_t kDecoderMemorySizes[] = {1u << 20, 16u << 20};

std::string vorbisErrorText(int code) {
    switch (code) {
        case VORBIS_outofmem: return "the stream needs more decoder memory than allowed";
        case VORBIS_feature_not_supported: return "the stream uses an unsupported Vorbis feature";
        case VORBIS_too_many_channels: return "too many channels";
        case VORBIS_unexpected_eof: return "the file ends too early (truncated?)";
        case VORBIS_invalid_setup: return "damaged Vorbis setup header";
        case VORBIS_invalid_stream: return "damaged Vorbis stream";
        case VORBIS_missing_capture_pattern: return "not an Ogg stream (no page marker)";
        case VORBIS_invalid_stream_structure_version: return "unknown Ogg page version";
        case VORBIS_continued_packet_flag_invalid: return "damaged Ogg page flags";
        case VORBIS_incorrect_stream_serial_number: return "pages of another stream";
        case VORBIS_invalid_first_page: return "the first page is not a Vorbis header";
        case VORBIS_bad_packet_type: return "unexpected Vorbis packet";
        case VORBIS_ogg_skeleton_not_supported: return "Ogg skeleton streams are not supported";
        default: return "Vorbis error " + std::to_string(code);
    }
}

// Decoded Vorbis may overshoot a little; clips hold -1..1.
float cleanSample(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

struct VorbisCloser {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using VorbisHandle = std::unique_ptr<stb_vorbis, VorbisCloser>;

// Pulls decoded blocks until the decoder gives no more, and appends them to out. A return of 0 or
// less can mean the end as well as an error, so the reason is asked for after the loop.
bool decodeFrames(stb_vorbis* v, int channels, int sampleRate, std::vector<float>& out, std::string& error) {
    const size_t maxFrames = static_cast<size_t>(kMaxClipSeconds * sampleRate);
    size_t frames = 0;
    for (;;) {
        int frameChannels = 0;
        float** outputs = nullptr;
        int n = stb_vorbis_get_frame_float(v, &frameChannels, &outputs);
        if (n <= 0) break;
        if (frameChannels != channels || !outputs) {
            error = "the channel count changes inside the stream";
            return false;
        }
        // Tested before the block is appended, so out holds at most maxFrames frames.
        if (frames + static_cast<size_t>(n) > maxFrames) {
            error = "longer than " + std::to_string(static_cast<int>(kMaxClipSeconds)) + " seconds";
            return false;
        }
        // The decoder gives one array per channel; the clip wants them interleaved, so stereo
        // frame 3 lands at out[6] and out[7].
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) out.push_back(cleanSample(outputs[c][i]));
        frames += static_cast<size_t>(n);
    }
    int code = stb_vorbis_get_error(v);
    if (code != VORBIS__no_error && code != VORBIS_need_more_data) {
        error = vorbisErrorText(code);
        return false;
    }
    if (frames == 0) {
        error = "the stream holds no sound";
        return false;
    }
    return true;
}

// Built byte by byte, so neither the host's byte order nor alignment matters: 01 02 00 00 gives 1
// + 2 * 256 = 513.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr size_t kOggPageHeaderBytes = 27;

// The comment header's lengths are trusted by the decoder, so they are checked here first:
// every length must fit in what is left of the packet.
bool checkCommentPacket(const std::string& packet, std::string& error) {
    const auto* p = reinterpret_cast<const uint8_t*>(packet.data());
    size_t pos = 7;  // packet type and "vorbis"
    // Reads one length and moves past it; skipping the bytes it counts is left to the caller. As
    // pos is at most the packet's size by then, the subtraction cannot wrap.
    auto takeLength = [&](size_t& out) {
        if (packet.size() < pos + 4) return false;
        out = le32(p + pos);
        pos += 4;
        return out <= packet.size() - pos;
    };
    size_t vendor = 0, count = 0;
    bool ok = packet.size() >= pos && takeLength(vendor);
    if (ok) {
        pos += vendor;
        // Each comment takes at least its own four length bytes, so with 10 bytes left a count
        // above 2 is refused before the loop starts.
        ok = takeLength(count) && count <= (packet.size() - pos) / 4;
    }
    for (size_t i = 0; ok && i < count; ++i) {
        size_t length = 0;
        ok = takeLength(length);
        pos += length;
    }
    if (!ok) error = "damaged comment header: a length runs past its end";
    return ok;
}

// Walks every Ogg page: each must begin with the page marker and fit in the file. The second
// packet (the comments) is gathered on the way and checked.
bool checkOggStructure(const uint8_t* data, size_t size, std::string& error) {
    std::string packet;
    int finishedPackets = 0;
    size_t pos = 0;
    while (pos < size) {
        const std::string where = "the Ogg page at byte " + std::to_string(pos);
        // Written as size - pos because pos < size holds here; pos plus a length could wrap.
        if (size - pos < kOggPageHeaderBytes) {
            error = where + " is cut short (truncated?)";
            return false;
        }
        if (std::memcmp(data + pos, "OggS", 4) != 0) {
            error = "no Ogg page marker at byte " + std::to_string(pos);
            return false;
        }
        const size_t segments = data[pos + 26];
        const uint8_t* lacing = data + pos + kOggPageHeaderBytes;
        if (size - pos - kOggPageHeaderBytes < segments) {
            error = where + " is cut short (truncated?)";
            return false;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += lacing[i];
        const size_t bodyStart = pos + kOggPageHeaderBytes + segments;
        if (size - bodyStart < body) {
            error = where + " claims " + std::to_string(body) + " bytes but only " + std::to_string(size - bodyStart) +
                    " remain (truncated?)";
            return false;
        }
        size_t offset = bodyStart;
        // A segment of 255 bytes says the packet goes on, a shorter one ends it: 600 bytes are
        // stored as 255, 255, 90, and 510 bytes as 255, 255, 0. packet and finishedPackets live
        // outside the page loop, so a packet may run over several pages.
        for (size_t i = 0; i < segments && finishedPackets < 2; ++i) {
            if (finishedPackets == 1) packet.append(reinterpret_cast<const char*>(data + offset), lacing[i]);
            offset += lacing[i];
            if (lacing[i] < 255) ++finishedPackets;
        }
        pos = bodyStart + body;
    }
    if (finishedPackets < 2) return true;  // the decoder reports the missing headers itself
    return checkCommentPacket(packet, error);
}

// NeedsMoreMemory asks for another try with a larger workspace; Failed ends the decoding.
enum class Outcome { Decoded, NeedsMoreMemory, Failed };

Outcome decodeWithin(size_t memory, const uint8_t* data, size_t size, std::shared_ptr<AudioClip>& clip,
                     std::string& error) {
    // Declared before the decoder handle, so it is freed after the handle has closed the decoder
    // that lives in it.
    std::unique_ptr<char[]> workspace(new char[memory]);
    stb_vorbis_alloc alloc{workspace.get(), static_cast<int>(memory)};
    int code = 0;
    // The cast to int relies on decodeOggVorbis having refused sizes above INT_MAX.
    VorbisHandle v(stb_vorbis_open_memory(data, static_cast<int>(size), &code, &alloc));
    if (!v) {
        error = vorbisErrorText(code);
        return code == VORBIS_outofmem ? Outcome::NeedsMoreMemory : Outcome::Failed;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v.get());
    if (info.channels < 1 || info.channels > 2) {
        error = std::to_string(info.channels) + " channels: only mono and stereo are played";
        return Outcome::Failed;
    }
    if (info.sample_rate < static_cast<unsigned>(kMinClipSampleRate) ||
        info.sample_rate > static_cast<unsigned>(kMaxClipSampleRate)) {
        error = "sample rate " + std::to_string(info.sample_rate) + " is outside " +
                std::to_string(kMinClipSampleRate) + ".." + std::to_string(kMaxClipSampleRate);
        return Outcome::Failed;
    }
    // Filled apart from clip, which is set only after the whole stream has decoded, so a failed
    // attempt leaves the caller's clip null.
    auto decoded = std::make_shared<AudioClip>();
    decoded->channels = info.channels;
    decoded->sampleRate = static_cast<int>(info.sample_rate);
    if (!decodeFrames(v.get(), decoded->channels, decoded->sampleRate, decoded->samples, error))
        return stb_vorbis_get_error(v.get()) == VORBIS_outofmem ? Outcome::NeedsMoreMemory : Outcome::Failed;
    clip = std::move(decoded);
    return Outcome::Decoded;
}

}  // namespace

std::shared_ptr<AudioClip> decodeOggVorbis(const uint8_t* data, size_t size, std::string& error) {
    if (!data || size == 0) {
        error = "empty file";
        return nullptr;
    }
    if (size > static_cast<size_t>(INT_MAX)) {
        error = "file too large";
        return nullptr;
    }
    if (!checkOggStructure(data, size, error)) return nullptr;
    std::shared_ptr<AudioClip> clip;
    // Goes from 1 MiB to 16 MiB and stops at the first outcome other than NeedsMoreMemory. If 16
    // MiB is too little as well, clip is still null and error says so.
    for (size_t memory : kDecoderMemorySizes)
        if (decodeWithin(memory, data, size, clip, error) != Outcome::NeedsMoreMemory) break;
    return clip;
}

}  // namespace fp
