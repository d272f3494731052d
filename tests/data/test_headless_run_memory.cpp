// A long headless run (an --autoplay of every stage, a soak) stays in flat memory: the headless
// mixer keeps a bounded record of its voices, and the latest part of it.
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/HeadlessMixer.h"

namespace fp {
namespace {

TEST(HeadlessRunMemory, TheMixerKeepsOnlyTheLatestVoiceEvents) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "snd_tap";
    clip->channels = 1;
    clip->sampleRate = 44100;
    clip->samples.assign(441, 0.5f);
    HeadlessMixer mixer;
    const int voices = 3 * static_cast<int>(HeadlessMixer::kMaxRecordedEvents);
    VoiceId last = 0;
    for (int i = 0; i < voices; ++i) {
        VoiceStart start;
        start.clip = clip;
        start.oneShot = true;
        last = mixer.startVoice(start);
        ASSERT_NE(last, 0u);
        mixer.stopVoice(last);
        ASSERT_LE(mixer.events().size(), HeadlessMixer::kMaxRecordedEvents);
    }
    EXPECT_GE(mixer.events().size(), HeadlessMixer::kMaxRecordedEvents / 2);
    ASSERT_FALSE(mixer.events().empty());
    EXPECT_EQ(mixer.events().back().voice, last);
    EXPECT_EQ(mixer.events().back().kind, AudioEvent::Kind::Stopped);
    EXPECT_EQ(mixer.eventsOf(AudioEvent::Kind::Started, "snd_tap").back().voice, last);
}

}  // namespace
}  // namespace fp
