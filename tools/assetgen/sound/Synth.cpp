/*
 * Turns recipe JSON into voices and voices into mono float samples. readVoices and readEcho fill
 * the Voice and Echo structs through a RecipeReader, and render then runs each voice through
 * renderVoice, adds it to a shared mix at its start time, applies the echo and scales the result
 * to the wanted peak. The order in render matters: the peak is measured after echo and fade, so
 * both are part of the level it sets. Oscillator phase, filter memory and noise state live inside
 * one renderVoice call, so voices do not affect each other and the same Voice gives the same
 * samples again.
 */
#include "sound/Synth.h"

#include <algorithm>
#include <cmath>

namespace assetgen::synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Deterministic white noise.
class Noise {
public:
    // The shifts in next() would keep a zero state at zero forever, so the seed is mixed with a
    // constant; seed 0 starts from that constant.
    explicit Noise(uint32_t seed) : m_state(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull)) {}
    double next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        // The top 53 bits fit a double exactly, so the result runs from -1 to just below 1; a
        // shifted value of 2^52 gives 0.
        return static_cast<double>(m_state >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
    }

private:
    uint64_t m_state;
};

// A state-variable filter (topology-preserving form): stable while its cut-off moves.
class Filter {
public:
    // Changes only the coefficients and keeps the filter's memory, so it may be called between
    // samples. The tangent grows without limit at half the sample rate, hence the cap at 0.45 of
    // it, 19845 Hz.
    void set(double cutoff, double q) {
        cutoff = std::clamp(cutoff, 10.0, kSampleRate * 0.45);
        m_g = std::tan(kPi * cutoff / kSampleRate);
        m_k = 1.0 / std::max(q, 0.1);
    }
    // Returns the low-pass output; high-pass is input minus low-pass minus k * band-pass.
    void process(double x, double& low, double& high) {
        // Solves the feedback loop for the current sample directly instead of using the previous
        // output. m_ic1 and m_ic2 carry the state to the next sample, so one Filter must serve one
        // signal, in order.
        double a1 = 1.0 / (1.0 + m_g * (m_g + m_k));
        double v3 = x - m_ic2;
        double v1 = a1 * m_ic1 + m_g * a1 * v3;
        double v2 = m_ic2 + m_g * v1;
        m_ic1 = 2 * v1 - m_ic1;
        m_ic2 = 2 * v2 - m_ic2;
        low = v2;
        high = x - m_k * v1 - v2;
    }

private:
    double m_g = 0, m_k = 1, m_ic1 = 0, m_ic2 = 0;
};

// The value of a glide through evenly spread points at progress u (0..1).
double glide(const std::vector<double>& points, double u, bool linear) {
    if (points.empty()) return 0;
    if (points.size() == 1) return points[0];
    double pos = std::clamp(u, 0.0, 1.0) * static_cast<double>(points.size() - 1);
    // Keeps i + 1 inside the list when u is 1; t is then 1 and the last point is returned. With
    // three points, u = 0.75 gives pos 1.5, halfway from the second to the third.
    size_t i = std::min(static_cast<size_t>(pos), points.size() - 2);
    double t = pos - static_cast<double>(i);
    double a = points[i], b = points[i + 1];
    // A glide by ratio needs both ends above zero, so a segment touching zero falls back to a
    // straight line. By ratio, 880 to 440 passes about 622 at its middle, not 660.
    if (linear || a <= 0 || b <= 0) return a + (b - a) * t;
    return a * std::pow(b / a, t);
}

// Removes the jump at a saw or square wave's edges (polyBLEP), so high notes do not fizz.
double blep(double phase, double step) {
    // Just after the wrap the correction climbs from -1 to 0, and just before it from 0 to 1. A
    // step of 0 enters neither branch, so nothing divides by zero; steps below 0.5 keep the two
    // ranges apart.
    if (phase < step) {
        double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0;
}

double oscillator(Wave wave, double phase, double step, Noise& noise) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * kPi * phase);
        case Wave::Triangle:
            return 1.0 - 4.0 * std::abs(phase - 0.5);
        case Wave::Saw:
            return 2.0 * phase - 1.0 - blep(phase, step);
        case Wave::Square: {
            double v = phase < 0.5 ? 1.0 : -1.0;
            // A square jumps up at phase 0 and down at 0.5, so it needs two corrections, the
            // second read half a cycle on. At phase 0 the sum is 1 - 1 = 0, the middle of the
            // jump.
            v += blep(phase, step);
            v -= blep(std::fmod(phase + 0.5, 1.0), step);
            return v;
        }
        case Wave::Noise:
            return noise.next();
    }
    return 0;
}

double envelope(const Voice& v, double t) {
    double e = 1.0;
    // With no attack the decay starts at once, and with no decay the level stays at 1. The decay
    // counts from the end of the attack, so the two meet at 1; one decay time later the level is
    // about 0.37.
    if (v.attack > 0 && t < v.attack) e = t / v.attack;
    else if (v.decay > 0) e = std::exp(-(t - v.attack) / v.decay);
    double left = v.length - t;
    // The release multiplies whatever level the attack or decay has reached. If it is longer than
    // the voice it acts from the first sample: length 0.2 with release 0.4 starts at half level.
    if (v.release > 0 && left < v.release) e *= std::max(0.0, left / v.release);
    return e;
}

void applyEcho(std::vector<float>& samples, const Echo& echo, bool loop) {
    const size_t delay = static_cast<size_t>(echo.delay * kSampleRate);
    // A delay that rounds to no samples, or is as long as the whole sound, leaves the samples
    // untouched.
    if (delay == 0 || delay >= samples.size()) return;
    const size_t n = samples.size();
    // A ring buffer: line[at] holds what was stored `delay` samples ago. Feedback goes into the
    // line and mix only to the output, so with both at 0.3 the repeats sound at 0.3, 0.09 and so
    // on.
    std::vector<double> line(delay, 0.0);
    std::vector<float> out(n);
    size_t at = 0;
    // A loop goes round twice so that the echo of its end reaches its start; the second round
    // is the one kept.
    const int rounds = loop ? 2 : 1;
    // line and at are not reset between rounds, which is what carries the echo over the join.
    // Output goes to a separate buffer because the second round must read the dry samples again.
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < n; ++i) {
            double delayed = line[at];
            line[at] = samples[i] + delayed * echo.feedback;
            at = (at + 1) % delay;
            out[i] = static_cast<float>(samples[i] + delayed * echo.mix);
        }
    samples.swap(out);
}

}  // namespace

double noteFrequency(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

std::vector<float> renderVoice(const Voice& v) {
    const size_t count = static_cast<size_t>(std::clamp(v.length, 0.0, kMaxSoundSeconds) * kSampleRate);
    std::vector<float> out(count);
    Noise noise(v.seed);
    Filter low, high;
    double phase = 0, modPhase = 0;
    // The first point alone decides whether the filter runs, so a glide that starts at 0 leaves it
    // off for the whole voice.
    const bool lowpass = !v.lowpass.empty() && v.lowpass[0] > 0;
    const bool lowpassGlides = v.lowpass.size() > 1;
    if (lowpass) low.set(v.lowpass[0], v.resonance);
    if (v.highpass > 0) high.set(v.highpass, 0.7);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double u = v.length > 0 ? t / v.length : 0;
        double f = glide(v.freq, u, v.linearGlide);
        if (v.vibratoSemitones != 0) f *= std::pow(2.0, v.vibratoSemitones / 12.0 * std::sin(2 * kPi * v.vibratoRate * t));
        // Cycles per sample, held under half a cycle, which blep relies on.
        const double step = std::clamp(f / kSampleRate, 0.0, 0.49);
        double s;
        if (v.wave == Wave::Sine && v.fmRatio > 0) {
            // The index always glides in a straight line, so it can reach 0. Without points it
            // stays at 1.
            double index = glide(v.fmIndex.empty() ? std::vector<double>{1.0} : v.fmIndex, u, true);
            s = std::sin(2 * kPi * phase + index * std::sin(2 * kPi * modPhase));
            modPhase = std::fmod(modPhase + step * v.fmRatio, 1.0);
        } else {
            s = oscillator(v.wave, phase, step, noise);
        }
        // Phase is summed step by step rather than computed from t, so a changing pitch bends the
        // wave without a jump.
        phase = std::fmod(phase + step, 1.0);
        if (lowpass) {
            if (lowpassGlides) low.set(glide(v.lowpass, u, false), v.resonance);
            double l, h;
            low.process(s, l, h);
            s = l;
        }
        if (v.highpass > 0) {
            double l, h;
            high.process(s, l, h);
            s = h;
        }
        // Starts at full level and dips to 1 - depth half a tremolo cycle later.
        if (v.tremoloDepth > 0) s *= 1.0 - v.tremoloDepth * (0.5 - 0.5 * std::cos(2 * kPi * v.tremoloRate * t));
        out[i] = static_cast<float>(s * envelope(v, t) * v.gain);
    }
    return out;
}

std::vector<float> render(const Sound& s) {
    const bool loop = s.loopSeconds > 0;
    double end = 0;
    for (const Voice& v : s.voices) end = std::max(end, v.start + v.length);
    // A one-shot keeps room for its echo to die away.
    double echoTail = 0;
    // Counts the repeats until feedback brings them down to 1%: 0.3 needs 4, so a 0.25 s delay
    // adds 1 s, with 3 s the most. The clamp keeps the logarithm away from 0, which would divide
    // by zero.
    if (s.echo.delay > 0 && s.echo.mix > 0)
        echoTail = std::min(3.0, s.echo.delay * std::ceil(std::log(0.01) / std::log(std::clamp(s.echo.feedback, 0.01, 0.9))));
    const double seconds = std::min(loop ? s.loopSeconds : end + s.tail + echoTail, kMaxSoundSeconds);
    // At least one sample, so the wrap by n below cannot divide by zero.
    const size_t n = std::max<size_t>(1, static_cast<size_t>(seconds * kSampleRate));
    std::vector<double> mix(n, 0.0);
    for (const Voice& v : s.voices) {
        std::vector<float> samples = renderVoice(v);
        const size_t at = static_cast<size_t>(std::max(0.0, v.start) * kSampleRate);
        for (size_t i = 0; i < samples.size(); ++i) {
            size_t j = at + i;
            if (loop)
                j %= n;  // what runs past the end of a loop sounds at its start
            else if (j >= n)
                break;
            mix[j] += samples[i];
        }
    }
    std::vector<float> out(mix.begin(), mix.end());
    applyEcho(out, s.echo, loop);
    if (!loop) {
        // Whatever still rings at the very end fades out instead of stopping with a click.
        const size_t fade = std::min(out.size(), static_cast<size_t>(0.01 * kSampleRate));
        for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    float peak = 0;
    for (float x : out) peak = std::max(peak, std::abs(x));
    // A near-silent mix is left alone, as dividing by its peak would blow up or fail. Otherwise
    // quiet mixes are raised as well as loud ones lowered: a peak of 2 with 0.8 wanted scales by
    // 0.4, so voice gains matter only relative to each other.
    if (peak > 1e-9f) {
        const float scale = static_cast<float>(std::clamp(s.peak, 0.01, 0.98)) / peak;
        for (float& x : out) x *= scale;
    }
    return out;
}

namespace {

std::vector<double> oneOrMany(const Json& obj, const char* key, std::vector<double> fallback, double lo, double hi,
                              const RecipeReader& read) {
    if (!obj.contains(key)) return fallback;
    if (obj[key].is_number()) {
        double d = read.number(obj, key, fallback.empty() ? lo : fallback[0], lo, hi);
        return {d};
    }
    std::vector<double> v = read.numbers(obj, key, fallback, lo, hi);
    if (v.empty()) {
        read.warn(key, "needs at least one number, using the default");
        return fallback;
    }
    return v;
}

bool readWave(const std::string& name, Wave& out) {
    static const std::pair<const char*, Wave> waves[] = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square}, {"saw", Wave::Saw}, {"noise", Wave::Noise}};
    for (const auto& [n, w] : waves)
        if (name == n) {
            out = w;
            return true;
        }
    return false;
}

// Writes a and b only when both values are accepted, so a refused pair leaves the voice's
// defaults. The list is read with the larger limit and each value then checked against its own:
// for vibrato, a depth of 30 is under 100 but over 24, so the pair is refused.
bool pair(const Json& obj, const char* key, double& a, double& b, double hiA, double hiB, const RecipeReader& read) {
    if (!obj.contains(key)) return false;
    std::vector<double> v = read.numbers(obj, key, {}, 0, std::max(hiA, hiB));
    if (v.size() != 2 || v[0] > hiA || v[1] > hiB) {
        if (!v.empty()) read.warn(key, "needs two numbers [rate, depth]; ignored");
        return false;
    }
    a = v[0];
    b = v[1];
    return true;
}

}  // namespace

// Appends to out without clearing it, and voices already there count towards kMaxVoices. False
// means the list was no array or some voice was left out; the good ones are still added.
bool readVoices(const Json& list, const RecipeReader& read, std::vector<Voice>& out) {
    if (!list.is_array()) {
        read.warn("voices", "must be a list of voices");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& j = list[i];
        RecipeReader r = read.at("voices[" + std::to_string(i) + "]");
        if (!j.is_object()) {
            r.warn("", "a voice must be an object; left out");
            ok = false;
            continue;
        }
        Voice v;
        std::string wave = r.text(j, "wave", "sine");
        if (!readWave(wave, v.wave)) {
            r.warn("wave", "\"" + wave + "\" is not sine, triangle, square, saw or noise; left out");
            ok = false;
            continue;
        }
        v.start = r.number(j, "start", 0, 0, kMaxSoundSeconds);
        v.length = r.number(j, "length", v.length, 0.001, kMaxSoundSeconds);
        v.freq = oneOrMany(j, "freq", v.freq, 0.01, 20000, r);  // small values: multiples of a note's pitch
        v.linearGlide = r.text(j, "glide", "exp") == "linear";
        v.attack = r.number(j, "attack", v.attack, 0, kMaxSoundSeconds);
        v.decay = r.number(j, "decay", v.decay, 0, kMaxSoundSeconds);
        v.release = r.number(j, "release", v.release, 0, kMaxSoundSeconds);
        v.gain = r.number(j, "gain", v.gain, 0, 4);
        pair(j, "vibrato", v.vibratoRate, v.vibratoSemitones, 100, 24, r);
        pair(j, "tremolo", v.tremoloRate, v.tremoloDepth, 500, 1, r);
        v.lowpass = oneOrMany(j, "lowpass", {}, 10, 20000, r);
        v.highpass = r.number(j, "highpass", 0, 0, 20000);
        v.resonance = r.number(j, "resonance", v.resonance, 0.1, 20);
        if (j.contains("fm")) {
            RecipeReader fm = r.at("fm");
            v.fmRatio = fm.number(j["fm"], "ratio", 0, 0, 32);
            v.fmIndex = oneOrMany(j["fm"], "index", {1}, 0, 50, fm);
        }
        // The default seed follows the voice's place in the list, so noise voices without a seed
        // still differ from each other.
        v.seed = static_cast<uint32_t>(r.integer(j, "seed", static_cast<int>(i) + 1, 0, 1 << 30));

        int count = 1;
        double every = 0, semitones = 0, gainStep = 1;
        if (j.contains("repeat")) {
            RecipeReader rep = r.at("repeat");
            count = rep.integer(j["repeat"], "count", 1, 1, 256);
            every = rep.number(j["repeat"], "every", 0.1, 0, kMaxSoundSeconds);
            semitones = rep.number(j["repeat"], "semitones", 0, -48, 48);
            gainStep = rep.number(j["repeat"], "gain", 1, 0, 2);
        }
        // Copy 0 is the voice itself. With every 0.1, semitones 4 and gain 0.9, copy 2 starts 0.2
        // s later, 8 semitones up (ratio about 1.59) and at 0.81 of the gain. Each copy gets its
        // own seed, so repeated noise is not identical.
        for (int k = 0; k < count && out.size() < kMaxVoices; ++k) {
            Voice copy = v;
            copy.start = v.start + every * k;
            double ratio = std::pow(2.0, semitones * k / 12.0);
            for (double& f : copy.freq) f = std::min(f * ratio, 20000.0);
            copy.gain = v.gain * std::pow(gainStep, k);
            copy.seed = v.seed + static_cast<uint32_t>(k) * 7919u;
            out.push_back(copy);
        }
    }
    if (out.size() >= kMaxVoices) read.warn("voices", "more than " + std::to_string(kMaxVoices) + " voices; the rest left out");
    return ok;
}

Echo readEcho(const Json& obj, const RecipeReader& read) {
    Echo e;
    if (!obj.contains("echo")) return e;
    RecipeReader r = read.at("echo");
    e.delay = r.number(obj["echo"], "delay", 0, 0, 2);
    e.feedback = r.number(obj["echo"], "feedback", e.feedback, 0, 0.9);
    e.mix = r.number(obj["echo"], "mix", e.mix, 0, 1);
    return e;
}

}  // namespace assetgen::synth
