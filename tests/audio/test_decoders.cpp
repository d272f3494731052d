/*
 * Runs WAV and Ogg Vorbis bytes, built in memory by the SoundFiles.h helpers, through
 * decodeAudioClip and checks either the clip or the error text that comes back. The table-driven
 * tests change one aspect of a file per case and look for a fragment of the reason, so the wording
 * of decoder messages is part of what is tested. A shared damage routine cuts and flips one valid
 * file of each format and accepts a refusal or a self-consistent clip. The last group goes through
 * real files on disk, where the content picks the decoder and the file name names the clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "SoundFiles.h"
#include "platform/audio/AudioDecoders.h"

namespace fp {
namespace {

using namespace testing_audio;

// The error is cleared first, so a message left by an earlier call cannot satisfy a later check.
// Pointer and length are passed together, which keeps zero bytes inside the data from ending it
// early.
std::shared_ptr<AudioClip> decode(const std::string& bytes, std::string& error) {
    error.clear();
    return decodeAudioClip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

// Takes ints so that values above 127 can be written plainly; the cast keeps the low eight bits,
// so 255 becomes the single byte 0xFF.
std::string bytesOf(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// memcpy takes over the exact bit pattern of the float, NaN included, without breaking the
// aliasing rules; the integer then goes to putLE with a width of four bytes.
std::string floatSamples(std::initializer_list<float> values) {
    std::string s;
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        putLE(s, bits, 4);
    }
    return s;
}

// One sample format: the bodies of the "fmt " and "data" chunks and the samples they must decode
// to. The expected list is interleaved, so for stereo it holds two values per frame.
struct FormatCase {
    const char* name;
    std::string format;
    std::string data;
    int channels;
    std::vector<float> expected;
};

TEST(WavDecoder, DecodesEverySampleFormat) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Integer samples are divided by the size of their negative range, so the lowest value gives
    // exactly -1 and the highest stays just below 1. For 8 bits the middle is 128: 0 gives -1, 128
    // gives 0 and 255 gives 127/128. The 24-bit bytes come lowest first: 00 00 80 is -8388608,
    // hence -1, and FF FF FF is -1, hence -1/8388608. Without sign extension both would come out
    // positive. In the float case NaN becomes 0 and 2.0 is limited to 1.
    const FormatCase cases[] = {
        {"8-bit mono is unsigned", formatChunk(kPcm, 1, 22050, 8), bytesOf({0, 128, 255}), 1, {-1, 0, 127 / 128.0f}},
        {"16-bit stereo", formatChunk(kPcm, 2, 22050, 16), int16Samples({-32768, 16384, 0, 32767}), 2,
         {-1, 0.5f, 0, 32767 / 32768.0f}},
        {"24-bit mono, sign-extended", formatChunk(kPcm, 1, 22050, 24),
         bytesOf({0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF}), 1, {-1, 0.5f, -1 / 8388608.0f}},
        {"32-bit integer mono", formatChunk(kPcm, 1, 22050, 32),
         bytesOf({0, 0, 0, 0x80, 0, 0, 0, 0x40}), 1, {-1, 0.5f}},
        {"float stereo, out-of-range and NaN made safe", formatChunk(kFloat, 2, 22050, 32),
         floatSamples({0.25f, -0.5f, nan, 2.0f}), 2, {0.25f, -0.5f, 0, 1}},
        {"extensible PCM", formatChunk(kExtensible, 1, 22050, 16, {}, kPcm), int16Samples({8192, -8192}), 1,
         {0.25f, -0.25f}},
        {"extensible float", formatChunk(kExtensible, 1, 22050, 32, {}, kFloat), floatSamples({0.75f}), 1, {0.75f}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto clip = decode(riffFile({{"fmt ", c.format}, {"data", c.data}}), error);
        // Must be an ASSERT: the lines below dereference the clip.
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, 22050);
        // The sizes have to agree before the loop indexes both lists with the same counter.
        ASSERT_EQ(clip->samples.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(clip->samples[i], c.expected[i]) << "sample " << i;
    }
}

TEST(WavDecoder, FindsChunksWhereverTheyAre) {
    std::string fmt = formatChunk(kPcm, 1, 44100, 16);
    struct Case {
        const char* name;
        std::string file;
        size_t frames;
    };
    // RIFF chunks start on even offsets, so the three bytes "abc" are followed by a padding byte;
    // a reader that forgot it would look for the next chunk header one byte too early. In the
    // partial-frame case three 16-bit samples are 6 bytes while a stereo frame takes 4, which
    // leaves one whole frame. The second data chunk holds two frames, so a result of 2 or 3 would
    // show that it had been read.
    const Case cases[] = {
        {"odd-sized chunk before the format is padded", riffFile({{"LIST", "abc"}, {"fmt ", fmt}, {"data", int16Samples({1, 2})}}), 2},
        {"data before format", riffFile({{"data", int16Samples({1, 2, 3})}, {"fmt ", fmt}}), 3},
        {"bytes after the RIFF end are ignored", riffFile({{"fmt ", fmt}, {"data", int16Samples({1})}}) + "junk", 1},
        {"a partial last frame is dropped", riffFile({{"fmt ", formatChunk(kPcm, 2, 44100, 16)}, {"data", int16Samples({1, 2, 3})}}), 1},
        {"a second data chunk is not read", riffFile({{"fmt ", fmt}, {"data", int16Samples({1})}, {"data", int16Samples({1, 2})}}), 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto clip = decode(c.file, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->frameCount(), c.frames);
    }
}

TEST(WavDecoder, RefusesDamagedFilesWithAReason) {
    std::string fmt = formatChunk(kPcm, 1, 44100, 16);
    // A valid file of four mono frames, used for the truncated case: cutting 3 bytes leaves the
    // sizes in its headers larger than what follows.
    std::string good = riffFile({{"fmt ", fmt}, {"data", int16Samples({1, 2, 3, 4})}});
    struct Case {
        const char* name;
        std::string file;
        const char* reason;
    };
    // A third value in a chunk is the size its header claims in place of the real one, so the
    // first lying data chunk claims 1000 bytes while two 16-bit samples supply 4. The "not WAVE"
    // text needs its explicit length of 12, because a plain literal would stop at the first zero
    // byte. Block size 3 is wrong because two channels of 16 bits take 4 bytes per frame. The
    // unreadable id is reported as hex digits in file order.
    const Case cases[] = {
        {"empty", "", "neither a WAV"},
        {"only the magic", "RIFF", "not a RIFF WAVE"},
        {"not WAVE", std::string("RIFF\x04\0\0\0AVI ", 12), "not a RIFF WAVE"},
        {"truncated file", good.substr(0, good.size() - 3), "truncated"},
        {"RIFF size too small", riffFile({{"fmt ", fmt}}, 2), "claims 2 bytes"},
        {"data chunk claims more than remains", riffFile({{"fmt ", fmt}, {"data", int16Samples({1, 2}), 1000}}),
         "chunk \"data\" claims 1000 bytes but only 4 remain"},
        {"huge chunk size", riffFile({{"fmt ", fmt}, {"data", int16Samples({1}), 0xFFFFFFFFu}}), "claims 4294967295"},
        {"format chunk claims past the end", riffFile({{"fmt ", fmt, 0x7FFFFFF0u}}), "chunk \"fmt \" claims"},
        {"unreadable chunk id", riffFile({{std::string("\x01\x02\x03\x04", 4), "", 99}}), "chunk 0x01020304 claims 99"},
        {"format chunk too short", riffFile({{"fmt ", fmt.substr(0, 10)}, {"data", "xx"}}), "too short"},
        {"extensible format too short", riffFile({{"fmt ", formatChunk(kExtensible, 1, 44100, 16).substr(0, 18)}, {"data", "xx"}}), "too short"},
        {"zero channels", riffFile({{"fmt ", formatChunk(kPcm, 0, 44100, 16, 2)}, {"data", "xx"}}), "no channels"},
        {"six channels", riffFile({{"fmt ", formatChunk(kPcm, 6, 44100, 16)}, {"data", std::string(12, 'x')}}), "only mono and stereo"},
        {"zero sample rate", riffFile({{"fmt ", formatChunk(kPcm, 1, 0, 16)}, {"data", "xx"}}), "sample rate 0"},
        {"absurd sample rate", riffFile({{"fmt ", formatChunk(kPcm, 1, 4000000000u, 16)}, {"data", "xx"}}), "sample rate 4000000000"},
        {"12-bit PCM", riffFile({{"fmt ", formatChunk(kPcm, 1, 44100, 12, 2)}, {"data", "xx"}}), "12-bit PCM"},
        {"64-bit float", riffFile({{"fmt ", formatChunk(kFloat, 1, 44100, 64)}, {"data", std::string(8, '\0')}}), "64-bit float"},
        {"compressed (ADPCM)", riffFile({{"fmt ", formatChunk(2, 1, 44100, 4, 1)}, {"data", "xx"}}), "not PCM or float"},
        {"block size lies", riffFile({{"fmt ", formatChunk(kPcm, 2, 44100, 16, 3)}, {"data", "xxxx"}}), "block size 3"},
        {"no format chunk", riffFile({{"data", int16Samples({1})}}), "no format chunk"},
        {"no data chunk", riffFile({{"fmt ", fmt}}), "no data chunk"},
        {"data shorter than one frame", riffFile({{"fmt ", formatChunk(kPcm, 2, 44100, 16)}, {"data", "xx"}}), "no whole sample frame"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(decode(c.file, error));
        // The message goes to the output on failure, since a refusal for the wrong reason is as
        // much a failure here as no refusal.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Every prefix and every single-byte change of a valid file either decodes to a clip that
// is consistent with itself or fails with a reason; the sanitizers watch the reads.
void expectSafeOnEveryDamage(const std::string& good) {
    // The cut stops one byte short of the full length, so the intact file is not among the
    // prefixes. A prefix that still decodes is accepted without further checks.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::string error;
        auto clip = decode(good.substr(0, cut), error);
        if (!clip) {
            EXPECT_FALSE(error.empty()) << "cut at " << cut;
        }
    }
    // Flips the lowest bit, the highest bit and then all bits of one byte at a time: 0x10 becomes
    // 0x11, 0x90 and 0xEF. A fresh copy is taken for each flip, so damage does not add up.
    for (size_t at = 0; at < good.size(); ++at)
        for (int flip : {0x01, 0x80, 0xFF}) {
            std::string damaged = good;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            std::string error;
            auto clip = decode(damaged, error);
            if (!clip) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            EXPECT_TRUE(clip->channels == 1 || clip->channels == 2);
            // Leftover samples would mean a clip that ends in the middle of a frame.
            EXPECT_EQ(clip->samples.size() % static_cast<size_t>(clip->channels), 0u);
            // An ASSERT leaves the function at the first bad sample instead of reporting
            // thousands; that works only in a function returning void.
            for (float s : clip->samples) ASSERT_TRUE(std::isfinite(s) && std::fabs(s) <= 1.0f);
        }
}

// The one-byte LIST chunk brings a padding byte into the damaged area, and 30 bytes of 24-bit
// stereo make five frames of 6 bytes.
TEST(WavDecoder, SurvivesEveryTruncationAndByteFlip) {
    expectSafeOnEveryDamage(
        riffFile({{"LIST", "x"}, {"fmt ", formatChunk(kPcm, 2, 44100, 24)}, {"data", std::string(30, '\x7F')}}));
}

TEST(OggVorbisDecoder, DecodesMonoAndStereoStreams) {
    std::string error;
    auto mono = decode(vorbisStream(1, 22050, 5, {true}), error);
    ASSERT_TRUE(mono) << error;
    EXPECT_EQ(mono->channels, 1);
    EXPECT_EQ(mono->sampleRate, 22050);
    // Vorbis overlaps neighbouring blocks, so the first audio packet yields no samples by itself:
    // five packets give four packets' worth of sound, and nine give eight below.
    EXPECT_EQ(mono->frameCount(), 4u * kVorbisSamplesPerPacket);

    // Only the left channel carries sound: the interleaving must keep it on the left.
    auto stereo = decode(vorbisStream(2, 48000, 9, {true, false}), error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->sampleRate, 48000);
    // The loop reads two samples per frame up to this count, so a wrong count must end the test
    // here.
    ASSERT_EQ(stereo->frameCount(), 8u * kVorbisSamplesPerPacket);
    float left = 0, right = 0;
    for (size_t i = 0; i < stereo->frameCount(); ++i) {
        left = std::max(left, std::fabs(stereo->samples[2 * i]));
        right = std::max(right, std::fabs(stereo->samples[2 * i + 1]));
    }
    EXPECT_GT(left, 0.05f);
    EXPECT_LE(left, 1.0f);
    // Exact zero is meant: any leak from the left channel, or swapped channels, would show up
    // here.
    EXPECT_EQ(right, 0.0f);
}

TEST(OggVorbisDecoder, KeepsLoudStreamsWithinFullScale) {
    std::string error;
    auto clip = decode(vorbisStream(1, 22050, 5, {true}, 255), error);  // overshoots full scale when decoded
    ASSERT_TRUE(clip) << error;
    float peak = 0;
    for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
    // A peak of exactly 1 shows both halves of the rule: the stream did reach the limit, and
    // nothing went past it.
    EXPECT_EQ(peak, 1.0f);
}

TEST(OggVorbisDecoder, RefusesDamagedStreamsWithAReason) {
    std::string good = vorbisStream(1, 22050, 3, {true});
    // Well-formed headers with no audio packet after them. In Ogg, 0x02 marks the first page of a
    // stream and 0x04 the last.
    std::string noAudio = oggPage({identificationPacket(1, 22050)}, 0x02, 0, 0) +
                          oggPage({commentPacket(), setupPacket()}, 0x04, 0, 1);
    std::string badSetup = setupPacket();
    badSetup[8] = 0x00;  // codebook sync broken
    struct Case {
        const char* name;
        std::string file;
        const char* reason;
    };
    // The first page takes 58 bytes: a 27-byte page header, one length byte and the 30-byte
    // identification packet. The stray "x" therefore sits exactly where the second page should
    // begin, and the message must name that offset; a cut at 60 ends two bytes into that page. The
    // space after "sample rate 1 " keeps the fragment from matching a longer number.
    const Case cases[] = {
        {"only the page marker", "OggS", "truncated"},
        {"headers only, no sound", noAudio, "no sound"},
        {"three channels", vorbisStream(3, 22050, 3, {true, true, true}), "3 channels"},
        {"sample rate 1 Hz", vorbisStream(1, 1, 3, {true}), "sample rate 1 "},
        {"damaged setup header", oggPage({identificationPacket(1, 22050)}, 0x02, 0, 0) +
                                     oggPage({commentPacket(), badSetup}, 0x00, 0, 1), "setup"},
        {"first page is not a Vorbis header", oggPage({commentPacket()}, 0x02, 0, 0), "first page"},
        {"cut inside the headers", good.substr(0, 60), "truncated"},
        {"cut inside the sound", good.substr(0, good.size() - 2), "truncated"},
        {"bytes between pages", good.substr(0, 58) + "x" + good.substr(58), "no Ogg page marker at byte 58"},
        {"comment count lies", oggPage({identificationPacket(1, 22050)}, 0x02, 0, 0) +
                                   oggPage({lyingCommentPacket(0, 0x40000000), setupPacket()}, 0x00, 0, 1),
         "damaged comment header"},
        {"vendor length lies", oggPage({identificationPacket(1, 22050)}, 0x02, 0, 0) +
                                   oggPage({lyingCommentPacket(0xFFFFFFFF, 0), setupPacket()}, 0x00, 0, 1),
         "damaged comment header"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(decode(c.file, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(OggVorbisDecoder, SurvivesEveryTruncationAndByteFlip) { expectSafeOnEveryDamage(vorbisStream(2, 22050, 3, {true, true})); }

// Gives each test a folder on disk that exists before the test body runs and is removed with its
// contents afterwards.
class AudioFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        dir = std::filesystem::temp_directory_path() / ("fp-audio-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes) {
        auto path = (dir / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller can open the path. Binary mode stops line-end translation from
        // changing the bytes.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(AudioFileTest, LoadsByContentAndNamesTheClipAfterTheFile) {
    std::string error;
    auto wav = loadAudioClipFile(write("snd_walk.ogg", pcm16Wav({1, 2, 3})), error);  // a WAV despite its name
    ASSERT_TRUE(wav) << error;
    // The name has lost both the folder and the extension.
    EXPECT_EQ(wav->name, "snd_walk");
    EXPECT_EQ(wav->frameCount(), 3u);

    auto ogg = loadAudioClipFile(write("Match.ogg", vorbisStream(1, 22050, 3, {true})), error);
    ASSERT_TRUE(ogg) << error;
    EXPECT_EQ(ogg->name, "Match");

    EXPECT_FALSE(loadAudioClipFile(write("notes.wav", "just some text"), error));
    EXPECT_NE(error.find("neither a WAV nor an Ogg Vorbis"), std::string::npos) << error;
    // This file is never written, so the failure comes from opening it, and the message has to say
    // which file it was.
    EXPECT_FALSE(loadAudioClipFile((dir / "missing.wav").string(), error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
}

}  // namespace
}  // namespace fp
