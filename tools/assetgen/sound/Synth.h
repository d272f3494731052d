#pragma once
// A small synthesizer for the game's sounds: each sound is a list of voices (an oscillator or
// noise with a pitch glide, an envelope, wobble and filters), mixed, given an optional echo and
// brought to a set peak. Loops are mixed round their own end, so they join without a click.
#include <cstdint>
#include <string>
#include <vector>

#include "art/Recipe.h"

namespace assetgen::synth {

constexpr int kSampleRate = 44100;
constexpr double kMaxSoundSeconds = 30;
constexpr size_t kMaxVoices = 4096;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Voice {
    Wave wave = Wave::Sine;
    double start = 0;    // seconds
    double length = 0.2; // seconds
    // Pitch in Hz: one value, or points spread evenly over the length (glides between them).
    std::vector<double> freq{440};
    bool linearGlide = false;
    double attack = 0.005;  // seconds of linear rise
    double decay = 0;       // exponential fall time constant after the attack; 0 = none
    double release = 0.02;  // seconds of linear fade at the end (so every voice ends in silence)
    double gain = 0.5;
    double vibratoRate = 0, vibratoSemitones = 0;
    double tremoloRate = 0, tremoloDepth = 0;
    // Filter cut-offs in Hz; lowpass may glide like freq. 0 = off.
    std::vector<double> lowpass;
    double highpass = 0;
    double resonance = 0.7;  // filter Q
    // Frequency modulation of the sine: modulator at ratio x pitch, index gliding over the length.
    double fmRatio = 0;
    std::vector<double> fmIndex;
    uint32_t seed = 1;  // noise
};

struct Echo {
    double delay = 0;  // seconds; 0 = no echo
    double feedback = 0.3;
    double mix = 0.3;
};

struct Sound {
    std::vector<Voice> voices;
    Echo echo;
    double peak = 0.8;        // the loudest sample after mixing, 0..1 (below clipping)
    double loopSeconds = 0;   // > 0: a loop of exactly this length
    double tail = 0.05;       // one-shots: silence kept after the last voice
};

// The samples of one voice, from its start time (not mixed, not scaled to the peak).
std::vector<float> renderVoice(const Voice& v);
// The whole sound, mono, kSampleRate samples per second.
std::vector<float> render(const Sound& s);

// Recipe reading. A voice in JSON:
//   {"wave": "sine", "start": 0, "length": 0.3, "freq": [880, 440], "glide": "exp", "attack": 0.005,
//    "decay": 0.1, "release": 0.02, "gain": 0.5, "vibrato": [6, 0.3], "tremolo": [20, 0.4],
//    "lowpass": [4000, 800], "highpass": 200, "resonance": 0.7, "fm": {"ratio": 3.5, "index": [3, 0]},
//    "seed": 7, "repeat": {"count": 4, "every": 0.1, "semitones": 4, "gain": 0.9}}
// "repeat" makes copies, each later, higher and softer than the one before.
bool readVoices(const Json& list, const RecipeReader& read, std::vector<Voice>& out);
Echo readEcho(const Json& obj, const RecipeReader& read);

// Pitch of a MIDI note number (69 = A 440 Hz).
double noteFrequency(double midiNote);

}  // namespace assetgen::synth
