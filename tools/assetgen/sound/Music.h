#pragma once
// Loops written as instruments and tracks: drum patterns ("x...o..."), or notes of a tune.
//   {"tempo": 100, "beats": 8, "peak": 0.8,
//    "instruments": {"kick": {"voices": [...]}, "marimba": {"pitched": true, "voices": [...]}},
//    "tracks": [{"instrument": "kick", "steps": 4, "pattern": "x...x..ox...x..."},
//               {"instrument": "marimba", "notes": [[0, 72, 0.5, 1.0], [1, 76, 0.5, 0.8]]}]}
// A pattern has `steps` characters per beat and repeats to fill the loop: x a hit, o a soft
// hit, anything else a rest. A note is [beat, MIDI note, length in beats, velocity]. In a
// pitched instrument each voice's freq is a multiple of the note's pitch, and "sustain": true
// holds its voices for the note's length.
#include "art/Recipe.h"
#include "sound/Synth.h"

namespace assetgen {

// False (with warnings) when the loop cannot be made; `out` is then left without voices.
bool readLoop(const Json& loop, const RecipeReader& read, synth::Sound& out);

}  // namespace assetgen
