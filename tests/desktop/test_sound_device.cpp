// The sound device: without one (this machine has no sound card) the game is silent after a
// single log line and sounds still take their time, so whatever waits for a sound to end
// still sees it end.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/desktop/OpenAlMixer.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

// Drives an OpenAlMixer with short generated clips and checks when their voices stop. The first
// two tests start voices directly and advance them by calling pump with a frame's seconds, while
// the last goes through an AudioSource and lets the harness steps move time on. Log lines are
// counted by their prefix, so a repeated message fails a test as a missing one does.
std::shared_ptr<AudioClip> tone(float seconds, int rate = 22050, int channels = 1) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->sampleRate = rate;
    clip->channels = channels;
    // The frame count is cut to a whole number before the channels multiply it, so each channel
    // gets equally many samples: 0.05 s at 22050 Hz gives 1102, not 1102.5.
    clip->samples.assign(static_cast<size_t>(seconds * static_cast<float>(rate)) * static_cast<size_t>(channels), 0.25f);
    return clip;
}

int soundLines(const Log& log) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, so a line with the text
    // further in isn't counted.
    for (const auto& line : log.lines()) n += line.rfind("sound:", 0) == 0 ? 1 : 0;
    return n;
}

TEST(SoundDevice, WithoutADeviceSoundsStillPlayForTheirLength) {
    Log log;
    log.setEchoToStderr(false);
    OpenAlMixer mixer(log, false);
    ASSERT_FALSE(mixer.hasDevice());
    VoiceId voice = mixer.startVoice({tone(0.5f), nullptr, false, true, 1});
    ASSERT_NE(voice, 0u);
    for (int frame = 0; frame < 29; ++frame) mixer.pump(1.0 / 60);
    EXPECT_TRUE(mixer.isVoicePlaying(voice)) << "after 29 frames of 60";
    // 29 frames make about 0.483 s and 31 about 0.517 s, which keeps both checks clear of rounding
    // at exactly 0.5 s.
    for (int frame = 0; frame < 2; ++frame) mixer.pump(1.0 / 60);
    EXPECT_FALSE(mixer.isVoicePlaying(voice));

    VoiceId looping = mixer.startVoice({tone(0.1f), nullptr, true, false, 1});
    // Two seconds, some twenty lengths of the clip.
    for (int frame = 0; frame < 120; ++frame) mixer.pump(1.0 / 60);
    EXPECT_TRUE(mixer.isVoicePlaying(looping));
    for (double nonsense : {-1.0, 0.0, double(NAN), double(INFINITY)}) mixer.pump(nonsense);  // nothing breaks
    EXPECT_TRUE(mixer.isVoicePlaying(looping));
    EXPECT_EQ(soundLines(log), 1);
}

TEST(SoundDevice, OpeningTheDeviceEitherPlaysOrSaysOnceThatTheGameIsSilent) {
    Log log;
    log.setEchoToStderr(false);
    OpenAlMixer mixer(log, true);
    // Counted before a voice starts, so the line must come from construction.
    EXPECT_EQ(soundLines(log), 1);
    if (mixer.hasDevice()) {
        EXPECT_TRUE(log.contains("sound: playing on"));
    } else {
        EXPECT_TRUE(log.contains("the game runs silent"));
    }
    VoiceId voice = mixer.startVoice({tone(0.05f), nullptr, false, true, 1});
    EXPECT_TRUE(mixer.isVoicePlaying(voice));
    for (int frame = 0; frame < 30 && mixer.isVoicePlaying(voice); ++frame) {
        mixer.pump(1.0 / 60);
        // A real device plays in real time, so pumping alone wouldn't bring the clip to its end.
        if (mixer.hasDevice()) std::this_thread::sleep_for(std::chrono::milliseconds(17));
    }
    EXPECT_FALSE(mixer.isVoicePlaying(voice));
}

TEST(SoundDevice, InstalledMixerServesTheGamesAudioSourcesFrameByFrame) {
    Harness harness;
    auto mixer = OpenAlMixer::install(harness.engine(), false);
    Scene& scene = harness.emptyScene();
    auto* source = scene.createNode("Dino")->addComponent<AudioSource>();
    source->playOneShot(tone(0.25f));
    EXPECT_TRUE(source->isPlaying());
    // 0.2 s falls short of the 0.25 s clip, and the next step passes it at 0.3 s.
    harness.stepSeconds(0.2f);
    EXPECT_TRUE(source->isPlaying());
    harness.stepSeconds(0.1f);
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace fp
