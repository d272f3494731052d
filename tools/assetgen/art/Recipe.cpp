/*
 * Loads a JSON recipe and reads typed values from it without stopping on bad input. The
 * RecipeReader getters share one pattern: a missing key quietly yields the fallback, while a value
 * of the wrong type or range yields it with a warning on stderr that names the file and the place.
 * Only loading can fail outright, with an empty optional when the file cannot be opened, parsed or
 * used as an object.
 */
#include "art/Recipe.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace assetgen {

namespace {

// Keeps messages short: 1 prints as "1", not "1.000000".
std::string shortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

std::optional<Json> loadRecipe(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "assetgen: cannot open the recipe %s\n", file.c_str());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value
    // that is tested next.
    Json root = Json::parse(text.str(), nullptr, false);
    if (root.is_discarded()) {
        std::fprintf(stderr, "assetgen: %s is not valid JSON\n", file.c_str());
        return std::nullopt;
    }
    if (!root.is_object()) {
        std::fprintf(stderr, "assetgen: %s must hold a JSON object\n", file.c_str());
        return std::nullopt;
    }
    return root;
}

void RecipeReader::warn(const std::string& key, const std::string& message) const {
    std::string where = key.empty() ? m_where : m_where + "." + key;
    std::fprintf(stderr, "assetgen: %s: %s: %s\n", m_file.c_str(), where.c_str(), message.c_str());
}

// Accepts relative paths of up to 200 characters, made of non-empty segments with letters, digits,
// '_', '-' and '.'. Backslashes, colons and spaces are therefore refused. "art/cat.v2" passes,
// while "art/../cat" and "art//cat" do not.
bool isSafeRecipePath(const std::string& path) {
    if (path.empty() || path.size() > 200 || path.front() == '/' || path.back() == '/') return false;
    size_t segment = 0;
    // Runs one step past the end so that the last segment is checked like those that end in a
    // slash.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(segment, i - segment);
            if (part.empty() || part == "." || part == "..") return false;
            segment = i + 1;
            continue;
        }
        char c = path[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

double RecipeReader::number(const Json& obj, const char* key, double fallback, double lo, double hi) const {
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    const Json& v = obj[key];
    if (v.is_number()) {
        double d = v.get<double>();
        // Both limits are inclusive. The fallback itself is not checked against them.
        if (std::isfinite(d) && d >= lo && d <= hi) return d;
    }
    warn(key, "expected a number from " + shortNumber(lo) + " to " + shortNumber(hi) + ", using " + shortNumber(fallback));
    return fallback;
}

int RecipeReader::integer(const Json& obj, const char* key, int fallback, int lo, int hi) const {
    // number() has already applied the limits, which are ints, so the cast below cannot overflow.
    // Its fallback is a whole number too, so a rejected value is not reported a second time here.
    double d = number(obj, key, fallback, lo, hi);
    if (d != std::floor(d)) {
        warn(key, "expected a whole number, using " + shortNumber(fallback));
        return fallback;
    }
    return static_cast<int>(d);
}

bool RecipeReader::flag(const Json& obj, const char* key, bool fallback) const {
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    if (obj[key].is_boolean()) return obj[key].get<bool>();
    warn(key, std::string("expected true or false, using ") + (fallback ? "true" : "false"));
    return fallback;
}

std::string RecipeReader::text(const Json& obj, const char* key, const std::string& fallback) const {
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    if (obj[key].is_string()) return obj[key].get<std::string>();
    warn(key, "expected a string, using \"" + fallback + "\"");
    return fallback;
}

std::vector<double> RecipeReader::numbers(const Json& obj, const char* key, std::vector<double> fallback, double lo,
                                          double hi) const {
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    const Json& v = obj[key];
    std::vector<double> out;
    bool ok = v.is_array();
    if (ok) {
        for (const Json& e : v) {
            // An element that is not a number becomes NAN and fails the same test as one out of
            // range.
            double d = e.is_number() ? e.get<double>() : NAN;
            if (!std::isfinite(d) || d < lo || d > hi) {
                ok = false;
                break;
            }
            out.push_back(d);
        }
    }
    // One bad element rejects the whole list. An empty list is accepted and returned empty, so
    // callers that need a certain length must check it themselves, as color() does.
    if (ok) return out;
    warn(key, "expected a list of numbers from " + shortNumber(lo) + " to " + shortNumber(hi) + ", using the default");
    return fallback;
}

// Returns four components, adding an alpha of 1 when only three are given: [1, 0.5, 0] becomes 1,
// 0.5, 0, 1. The fallback needs 3 or 4 numbers itself, because its length is not checked after it
// is substituted.
std::vector<float> RecipeReader::color(const Json& obj, const char* key, std::vector<float> fallback) const {
    std::vector<double> fallbackD(fallback.begin(), fallback.end());
    std::vector<double> c = numbers(obj, key, fallbackD, 0.0, 1.0);
    if (c.size() != 3 && c.size() != 4) {
        warn(key, "a colour needs 3 or 4 numbers, using the default");
        c = fallbackD;
    }
    if (c.size() == 3) c.push_back(1.0);
    return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
}

}  // namespace assetgen
