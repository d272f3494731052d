/*
 * Renders the game's sounds from four JSON recipes and writes them as WAV files with a manifest.
 * The collect functions turn recipes into a shared list of jobs, where one-shots and loops map to
 * one job each and a dinosaur yields two, reshaped from common walk and attack sounds.
 * generateSounds then checks the list against the required names, renders in parallel and writes
 * in list order. Errors are gathered rather than stopping the run: the usable sounds are still
 * written, and the result is false.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Generators.h"
#include "art/Output.h"
#include "art/Recipe.h"
#include "data/StageCatalogue.h"
#include "sound/Music.h"
#include "sound/Synth.h"
#include "sound/Wav.h"

namespace assetgen {

namespace {

struct SoundJob {
    std::string path;  // inside the assets folder, without ".wav"
    synth::Sound sound;
};

// Every sound the game's scenes and components ask for.
const char* const kRequiredSounds[] = {
    "Sounds/UI/Match", "Sounds/UI/Complete", "Sounds/UI/Button", "Sounds/UI/Sharr", "Sounds/UI/Hint",
    "Sounds/UI/Ding", "Sounds/UI/Oop", "Sounds/UI/Appear", "Sounds/Music/Drums", "Sounds/Music/Park",
    "Sounds/Title/Explosion"};

// Starts from a fresh Sound, so optional values that are left out keep its defaults. Fails only
// when no voice is usable.
bool readOneShot(const Json& j, const RecipeReader& read, synth::Sound& out) {
    out = synth::Sound{};
    if (!j.is_object() || !j.contains("voices")) {
        read.warn("voices", "a sound needs a list of voices");
        return false;
    }
    out.peak = read.number(j, "peak", out.peak, 0.05, 0.98);
    out.tail = read.number(j, "tail", out.tail, 0, 5);
    out.echo = synth::readEcho(j, read);
    // A bad voice is left out (with a warning); the sound is made from the others.
    synth::readVoices(j["voices"], read, out.voices);
    if (out.voices.empty()) read.warn("voices", "no usable voice; the sound is not made");
    return !out.voices.empty();
}

// A bad entry turns the result false but does not stop the others from being collected. An
// unreadable file or a missing "sounds" object adds no jobs.
bool collectOneShots(const std::string& file, std::vector<SoundJob>& jobs) {
    std::optional<Json> recipe = loadRecipe(file);
    if (!recipe) return false;
    RecipeReader read(file, "sounds");
    if (!recipe->contains("sounds") || !(*recipe)["sounds"].is_object()) {
        read.warn("", "needs an object \"sounds\" of path -> sound");
        return false;
    }
    bool ok = true;
    for (auto it = (*recipe)["sounds"].begin(); it != (*recipe)["sounds"].end(); ++it) {
        // The key becomes part of the output file's path later, so it is checked before a job is
        // made from it.
        if (!isSafeRecipePath(it.key())) {
            read.warn(it.key(), "is not a path inside the assets folder; left out");
            ok = false;
            continue;
        }
        SoundJob job{it.key(), {}};
        if (readOneShot(it.value(), read.at(it.key()), job.sound))
            jobs.push_back(std::move(job));
        else
            ok = false;
    }
    return ok;
}

// Same rules as collectOneShots, with readLoop making the sound; its loopSeconds later marks the
// entry as a loop in the manifest.
bool collectLoops(const std::string& file, std::vector<SoundJob>& jobs) {
    std::optional<Json> recipe = loadRecipe(file);
    if (!recipe) return false;
    RecipeReader read(file, "loops");
    if (!recipe->contains("loops") || !(*recipe)["loops"].is_object()) {
        read.warn("", "needs an object \"loops\" of path -> loop");
        return false;
    }
    bool ok = true;
    for (auto it = (*recipe)["loops"].begin(); it != (*recipe)["loops"].end(); ++it) {
        if (!isSafeRecipePath(it.key())) {
            read.warn(it.key(), "is not a path inside the assets folder; left out");
            ok = false;
            continue;
        }
        SoundJob job{it.key(), {}};
        if (readLoop(it.value(), read.at(it.key()), job.sound))
            jobs.push_back(std::move(job));
        else
            ok = false;
    }
    return ok;
}

// One dinosaur's take on a shared sound: bigger animals are lower, slower and darker.
struct Character {
    // Factors on the shared sound; 1 leaves it as it is.
    double pitch = 1, length = 1, growl = 1, brightness = 1;
};

// Works on its own copy, so the shared sound can be reused for the next dinosaur. The sound's tail
// and echo are not scaled.
synth::Sound voiced(synth::Sound s, const Character& c) {
    for (synth::Voice& v : s.voices) {
        // Starts stretch along with the lengths to keep the voices in step: with a length of 1.5,
        // a voice starting at 0.2 s moves to 0.3 s.
        v.start *= c.length;
        v.length *= c.length;
        v.attack *= c.length;
        v.decay *= c.length;
        v.release *= c.length;
        for (double& f : v.freq) f = std::clamp(f * c.pitch, 1.0, 20000.0);
        // The filter follows the pitch and then the brightness: 800 Hz with 0.5 for both becomes
        // 200 Hz.
        for (double& f : v.lowpass) f = std::clamp(f * c.pitch * c.brightness, 10.0, 20000.0);
        // A highpass of 0 stays 0; the clamp would otherwise lift it to 10 Hz.
        if (v.highpass > 0) v.highpass = std::clamp(v.highpass * c.pitch, 10.0, 20000.0);
        v.tremoloDepth = std::min(1.0, v.tremoloDepth * c.growl);
    }
    return s;
}

// Both shared sounds must be readable, or no dinosaur gets a job. A dinosaur missing from the
// recipe only causes a warning and does not make the result false.
bool collectDinosaurs(const std::string& file, std::vector<SoundJob>& jobs) {
    std::optional<Json> recipe = loadRecipe(file);
    if (!recipe) return false;
    RecipeReader read(file, "dinosaurs");
    synth::Sound walk, attack;
    if (!readOneShot(recipe->value("walk", Json()), read.at("walk"), walk) ||
        !readOneShot(recipe->value("attack", Json()), read.at("attack"), attack))
        return false;
    const Json none = Json::object();
    const Json& all = recipe->contains("dinosaurs") && (*recipe)["dinosaurs"].is_object() ? (*recipe)["dinosaurs"] : none;
    // The stage catalogue decides which dinosaurs get sounds, so recipe entries under other names
    // are ignored.
    for (std::string_view english : fp::kDinosaurNames[fp::kEnglish]) {
        const std::string name(english);
        RecipeReader r = read.at(std::string("dinosaurs.") + name);
        if (!all.contains(name)) r.warn("", "missing; this dinosaur uses the plain sounds");
        const Json& j = all.contains(name) ? all[name] : none;
        Character c;
        c.pitch = r.number(j, "pitch", 1, 0.1, 8);
        c.length = r.number(j, "length", 1, 0.2, 4);
        c.growl = r.number(j, "growl", 1, 0, 4);
        c.brightness = r.number(j, "brightness", 1, 0.1, 8);
        jobs.push_back({std::string("Audios/") + name + "/snd_walk", voiced(walk, c)});
        jobs.push_back({std::string("Audios/") + name + "/snd_attack", voiced(attack, c)});
    }
    return true;
}

}  // namespace

bool generateSounds(const Context& ctx) {
    const std::string folder = ctx.contentDir + "/assets/sound/";
    std::vector<SoundJob> jobs;
    bool ok = collectOneShots(folder + "ui.json", jobs);
    // The call stands before `&& ok` so that it runs even after an earlier file failed; swapping
    // the two would skip the remaining recipes.
    ok = collectOneShots(folder + "effects.json", jobs) && ok;
    ok = collectLoops(folder + "music.json", jobs) && ok;
    ok = collectDinosaurs(folder + "dinosaurs.json", jobs) && ok;

    // Holds the paths that were collected, so a required sound whose recipe was rejected is
    // reported here as well.
    std::set<std::string> made;
    for (const SoundJob& job : jobs) made.insert(job.path);
    for (const char* required : kRequiredSounds)
        if (!made.count(required)) {
            std::fprintf(stderr, "assetgen: no recipe makes the sound %s\n", required);
            ok = false;
        }

    // Sized beforehand so that each worker fills only its own slot. The files are written
    // afterwards on one thread, which keeps the manifest in job order.
    std::vector<std::vector<float>> samples(jobs.size());
    parallelFor(jobs.size(), ctx.threads, [&](size_t i) { samples[i] = synth::render(jobs[i].sound); });

    nlohmann::json entries = nlohmann::json::array();
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::string path = jobs[i].path + ".wav";
        // A file that could not be written gets no manifest entry, and the rest are still tried.
        if (!writeWav16(ctx.outDir + "/" + path, samples[i], synth::kSampleRate)) {
            ok = false;
            continue;
        }
        double seconds = static_cast<double>(samples[i].size()) / synth::kSampleRate;
        // Seconds are rounded to milliseconds: 1.23456 becomes 1.235.
        entries.push_back({{"path", path}, {"seconds", std::round(seconds * 1000) / 1000}, {"loop", jobs[i].sound.loopSeconds > 0}});
    }
    // The manifest is updated even when something failed earlier.
    return updateManifest(ctx.outDir, "sounds", entries) && ok;
}

}  // namespace assetgen
