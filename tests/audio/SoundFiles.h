#pragma once
// Builders of small sound files for the decoder tests: WAV files chunk by chunk (sizes can be
// made to lie), and a tiny but real Ogg Vorbis stream written bit by bit (there is no Vorbis
// encoder on the build machine). The Vorbis stream uses one codebook whose two entries are
// the values 0 and 1, a flat floor and a residue over the two lowest frequencies: a channel
// marked to sound decodes to a soft low hum, a silent channel to exact zeros.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace fp::testing_audio {

inline void putLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct Chunk {
    Chunk(std::string chunkId, std::string bytes, std::optional<uint32_t> lyingSize = {})
        : id(std::move(chunkId)), data(std::move(bytes)), claimedSize(lyingSize) {}
    std::string id;
    std::string data;
    std::optional<uint32_t> claimedSize;  // a size field that lies
};

inline std::string riffFile(const std::vector<Chunk>& chunks, std::optional<uint32_t> claimedRiffSize = {}) {
    std::string body = "WAVE";
    for (auto& c : chunks) {
        body += c.id;
        putLE(body, c.claimedSize.value_or(static_cast<uint32_t>(c.data.size())), 4);
        body += c.data;
        if (c.data.size() & 1) body += '\0';
    }
    std::string out = "RIFF";
    putLE(out, claimedRiffSize.value_or(static_cast<uint32_t>(body.size())), 4);
    return out + body;
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;

inline std::string formatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                               std::optional<uint16_t> blockAlign = {}, uint16_t subFormat = kPcm) {
    std::string f;
    uint16_t align = blockAlign.value_or(static_cast<uint16_t>(channels * (bits / 8)));
    putLE(f, tag, 2);
    putLE(f, channels, 2);
    putLE(f, rate, 4);
    putLE(f, static_cast<uint64_t>(rate) * align, 4);
    putLE(f, align, 2);
    putLE(f, bits, 2);
    if (tag == kExtensible) {
        putLE(f, 22, 2);        // extension size
        putLE(f, bits, 2);      // valid bits
        putLE(f, 0, 4);         // speaker mask
        putLE(f, subFormat, 2);  // GUID: format tag, then the fixed rest
        f += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    return f;
}

inline std::string int16Samples(const std::vector<int16_t>& s) {
    std::string out;
    for (int16_t v : s) putLE(out, static_cast<uint16_t>(v), 2);
    return out;
}

inline std::string pcm16Wav(const std::vector<int16_t>& samples, uint16_t channels = 1, uint32_t rate = 44100) {
    return riffFile({{"fmt ", formatChunk(kPcm, channels, rate, 16)}, {"data", int16Samples(samples)}});
}

// ---- Ogg Vorbis ----

class BitWriter {
public:
    void put(uint64_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++m_bit) {
            if (m_bit % 8 == 0) m_bytes.push_back(0);
            if ((value >> i) & 1u) m_bytes.back() = static_cast<char>(m_bytes.back() | (1 << (m_bit % 8)));
        }
    }
    void putBytes(const std::string& s) {
        for (char c : s) put(static_cast<uint8_t>(c), 8);
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    size_t m_bit = 0;
};

inline uint32_t oggCrc(const std::string& page) {
    uint32_t crc = 0;
    for (char ch : page) {
        crc ^= static_cast<uint32_t>(static_cast<uint8_t>(ch)) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline std::string oggPage(const std::vector<std::string>& packets, uint8_t flags, uint64_t granule, uint32_t sequence) {
    std::string lacing, body;
    for (auto& p : packets) {
        size_t n = p.size();
        while (n >= 255) {
            lacing += static_cast<char>(255);
            n -= 255;
        }
        lacing += static_cast<char>(n);
        body += p;
    }
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(flags);
    putLE(page, granule, 8);
    putLE(page, 0x5EED, 4);  // stream serial number
    putLE(page, sequence, 4);
    putLE(page, 0, 4);  // CRC, filled in below
    page += static_cast<char>(lacing.size());
    page += lacing + body;
    uint32_t crc = oggCrc(page);
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return page;
}

inline std::string vorbisHeader(uint8_t type) { return std::string(1, static_cast<char>(type)) + "vorbis"; }

inline std::string identificationPacket(uint8_t channels, uint32_t rate) {
    std::string p = vorbisHeader(1);
    putLE(p, 0, 4);  // version
    p += static_cast<char>(channels);
    putLE(p, rate, 4);
    putLE(p, 0, 4), putLE(p, 0, 4), putLE(p, 0, 4);  // bit rates
    p += static_cast<char>(0x88);   // both block sizes 256
    p += static_cast<char>(1);      // framing
    return p;
}

inline std::string commentPacket() {
    std::string p = vorbisHeader(3);
    putLE(p, 4, 4);
    p += "test";
    putLE(p, 0, 4);
    p += static_cast<char>(1);
    return p;
}

// A comment header whose vendor length and comment count say whatever they are told.
inline std::string lyingCommentPacket(uint32_t vendorLength, uint32_t count) {
    std::string p = vorbisHeader(3);
    putLE(p, vendorLength, 4);
    putLE(p, count, 4);
    p += static_cast<char>(1);
    return p;
}

inline std::string setupPacket() {
    BitWriter w;
    w.putBytes(vorbisHeader(5));
    w.put(0, 8);                        // one codebook
    w.put(0x564342, 24);                // codebook sync
    w.put(1, 16);                       // dimensions
    w.put(2, 24);                       // entries
    w.put(0, 1);                        // not ordered
    w.put(0, 1);                        // not sparse
    w.put(0, 5), w.put(0, 5);           // both codewords one bit long
    w.put(1, 4);                        // lookup type 1
    w.put(0, 32);                       // minimum 0
    w.put((788u << 21) | 1u, 32);       // delta 1
    w.put(0, 4);                        // one bit per value
    w.put(0, 1);                        // no sequence
    w.put(0, 1), w.put(1, 1);           // values 0 and 1
    w.put(0, 6), w.put(0, 16);          // one (unused) time transform
    w.put(0, 6), w.put(1, 16);          // one floor, type 1
    w.put(0, 5);                        // no partitions
    w.put(0, 2);                        // multiplier 1
    w.put(7, 4);                        // range bits: x runs to 128
    w.put(0, 6), w.put(1, 16);          // one residue, type 1
    w.put(0, 24), w.put(2, 24);         // over bins 0..1
    w.put(1, 24);                       // partition size 2
    w.put(0, 6);                        // one classification
    w.put(0, 8);                        // class book 0
    w.put(1, 3), w.put(0, 1);           // class 0 uses a book in pass 0
    w.put(0, 8);                        // that book is codebook 0
    w.put(0, 6), w.put(0, 16);          // one mapping, type 0
    w.put(0, 1), w.put(0, 1), w.put(0, 2);  // one submap, no coupling, reserved
    w.put(0, 8), w.put(0, 8), w.put(0, 8);  // submap: time, floor 0, residue 0
    w.put(0, 6);                        // one mode
    w.put(0, 1), w.put(0, 16), w.put(0, 16), w.put(0, 8);  // short blocks, mapping 0
    w.put(1, 1);                        // framing
    return w.bytes();
}

// One audio packet: each channel flagged in `sounding` carries the hum at floor level `level`.
inline std::string audioPacket(const std::vector<bool>& sounding, int level) {
    BitWriter w;
    w.put(0, 1);  // audio packet
    for (bool s : sounding) {
        w.put(s ? 1 : 0, 1);
        if (s) w.put(static_cast<uint64_t>(level), 8), w.put(static_cast<uint64_t>(level), 8);
    }
    for (bool s : sounding)
        if (s) w.put(0, 1);  // classification
    for (bool s : sounding)
        if (s) w.put(1, 1), w.put(1, 1);  // both bins get the value 1
    return w.bytes();
}

constexpr int kVorbisSamplesPerPacket = 128;  // after the first packet, which only primes

// A whole stream of `packets` audio packets: (packets - 1) * 128 frames of sound.
inline std::string vorbisStream(uint8_t channels, uint32_t rate, int packets, const std::vector<bool>& sounding,
                                int level = 230) {
    std::vector<std::string> audio(static_cast<size_t>(packets), audioPacket(sounding, level));
    uint64_t frames = static_cast<uint64_t>(packets - 1) * kVorbisSamplesPerPacket;
    return oggPage({identificationPacket(channels, rate)}, 0x02, 0, 0) +
           oggPage({commentPacket(), setupPacket()}, 0x00, 0, 1) + oggPage(audio, 0x04, frames, 2);
}

}  // namespace fp::testing_audio
