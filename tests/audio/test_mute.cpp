// Switching all sound off: the mixer sends silence while its voices keep their time, and the
// engine's switch holds for whichever mixer the engine has, even one installed later.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/audio/SoundSwitch.h"
#include "platform/headless/Harness.h"
#include "platform/registry/PlatformComponents.h"

namespace fp {
namespace {

using Kind = AudioEvent::Kind;

std::shared_ptr<AudioClip> steadyClip(const std::string& name, float level, float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->channels = 1;
    clip->sampleRate = 44100;
    clip->samples.assign(static_cast<size_t>(seconds * 44100.0f), level);
    return clip;
}

// A clip whose level tells how far into it the mix is: sample i is i / length.
std::shared_ptr<AudioClip> rampClip(const std::string& name, size_t frames) {
    auto clip = steadyClip(name, 0, 0);
    clip->samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) clip->samples[i] = static_cast<float>(i) / static_cast<float>(frames);
    return clip;
}

TEST(Mute, AMutedMixerSendsSilenceWhileItsVoicesRunOnAndUnmutedResumesWhereTheyAre) {
    HeadlessMixer mixer;
    mixer.setMuted(true);
    VoiceStart loop{rampClip("Drums", 1000), nullptr, true, false, 1};
    VoiceStart shot{steadyClip("Ding", 0.5f, 0.01f), nullptr, false, true, 1};  // 441 frames
    const VoiceId drums = mixer.startVoice(loop);
    mixer.startVoice(shot);
    ASSERT_NE(drums, 0u);

    mixer.mix(600);
    EXPECT_EQ(HeadlessMixer::peak(mixer.recording()), 0.0f) << "nothing is heard while muted";
    // The one-shot played to its end unheard, at the same moment it would have been heard.
    ASSERT_EQ(mixer.eventsOf(Kind::Finished, "Ding").size(), 1u);
    for (const AudioEvent& e : mixer.events()) EXPECT_TRUE(e.muted) << e.clip;
    EXPECT_TRUE(mixer.isVoicePlaying(drums));

    // Unmuted, the loop goes on from frame 600 of its 1000, not from its start.
    mixer.setMuted(false);
    const std::vector<float> after = mixer.mix(1);
    EXPECT_NEAR(after[0], 0.6f, 1e-4f);
    EXPECT_NEAR(after[1], 0.6f, 1e-4f);
    mixer.startVoice(shot);
    EXPECT_FALSE(mixer.events().back().muted);
}

class SoundSwitchTest : public testing::Test {
protected:
    static HarnessOptions options() {
        HarnessOptions o;
        o.setup = [](Engine& e) { registerAudioComponents(e.registry()); };
        return o;
    }
    AudioSource* playingSpeaker(const std::shared_ptr<AudioClip>& clip) {
        Scene& s = h.emptyScene();
        auto* source = s.createNode("Speaker")->addComponent<AudioSource>();
        source->clip = clip;
        source->loop = true;
        h.step();
        source->play();
        return source;
    }
    Harness h{options()};
};

TEST_F(SoundSwitchTest, OffSilencesTheEnginesMixerAndOnBringsTheSoundBack) {
    auto mixer = HeadlessMixer::install(h.engine());
    playingSpeaker(steadyClip("Drums", 0.25f, 1.0f));
    SoundSwitch& sound = SoundSwitch::of(h.engine());
    EXPECT_TRUE(sound.isOn()) << "on until switched off";
    h.step(3);
    EXPECT_GT(HeadlessMixer::peak(mixer->recording()), 0.2f);

    sound.setOn(false);
    mixer->clearRecording();
    h.step(10);
    EXPECT_FALSE(mixer->recording().empty());
    EXPECT_EQ(HeadlessMixer::peak(mixer->recording()), 0.0f);

    sound.setOn(true);
    mixer->clearRecording();
    h.step(3);
    EXPECT_GT(HeadlessMixer::peak(mixer->recording()), 0.2f);
    EXPECT_EQ(&SoundSwitch::of(h.engine()), &sound) << "one switch per engine";
}

// The switch belongs to the engine: a sound device opened after it was set (or a mixer that
// replaces another) is silent from its first frame.
TEST_F(SoundSwitchTest, AMixerInstalledAfterTheSwitchWasTurnedOffIsSilentFromItsFirstFrame) {
    SoundSwitch::of(h.engine()).setOn(false);
    auto first = HeadlessMixer::install(h.engine());
    playingSpeaker(steadyClip("Drums", 0.25f, 1.0f));
    h.step(5);
    EXPECT_FALSE(first->recording().empty());
    EXPECT_EQ(HeadlessMixer::peak(first->recording()), 0.0f);

    auto second = HeadlessMixer::install(h.engine());
    playingSpeaker(steadyClip("Drums", 0.25f, 1.0f));
    h.step(5);
    EXPECT_FALSE(second->recording().empty());
    EXPECT_EQ(HeadlessMixer::peak(second->recording()), 0.0f);
    ASSERT_EQ(second->eventsOf(Kind::Started, "Drums").size(), 1u);
    EXPECT_TRUE(second->eventsOf(Kind::Started, "Drums")[0].muted);
}

}  // namespace
}  // namespace fp
