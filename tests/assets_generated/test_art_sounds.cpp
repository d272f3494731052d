// The generated sounds, read back through the game's own decoder: present under the names the
// game asks for, audible but never clipped, one-shots without clicks at either end, loops that
// join without a jump, and each dinosaur with a voice of its own.
#include <cmath>
#include <memory>

#include "ArtAssets.h"
#include "data/StageCatalogue.h"
#include "platform/audio/AudioDecoders.h"

namespace {

using namespace art_assets;

std::shared_ptr<fp::AudioClip> loadSound(const std::string& path) {
    std::string error;
    auto clip = fp::loadAudioClipFile(assetFile(path), error);
    EXPECT_TRUE(clip) << path << ": " << error;
    return clip;
}

double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float x : s) sum += double(x) * x;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

// Sign changes per second: higher for a higher or brighter sound.
double crossingsPerSecond(const fp::AudioClip& clip) {
    int crossings = 0;
    for (size_t i = 1; i < clip.samples.size(); ++i) crossings += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
    return crossings / double(std::max(clip.length(), 1e-6f));
}

struct Expected {
    std::string path;
    bool loop;
    double minSeconds, maxSeconds;
};

std::vector<Expected> expectedSounds() {
    std::vector<Expected> list = {
        {"Sounds/UI/Match.wav", false, 0.05, 1.5},   {"Sounds/UI/Complete.wav", false, 0.5, 3},
        {"Sounds/UI/Button.wav", false, 0.02, 0.6},  {"Sounds/UI/Sharr.wav", false, 0.3, 3},
        {"Sounds/UI/Hint.wav", false, 0.3, 3},       {"Sounds/UI/Ding.wav", false, 0.2, 3},
        {"Sounds/UI/Oop.wav", false, 0.05, 1},       {"Sounds/UI/Appear.wav", false, 0.2, 2},
        {"Sounds/Title/Explosion.wav", false, 0.8, 4}, {"Sounds/Music/Drums.wav", true, 2, 12},
        {"Sounds/Music/Park.wav", true, 2, 12},
    };
    for (std::string_view name : fp::kDinosaurNames[fp::kEnglish]) {
        list.push_back({"Audios/" + std::string(name) + "/snd_walk.wav", false, 0.1, 2});
        list.push_back({"Audios/" + std::string(name) + "/snd_attack.wav", false, 0.3, 3});
    }
    return list;
}

TEST(GeneratedSounds, EverySoundIsAudibleUnclippedAndListed) {
    const nlohmann::json sounds = manifestSection("sounds");
    for (const Expected& e : expectedSounds()) {
        SCOPED_TRACE(e.path);
        const nlohmann::json* entry = findEntry(sounds, e.path);
        EXPECT_TRUE(entry) << "not in the manifest";
        if (entry) {
            EXPECT_EQ(entry->value("loop", !e.loop), e.loop);
        }
        auto clip = loadSound(e.path);
        if (!clip) continue;
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GE(clip->length(), e.minSeconds);
        EXPECT_LE(clip->length(), e.maxSeconds);
        EXPECT_LT(peak(clip->samples), 0.999f) << "clipped";
        EXPECT_GT(peak(clip->samples), 0.3f) << "too quiet";
        EXPECT_GT(rms(clip->samples), 0.02) << "nearly silent";
    }
}

// A one-shot that starts or stops on a loud sample clicks.
TEST(GeneratedSounds, OneShotsStartAndEndInSilence) {
    for (const Expected& e : expectedSounds()) {
        if (e.loop) continue;
        SCOPED_TRACE(e.path);
        auto clip = loadSound(e.path);
        if (!clip || clip->samples.size() < 100) continue;
        EXPECT_LT(std::abs(clip->samples.front()), 0.01f);
        EXPECT_LT(std::abs(clip->samples.back()), 0.01f);
    }
}

// Played round and round, the last sample is followed by the first: the step between them
// must be no bigger than the music's ordinary sample-to-sample movement.
TEST(GeneratedSounds, LoopsJoinTheirEndToTheirStartWithoutAJump) {
    for (const char* path : {"Sounds/Music/Drums.wav", "Sounds/Music/Park.wav"}) {
        SCOPED_TRACE(path);
        auto clip = loadSound(path);
        if (!clip || clip->samples.size() < 2) continue;
        const auto& s = clip->samples;
        const double level = rms(s);
        EXPECT_LT(std::abs(s.back() - s.front()), 0.25 * level);
        // Nor does the level jump: the last and first tenths of a second are alike in loudness.
        const size_t tenth = static_cast<size_t>(clip->sampleRate / 10);
        std::vector<float> end(s.end() - static_cast<ptrdiff_t>(tenth), s.end()), start(s.begin(), s.begin() + static_cast<ptrdiff_t>(tenth));
        EXPECT_GT(rms(end), 0.05 * level) << "the loop dies away before its end";
        EXPECT_GT(rms(start), 0.05 * level) << "the loop fades in at its start";
    }
}

// Each dinosaur has its own voice: the big long-necked one sounds deeper than the small
// duck-billed one, and no two dinosaurs share a sound.
TEST(GeneratedSounds, DinosaursSoundDifferentAndSizeSetsThePitch) {
    auto attack = [](const char* name) { return loadSound(std::string("Audios/") + name + "/snd_attack.wav"); };
    auto apatosaurus = attack("Apatosaurus"), maiasaura = attack("Maiasaura");
    ASSERT_TRUE(apatosaurus && maiasaura);
    EXPECT_LT(crossingsPerSecond(*apatosaurus), crossingsPerSecond(*maiasaura));
    for (const char* kind : {"snd_walk", "snd_attack"}) {
        std::vector<std::vector<float>> seen;
        for (std::string_view name : fp::kDinosaurNames[fp::kEnglish]) {
            auto clip = loadSound("Audios/" + std::string(name) + "/" + kind + ".wav");
            if (!clip) continue;
            for (const auto& other : seen) EXPECT_NE(other, clip->samples) << name << " " << kind << " copies another dinosaur";
            seen.push_back(clip->samples);
        }
    }
}

}  // namespace
