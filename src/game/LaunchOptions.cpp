/*
 * Turns the argument list into a ParseResult in one pass from left to right, stopping at the first
 * bad argument. Options read before an error stay in the result, so the caller must look at error
 * before using them. The small parsers above the loop accept a value only if the whole text fits,
 * and a repeated option keeps its last value. Help and version merely set flags; acting on them is
 * left to the caller.
 */
#include "game/LaunchOptions.h"

#include <charconv>
#include <cmath>

#include "game/Autoplay.h"

namespace fp {

namespace {

// from_chars skips no spaces and takes no plus sign. For "12x" it stores 12 and stops at the x, so
// the end test is what rejects it. Negative numbers pass, which is why callers check the range.
bool parseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "1280x720" splits at index 4 into 1280 and 720; "1280x720x2" fails because "720x2" is no whole
// number. The range tests come last so that they see parsed values. w and h may already be changed
// when this returns false.
bool parseWindowSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    return parseInt(text.substr(0, x), w) && parseInt(text.substr(x + 1), h) && w >= 320 && h >= 240 && w <= 16384 &&
           h <= 16384;
}

// stof throws when there is no number or it is too large, hence the catch. It also reads "inf" and
// "nan", which isfinite refuses, and for "1.5s" it uses 3 of 4 characters, which the length test
// refuses. Zero is allowed.
bool parseSeconds(const std::string& text, float& out) {
    try {
        size_t used = 0;
        out = std::stof(text, &used);
        return used == text.size() && std::isfinite(out) && out >= 0 && out <= 86400;
    } catch (...) {
        return false;
    }
}

bool isPlainName(const std::string& s) {
    if (s.empty() || s.size() > 100) return false;
    // isalnum is undefined for negative values, and char may be signed, so each character is cast
    // first.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

// Written by hand: a new option needs a line here as well as a branch in the parser, and the
// window default repeats the one in LaunchOptions.
std::string launchUsage() {
    return "usage: fossil-puzzle [options]\n"
           "  --scene NAME          start in this scene\n"
           "  --data-dir DIR        keep the save file, settings and log in DIR\n"
           "  --content-dir DIR     scenes and prefabs (default: installed or build folder)\n"
           "  --assets-dir DIR      generated models, pictures and sounds\n"
           "  --lang en|ko          language for this run only: no setting of the run is kept\n"
           "  --window WxH          window size (default 1280x720)\n"
           "  --fullscreen          start in fullscreen (F11 toggles)\n"
           "  --headless            no window, no sound\n"
           "  --frames N            run N frames, then exit\n"
           "  --seconds S           headless: run S seconds of game time, then exit\n"
           "  --screenshot FILE     with --frames: save the last frame as a PNG\n"
           "  --print-save PATH     print a save file as JSON and exit\n"
           "  --autoplay STAGES     play stages by themselves and exit (0, 0-5, 1,3 or all),\n"
           "                        printing a line per stage; exit code 0 if all completed\n"
           "  --unlock-all          every stage open, on a copy of the progress that is never saved\n"
           "  --stats               at exit, print the frame count, the median, p95, p99 and worst\n"
           "                        frame time and what the worst frame was doing\n"
           "  --help                this text\n"
           "  --version             the game's version\n";
}

// args must not contain the program name, since element 0 is already parsed as an option.
ParseResult parseLaunchOptions(const std::vector<std::string>& args) {
    ParseResult r;
    LaunchOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value so that the loop does not read it as an option: with "--frames
        // 60" at index 0, i becomes 1 and the next round starts at 2. The next argument is taken
        // as it stands, leading dashes included.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene") {
            if (!value(v)) return r;
            // The comma form sets the error first and then returns r.
            if (!isPlainName(v)) return r.error = "--scene takes a scene name", r;
            o.scene = v;
        } else if (a == "--data-dir") {
            if (!value(v)) return r;
            // An empty dataDir stands for the per-user folders, so an explicitly empty value is
            // refused instead of silently selecting them.
            if (v.empty()) return r.error = "--data-dir takes a folder", r;
            o.dataDir = v;
        } else if (a == "--content-dir") {
            if (!value(v)) return r;
            o.contentDir = v;
        } else if (a == "--assets-dir") {
            if (!value(v)) return r;
            o.assetsDir = v;
        } else if (a == "--lang") {
            if (!value(v)) return r;
            if (v == "en")
                o.language = 0;
            else if (v == "ko")
                o.language = 1;
            else
                return r.error = "--lang takes en or ko", r;
        } else if (a == "--window") {
            if (!value(v)) return r;
            if (!parseWindowSize(v, o.windowWidth, o.windowHeight))
                return r.error = "--window takes WIDTHxHEIGHT, e.g. 1280x720", r;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            int n = 0;
            if (!parseInt(v, n) || n < 1) return r.error = "--frames takes a whole number above 0", r;
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            float s = 0;
            if (!parseSeconds(v, s)) return r.error = "--seconds takes a number of seconds", r;
            o.seconds = s;
        } else if (a == "--screenshot") {
            if (!value(v)) return r;
            o.screenshot = v;
        } else if (a == "--print-save") {
            if (!value(v)) return r;
            o.printSave = v;
        } else if (a == "--autoplay") {
            if (!value(v)) return r;
            // Receives r.error to write its reason into, so a failure can return r as it is.
            auto stages = parseAutoplayStages(v, r.error);
            if (!stages) return r;
            o.autoplay = *stages;
        } else if (a == "--unlock-all") {
            o.unlockAll = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else {
            r.error = "unknown option " + a;
            return r;
        }
    }
    // Checked after the loop so that the two options may come in either order. The test on frames
    // asks whether it was given, not whether it is nonzero.
    if (!o.screenshot.empty() && !o.frames) r.error = "--screenshot needs --frames";
    return r;
}

}  // namespace fp
