/*
 * Plays clips of a constant level through AudioSource and reads the outcome from a HeadlessMixer,
 * which keeps both the mixed samples and a list of started, stopped and finished voices. The usual
 * order is to create a speaker, step the harness, play, step again and then look at the last mix.
 * Because voices add up, the level in the mix tells which of them are sounding and at what volume.
 * The final tests leave the engine out and drive SoftwareMixer directly for resampling, clamping
 * and refused voices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Assets.h"
#include "platform/headless/Harness.h"
#include "platform/registry/PlatformComponents.h"

namespace fp {
namespace {

using Kind = AudioEvent::Kind;

// A constant level is easy to find again in the mix: overlapping voices add up.
std::shared_ptr<AudioClip> steadyClip(const std::string& name, float level, float seconds, int channels = 1,
                                      int rate = 44100) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->channels = channels;
    clip->sampleRate = rate;
    // The frame count is cut to a whole number before it is multiplied by the channels, so a
    // stereo clip cannot end in half a frame. Half a second of stereo at 44100 gives 22050 frames
    // and 44100 samples; zero seconds gives an empty clip.
    clip->samples.assign(static_cast<size_t>(seconds * static_cast<float>(rate)) * static_cast<size_t>(channels), level);
    return clip;
}

// True when every sample of both channels has this level: steady clips mix to steady levels.
::testing::AssertionResult everySampleIs(const std::vector<float>& mix, float level) {
    // Without this an empty mix would pass, since the loop would find nothing to object to.
    if (mix.empty()) return ::testing::AssertionFailure() << "nothing was mixed";
    for (size_t i = 0; i < mix.size(); ++i)
        if (std::fabs(mix[i] - level) > 1e-6f)
            return ::testing::AssertionFailure() << "sample " << i << " is " << mix[i] << ", not " << level;
    return ::testing::AssertionSuccess();
}

// Serves clips straight from a map, so tests need no sound files. A path matches only if it equals
// the key exactly, and repeated loads hand out the same clip object.
class ClipShelf : public AssetProvider {
public:
    std::map<std::string, std::shared_ptr<AudioClip>> clips;
    std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) override {
        auto it = clips.find(path);
        // A request for another asset type fails even when the path is on the shelf; the caller
        // would otherwise treat an AudioClip as something else behind the void pointer.
        if (type != typeid(AudioClip) || it == clips.end()) {
            error = "no such clip";
            return nullptr;
        }
        return it->second;
    }
};

// Joins a harness, a recording mixer and a clip shelf. Tests fill the shelf or create a speaker,
// then judge by the mixer's events and samples.
class PlaybackTest : public testing::Test {
protected:
    PlaybackTest() : h(options()) {}
    HarnessOptions options() {
        HarnessOptions o;
        // The lambda captures the fixture itself: it stores the installed mixer in a member and
        // offers the shelf as the engine's asset provider.
        o.setup = [this](Engine& e) {
            mixer = HeadlessMixer::install(e);
            registerAudioComponents(e.registry());
            e.setService<AssetProvider>(shelf);
        };
        return o;
    }
    AudioSource* speaker() {
        Scene& s = h.emptyScene();
        return s.createNode("Speaker")->addComponent<AudioSource>();
    }
    std::shared_ptr<ClipShelf> shelf = std::make_shared<ClipShelf>();
    std::shared_ptr<HeadlessMixer> mixer;
    // Keep this after shelf and mixer. Members are built in the order they are declared, and the
    // setup passed to the harness reads one and writes the other, so both have to exist by then.
    Harness h;
};

TEST_F(PlaybackTest, OneShotsOverlapAndStopSilencesThemAll) {
    AudioSource* source = speaker();
    h.step();
    source->playOneShot(steadyClip("Match", 0.25f, 1.0f));
    source->playOneShot(steadyClip("Button", 0.25f, 1.0f, 2));
    h.step();

    // A copy of the list, so the checks below keep looking at these two events.
    auto starts = mixer->events();
    ASSERT_EQ(starts.size(), 2u);
    for (auto& e : starts) {
        EXPECT_EQ(e.kind, Kind::Started);
        EXPECT_TRUE(e.oneShot);
        EXPECT_FALSE(e.loop);
        EXPECT_EQ(e.sourcePath, "Speaker");
        // The clips were started after one step, so the mixer's clock stood at one frame time.
        EXPECT_NEAR(e.time, h.frameTime(), 1e-6);
    }
    EXPECT_EQ(starts[0].clip, "Match");
    EXPECT_EQ(starts[1].clip, "Button");
    EXPECT_TRUE(everySampleIs(mixer->lastMix(), 0.5f));  // both heard at once, on both sides
    EXPECT_TRUE(source->isPlaying());

    source->stop();
    // The last mix still holds sound from before the stop; a further step is needed to produce a
    // silent one.
    h.step();
    EXPECT_EQ(mixer->eventsOf(Kind::Stopped, "Match").size(), 1u);
    EXPECT_EQ(mixer->eventsOf(Kind::Stopped, "Button").size(), 1u);
    EXPECT_TRUE(everySampleIs(mixer->lastMix(), 0.0f));
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(PlaybackTest, OneShotEndsOnItsOwnWhileTheLoopGoesOn) {
    AudioSource* source = speaker();
    // The loop lasts 0.1 seconds and the test runs 0.5, so it has to wrap several times to be
    // still heard at the end.
    source->clip = steadyClip("Drums", 0.5f, 0.1f);
    source->loop = true;
    h.step();
    source->play();
    source->playOneShot(steadyClip("Ding", 0.25f, 0.25f));
    h.stepSeconds(0.5f);

    auto finished = mixer->eventsOf(Kind::Finished, "Ding");
    ASSERT_EQ(finished.size(), 1u);
    // The one-shot starts after one frame and lasts 0.25 seconds. The end may be noted up to a
    // frame early or late, so times from 0.25 to 0.25 plus two frames pass.
    EXPECT_NEAR(finished[0].time, 0.25 + h.frameTime(), h.frameTime() + 1e-6);
    EXPECT_TRUE(mixer->eventsOf(Kind::Finished, "Drums").empty());  // a loop never ends by itself
    EXPECT_TRUE(mixer->eventsOf(Kind::Started, "Drums")[0].loop);
    // With the one-shot still sounding, the level would be 0.75.
    EXPECT_TRUE(everySampleIs(mixer->lastMix(), 0.5f));
    EXPECT_TRUE(source->isPlaying());

    // Playing the clip again restarts it: the old voice stops, a new one starts.
    source->play();
    // There is no step between play() and these checks, so the stop and the new start must be
    // recorded during the call itself.
    EXPECT_EQ(mixer->eventsOf(Kind::Stopped, "Drums").size(), 1u);
    EXPECT_EQ(mixer->eventsOf(Kind::Started, "Drums").size(), 2u);
}

TEST_F(PlaybackTest, WithoutLoopTheClipPlaysOnceAndIsPlayingFollowsIt) {
    AudioSource* source = speaker();
    source->clip = steadyClip("Explosion", 0.5f, 0.2f);
    h.step();
    source->play();
    // The clip lasts 0.2 seconds: it is checked at 0.1, while playing, and at 0.25, when over. The
    // gaps leave room for rounding to whole frames.
    h.stepSeconds(0.1f);
    EXPECT_TRUE(source->isPlaying());
    h.stepSeconds(0.15f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(mixer->eventsOf(Kind::Finished, "Explosion").size(), 1u);
    EXPECT_EQ(HeadlessMixer::peak(mixer->lastMix()), 0.0f);
}

TEST_F(PlaybackTest, VolumeScalesWhatIsAlreadyPlaying) {
    AudioSource* source = speaker();
    source->clip = steadyClip("Park", 0.6f, 1.0f);
    source->loop = true;
    h.step();
    source->play();
    source->playOneShot(steadyClip("Oop", 0.4f, 1.0f), 0.5f);
    h.step();
    // The loop gives 0.6 and the one-shot 0.4 times its own volume of 0.5, which is 0.2. Halving
    // the source volume below must halve both, to 0.3 and 0.1, without restarting them.
    EXPECT_TRUE(everySampleIs(mixer->lastMix(), 0.6f + 0.2f));
    source->volume = 0.5f;
    h.step();
    EXPECT_TRUE(everySampleIs(mixer->lastMix(), 0.3f + 0.1f));
}

TEST_F(PlaybackTest, HidingTheNodeStopsItsSoundsAndShowingItPlaysOnAwakeAgain) {
    AudioSource* source = speaker();
    source->clip = steadyClip("Drums", 0.5f, 0.5f);
    source->loop = true;
    source->playOnAwake = true;
    Node* n = source->node();
    // playOnAwake was set after the component had been added, so the node is switched off and on
    // to make it wake with the new setting.
    n->setActive(false);
    n->setActive(true);
    h.step();
    ASSERT_EQ(mixer->eventsOf(Kind::Started, "Drums").size(), 1u);
    source->playOneShot(steadyClip("Hint", 0.1f, 1.0f));

    n->setActive(false);
    EXPECT_EQ(mixer->eventsOf(Kind::Stopped, "Drums").size(), 1u);
    EXPECT_EQ(mixer->eventsOf(Kind::Stopped, "Hint").size(), 1u);
    source->playOneShot(steadyClip("Hint", 0.1f, 1.0f));  // hidden sources stay silent
    // The count stays at the one start from before hiding, so the refused call left no voice
    // behind.
    EXPECT_EQ(mixer->eventsOf(Kind::Started, "Hint").size(), 1u);
    EXPECT_TRUE(h.logged("AudioSource on Speaker: playOneShot() on an inactive source is ignored"));

    n->setActive(true);
    EXPECT_EQ(mixer->eventsOf(Kind::Started, "Drums").size(), 2u);
}

TEST_F(PlaybackTest, DestroyingTheNodeStopsItsSounds) {
    AudioSource* source = speaker();
    h.step();
    source->playOneShot(steadyClip("Complete", 0.3f, 2.0f));
    h.scene().destroy(source->node());
    // The clip lasts two seconds, so after this step it can only have been stopped, not have run
    // out.
    h.step();
    EXPECT_EQ(mixer->eventsOf(Kind::Stopped, "Complete").size(), 1u);
    EXPECT_EQ(mixer->voiceCount(), 0u);
}

TEST_F(PlaybackTest, ACopyOfAPlayingSourceIsSilentAndIndependent) {
    AudioSource* source = speaker();
    source->clip = steadyClip("Drums", 0.5f, 1.0f);
    source->loop = true;
    h.step();
    source->play();
    Node* copy = h.scene().instantiate(*source->node());
    auto* copied = copy->getComponent<AudioSource>();
    EXPECT_EQ(copied->clip, source->clip);
    EXPECT_FALSE(copied->isPlaying());
    // Neither stopping nor destroying the copy may reach the original's voice, which would happen
    // if the copy had taken over its playback state along with its settings.
    copied->stop();
    h.scene().destroy(copy);
    h.step();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(mixer->eventsOf(Kind::Stopped, "Drums").empty());
}

TEST_F(PlaybackTest, TooManyOneShotsEndTheOldestFirst) {
    AudioSource* source = speaker();
    h.step();
    // The bound is inclusive, so one more sound is started than a source may hold. No time passes
    // in between, so none can finish, and the first one has to give way.
    for (size_t i = 0; i <= AudioSource::kMaxOneShots; ++i)
        source->playOneShot(steadyClip("Tap" + std::to_string(i), 0.01f, 5.0f));
    EXPECT_EQ(mixer->voiceCount(), AudioSource::kMaxOneShots);
    ASSERT_EQ(mixer->eventsOf(Kind::Stopped, "Tap0").size(), 1u);
    EXPECT_TRUE(mixer->eventsOf(Kind::Stopped, "Tap1").empty());
}

TEST_F(PlaybackTest, ClipsThatCannotPlayAreReportedOnce) {
    AudioSource* source = speaker();
    h.step();
    auto broken = steadyClip("Broken", 0.5f, 1.0f);
    // The samples are filled in before the channel count is spoiled, so the zero channels are the
    // reason for the refusal and not an empty clip.
    broken->channels = 0;
    source->playOneShot(broken);
    source->playOneShot(broken);
    source->playOneShot(nullptr);
    source->play();  // no clip set
    EXPECT_TRUE(mixer->events().empty());
    int reports = 0;
    // The comparison adds 1 for a matching line and 0 otherwise. Two attempts with the same clip
    // must leave exactly one such line.
    for (auto& line : h.logLines()) reports += line.find("clip \"Broken\" cannot be played: 0 channels") != std::string::npos;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(h.logged("AudioSource on Speaker: nothing to play: no clip"));
}

TEST_F(PlaybackTest, ContentSetsUpASourceThatPlaysWhenTheSceneLoads) {
    // The key must equal the "clip" path in the scene text, and the clip has to be on the shelf
    // before it is asked for.
    shelf->clips["Sounds/Music/Park"] = steadyClip("Park", 0.3f, 0.5f);
    std::string error;
    auto scene = ContentLibrary::sceneFromText(h.engine(), "scenes/park.json", R"({"nodes": [
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "Sounds/Music/Park",
                                           "loop": true, "volume": 0.5, "playOnAwake": true}]}]})",
                                               error);
    ASSERT_TRUE(scene) << error;
    h.engine().setScene(std::move(scene));
    h.step();
    auto starts = mixer->eventsOf(Kind::Started, "Park");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].loop);
    EXPECT_EQ(starts[0].sourcePath, "Music");
    // Clip level 0.3 times the source volume 0.5 from the text. Nothing calls play() here;
    // playOnAwake alone starts the sound.
    EXPECT_TRUE(everySampleIs(mixer->lastMix(), 0.15f));
}

TEST(SilentPlayback, WithoutAMixerSourcesDoNothing) {
    // This harness gets no setup, so no mixer is installed; the calls below must be harmless and
    // leave the source not playing.
    Harness h;
    AudioSource* source = h.emptyScene().createNode("Speaker")->addComponent<AudioSource>();
    source->clip = steadyClip("Drums", 0.5f, 1.0f);
    source->playOnAwake = true;
    source->node()->setActive(false);
    source->node()->setActive(true);
    source->play();
    source->playOneShot(source->clip);
    h.step();
    EXPECT_FALSE(source->isPlaying());
    source->stop();
}

TEST(SoftwareMixer, ResamplesClipsOfOtherRatesAndSpreadsMonoToBothSides) {
    SoftwareMixer mixer(44100);
    auto clip = std::make_shared<AudioClip>();
    clip->name = "ramp";
    clip->sampleRate = 22050;
    clip->samples = {0.0f, 0.5f};
    ASSERT_NE(mixer.startVoice({clip, nullptr, false, true, 1.0f}), 0u);
    // Filled with a value the mix cannot produce, so a sample left unwritten would show up in the
    // comparison.
    std::vector<float> out(2 * 6, -9.0f);
    // The clip has half the output rate, so the voice moves half a clip frame per output frame.
    // Positions 0, 0.5 and 1 give 0, 0.25 and 0.5; at 1.5 there is no next frame and the last one
    // is held; from 2 on there is silence. Each value appears twice, for left and right.
    mixer.mixInto(out.data(), 6);
    // Half-rate clip: every other output frame lies between two clip frames.
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0}));
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(SoftwareMixer, ClampsTheSumAndRefusesWhatItCannotPlay) {
    SoftwareMixer mixer(44100);
    auto loud = steadyClip("loud", 0.75f, 0.01f, 2);
    mixer.startVoice({loud, nullptr, true, false, 1.0f});
    mixer.startVoice({loud, nullptr, true, false, 1.0f});
    std::vector<float> out(2 * 4);
    mixer.mixInto(out.data(), 4);
    // Two voices of 0.75 add up to 1.5, which has to be limited to 1.
    EXPECT_EQ(HeadlessMixer::peak(out), 1.0f);

    auto empty = steadyClip("empty", 0, 0);
    auto tooFast = steadyClip("fast", 0.5f, 0.01f, 1, 1000000);
    EXPECT_EQ(mixer.startVoice({empty, nullptr, false, true, 1.0f}), 0u);
    EXPECT_EQ(mixer.startVoice({tooFast, nullptr, false, true, 1.0f}), 0u);
    EXPECT_EQ(mixer.startVoice({nullptr, nullptr, false, true, 1.0f}), 0u);
    // Starts from the voices already running and fills the remaining places with loops, which do
    // not end by themselves, so the next start finds no free place and returns 0.
    for (size_t i = mixer.voiceCount(); i < SoftwareMixer::kMaxVoices; ++i) mixer.startVoice({loud, nullptr, true, false, 1});
    EXPECT_EQ(mixer.startVoice({loud, nullptr, true, false, 1.0f}), 0u);
}

}  // namespace
}  // namespace fp
