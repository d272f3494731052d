// Sound and animation: mixing a busy second of interface sounds over music, and posing a
// dinosaur-sized armature each frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

std::shared_ptr<AudioClip> toneClip(int channels, int rate, float seconds, float hz) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->channels = channels;
    clip->sampleRate = rate;
    const size_t frames = static_cast<size_t>(seconds * static_cast<float>(rate));
    clip->samples.resize(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = 0.1f * std::sin(6.2831853f * hz * static_cast<float>(i / static_cast<size_t>(channels)) /
                                           static_cast<float>(rate));
    return clip;
}

// Eight voices at once: looping stereo music, and mono one-shots at the output rate and at
// half of it (the resampling path).
void BM_MixOneSecondOfEightVoices(benchmark::State& state) {
    constexpr int kRate = 44100;
    constexpr size_t kBlock = 1024;  // what a device stream asks for at a time
    SoftwareMixer mixer(kRate);
    for (int i = 0; i < 8; ++i) {
        bool music = i == 0;
        int rate = i % 2 ? kRate / 2 : kRate;
        mixer.startVoice({toneClip(music ? 2 : 1, rate, 2.0f, 220.0f + 55.0f * static_cast<float>(i)), nullptr, true,
                          !music, 0.5f});
    }
    std::vector<float> block(2 * kBlock);
    for (auto _ : state) {
        for (size_t done = 0; done < static_cast<size_t>(kRate); done += kBlock) {
            mixer.mixInto(block.data(), std::min(kBlock, static_cast<size_t>(kRate) - done));
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.counters["voices"] = static_cast<double>(mixer.voiceCount());
    state.SetItemsProcessed(state.iterations() * kRate);  // output frames
}
BENCHMARK(BM_MixOneSecondOfEightVoices)->Unit(benchmark::kMicrosecond);

// An armature of 40 animated nodes, nested as a dinosaur's spine, legs and tail are, with a
// translation, rotation and scale curve of 30 keys each, and a step sound every half second.
void BM_AnimatorFrameWith40Nodes(benchmark::State& state) {
    HarnessOptions options;
    options.echoLog = false;
    Harness harness(options);
    Scene& scene = harness.emptyScene();
    Node* armature = scene.createNode("Armature");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "walk";
    clip->length = 1;
    clip->loop = true;
    const char* limbs[] = {"Spine", "LegFL", "LegFR", "LegBL", "LegBR", "Tail", "Neck", "Jaw"};
    int animated = 0;
    for (const char* limb : limbs) {
        Node* parent = armature;
        std::string path;
        for (int depth = 0; depth < 5; ++depth, ++animated) {
            std::string name = std::string(limb) + "_" + std::to_string(depth);
            parent = scene.createNode(name, parent);
            path += (path.empty() ? "" : "/") + name;
            AnimationTrack& track = clip->track(path);
            for (int k = 0; k < 30; ++k) {
                float t = static_cast<float>(k) / 29.0f;
                track.translation.addKey(t, {0, 0.1f * std::sin(6.28f * t), 1});
                track.rotation.addKey(t, angleAxis(20 * std::sin(6.28f * t + static_cast<float>(depth)), {1, 0, 0}));
                track.scale.addKey(t, Vec3(1 + 0.05f * std::sin(6.28f * t)));
            }
        }
    }
    clip->events.push_back(AnimationEvent::withInt(0.25f, "Play_Audio", 0));
    clip->events.push_back(AnimationEvent::withInt(0.75f, "Play_Audio", 0));
    Animator* animator = armature->addComponent<Animator>();
    animator->states = {{"Walk", clip, {}, 1, {}}};
    for (auto _ : state) {
        animator->advance(1.0f / 60.0f);
        benchmark::DoNotOptimize(armature->child(0)->localPosition());
    }
    state.counters["nodes"] = animated;
}
BENCHMARK(BM_AnimatorFrameWith40Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fp
