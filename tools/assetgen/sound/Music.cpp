/*
 * Expands a loop recipe into one flat list of timed voices for the synthesizer. readLoop fixes the
 * tempo and length, reads the instruments, then walks the tracks; each pattern step or note that
 * sounds goes through addHit, which copies the instrument's voices to that moment. Instruments
 * have to be read before the tracks that name them. Times in the recipe are in beats and become
 * seconds on the way to addHit.
 */
#include "sound/Music.h"

#include <algorithm>
#include <map>

namespace assetgen {

namespace {

struct Instrument {
    std::vector<synth::Voice> voices;
    // The voices' frequencies are then multiples of the note's frequency, not Hz.
    bool pitched = false;
    // Voices last at least as long as the note is held.
    bool sustain = false;
};

// Appends one copy of each voice, shifted to `at` and scaled by the velocity. Once the list holds
// kMaxVoices, further voices are dropped without a warning, so later tracks lose out first.
void addHit(const Instrument& inst, double at, double velocity, double pitchHz, double holdSeconds,
            std::vector<synth::Voice>& out) {
    for (const synth::Voice& v : inst.voices) {
        if (out.size() >= synth::kMaxVoices) return;
        synth::Voice copy = v;
        copy.start = at + v.start;
        copy.gain = v.gain * velocity;
        // A voice with a freq of 2 played at 440 Hz sounds at 880 Hz.
        if (inst.pitched)
            for (double& f : copy.freq) f = std::clamp(f * pitchHz, 1.0, 20000.0);
        // Only ever lengthens: a note held 0.5 s with a release of 0.2 s gives at least 0.7 s, and
        // a longer voice keeps its length.
        if (inst.sustain) copy.length = std::max(copy.length, holdSeconds + copy.release);
        // The position in the list goes into the seed, so repeated hits of one voice get different
        // seeds, yet the same recipe gives the same ones each time.
        copy.seed = v.seed + static_cast<uint32_t>(out.size()) * 7919u;
        out.push_back(copy);
    }
}

}  // namespace

// A structural mistake, such as an unknown instrument or notes that are not a list, rejects the
// whole loop, while a single bad note is only left out. `out` may be partly filled when the result
// is false.
bool readLoop(const Json& loop, const RecipeReader& read, synth::Sound& out) {
    out = synth::Sound{};
    if (!loop.is_object()) {
        read.warn("", "a loop must be an object");
        return false;
    }
    const double tempo = read.number(loop, "tempo", 100, 20, 400);
    const double beats = read.number(loop, "beats", 8, 1, 256);
    // Seconds per beat: at tempo 120 a beat takes 0.5 s, and 8 beats make a loop of 4 s.
    const double beat = 60.0 / tempo;
    out.loopSeconds = beats * beat;
    if (out.loopSeconds > synth::kMaxSoundSeconds) {
        read.warn("beats", "the loop would last over " + std::to_string(static_cast<int>(synth::kMaxSoundSeconds)) + " s");
        return false;
    }
    out.peak = read.number(loop, "peak", out.peak, 0.05, 0.98);
    out.echo = synth::readEcho(loop, read);

    std::map<std::string, Instrument> instruments;
    if (loop.contains("instruments") && loop["instruments"].is_object()) {
        for (auto it = loop["instruments"].begin(); it != loop["instruments"].end(); ++it) {
            RecipeReader r = read.at("instruments." + it.key());
            Instrument inst;
            inst.pitched = r.flag(it.value(), "pitched", false);
            inst.sustain = r.flag(it.value(), "sustain", false);
            if (it.value().contains("voices")) synth::readVoices(it.value()["voices"], r, inst.voices);
            // The instrument is still registered, so a track naming it is accepted and adds
            // nothing.
            if (inst.voices.empty()) r.warn("voices", "the instrument has no usable voice; it stays silent");
            instruments[it.key()] = std::move(inst);
        }
    }
    if (!loop.contains("tracks") || !loop["tracks"].is_array()) {
        read.warn("tracks", "a loop needs a list of tracks");
        return false;
    }
    const Json& tracks = loop["tracks"];
    for (size_t t = 0; t < tracks.size(); ++t) {
        RecipeReader r = read.at("tracks[" + std::to_string(t) + "]");
        const Json& track = tracks[t];
        std::string name = r.text(track, "instrument", "");
        auto inst = instruments.find(name);
        if (inst == instruments.end()) {
            r.warn("instrument", "\"" + name + "\" is not one of the loop's instruments");
            return false;
        }
        const double gain = r.number(track, "gain", 1, 0, 4);
        // A track may have both a pattern and notes; both are played.
        if (track.contains("pattern")) {
            const std::string pattern = r.text(track, "pattern", "");
            const int steps = r.integer(track, "steps", 4, 1, 32);
            // With a beat of 0.5 s and 4 steps, a step lasts 0.125 s.
            const double step = beat / steps;
            // Adding 0.5 rounds to the nearest whole step: 8 beats of 4 steps give 32, and a
            // shorter pattern repeats until they are filled.
            const size_t total = static_cast<size_t>(beats * steps + 0.5);
            // The test for an empty pattern also guards the modulo below against a zero size.
            for (size_t i = 0; !pattern.empty() && i < total; ++i) {
                char c = pattern[i % pattern.size()];
                // 'x' is a full hit and 'o' one at 55%; other characters are rests. Pitched
                // instruments play patterns at 440 Hz.
                if (c == 'x' || c == 'o')
                    addHit(inst->second, static_cast<double>(i) * step, (c == 'x' ? 1.0 : 0.55) * gain, 440.0, step, out.voices);
            }
        }
        if (track.contains("notes")) {
            const Json& notes = track["notes"];
            if (!notes.is_array()) {
                r.warn("notes", "must be a list of [beat, note, beats, velocity]");
                return false;
            }
            for (size_t i = 0; i < notes.size(); ++i) {
                const Json& note = notes[i];
                // The loop below stops at the first entry that is not a number, so the reads
                // further down find only numbers.
                bool ok = note.is_array() && note.size() >= 3 && note.size() <= 4;
                for (size_t k = 0; ok && k < note.size(); ++k) ok = note[k].is_number();
                if (!ok) {
                    r.warn("notes[" + std::to_string(i) + "]", "is not [beat, note, beats] or [beat, note, beats, velocity]; left out");
                    continue;
                }
                double at = note[0].get<double>(), pitch = note[1].get<double>(), length = note[2].get<double>();
                double velocity = note.size() == 4 ? note[3].get<double>() : 1.0;
                // A note must start inside the loop, but it may ring past the end, as its length
                // is checked only against the whole loop.
                if (at < 0 || at >= beats || pitch < 0 || pitch > 127 || length <= 0 || length > beats || velocity < 0 ||
                    velocity > 4) {
                    r.warn("notes[" + std::to_string(i) + "]", "is outside the loop or out of range; left out");
                    continue;
                }
                addHit(inst->second, at * beat, velocity * gain, synth::noteFrequency(pitch), length * beat, out.voices);
            }
        }
    }
    // Happens when the tracks hold only rests, rejected notes or silent instruments.
    if (out.voices.empty()) {
        read.warn("tracks", "the loop plays nothing");
        return false;
    }
    return true;
}

}  // namespace assetgen
