/*
 * Turns a recipe's JSON text into a Recipe, checking types, ranges and list lengths on the way.
 * One Reader is handed through all the read functions and keeps the first fault; a faulty value is
 * replaced by some harmless one so that reading can go on without exceptions, and the list loops
 * stop once a fault is set. The recipe is therefore meaningful only when parseRecipe or readRecipe
 * returns true. Keys that no function asks for are ignored.
 */
#include "models/Recipe.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace assetgen {

namespace {

using nlohmann::json;

constexpr float kLargest = 1000.0f;  // no sensible recipe number is bigger
// The most entries list() accepts. The cuts do not go through list() and have smaller limits of
// their own.
constexpr size_t kMaxItems = 512;

// Reads typed values out of a JSON tree, remembering the first fault with its place.
class Reader {
public:
    // Empty means no fault so far. fail() puts at least ": " into it, so ok() can rely on that.
    std::string error;

    bool ok() const { return error.empty(); }
    // Later faults are dropped, because they may merely follow from a value that was replaced
    // after the first one.
    void fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
    }

    // Null can mean two things: an optional key is absent, which is no fault, or a fault has been
    // recorded. A value that is not an object is a fault even for an optional key, and a key set
    // to null counts as present. The pointer leads into the JSON tree, so the tree must outlive
    // it.
    const json* field(const json& object, const char* key, const std::string& where, bool required) {
        if (!object.is_object()) {
            fail(where, "expected an object");
            return nullptr;
        }
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) fail(where, std::string("missing \"") + key + "\"");
            return nullptr;
        }
        return &*it;
    }

    // Both limits are allowed values. The fallback is returned for an absent key as well as after
    // a fault, and is not itself checked against the limits.
    float number(const json& object, const char* key, const std::string& where, float fallback, bool required = false,
                 float lo = -kLargest, float hi = kLargest) {
        const json* v = field(object, key, where, required);
        if (!v) return fallback;
        if (!v->is_number()) {
            fail(where + "." + key, "expected a number");
            return fallback;
        }
        // Checked as a double before narrowing, so a number like 1e300 is refused instead of
        // overflowing a float.
        double d = v->get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) {
            fail(where + "." + key, "out of range");
            return fallback;
        }
        return static_cast<float>(d);
    }

    // Reads through number(), which checks the limits first; 3 and 3.0 both pass, while 3.5
    // records a fault and returns 3. The limits must be small enough for a float to hold whole
    // numbers exactly.
    int integer(const json& object, const char* key, const std::string& where, int fallback, int lo, int hi,
                bool required = false) {
        float f = number(object, key, where, static_cast<float>(fallback), required, static_cast<float>(lo),
                         static_cast<float>(hi));
        if (f != std::floor(f)) fail(where + "." + key, "expected a whole number");
        return static_cast<int>(f);
    }

    // Accepts only JSON true and false; 0, 1 or "true" is a fault.
    bool flag(const json& object, const char* key, const std::string& where, bool fallback) {
        const json* v = field(object, key, where, false);
        if (!v) return fallback;
        if (!v->is_boolean()) {
            fail(where + "." + key, "expected true or false");
            return fallback;
        }
        return v->get<bool>();
    }

    // Accepts 1 to 64 bytes. Unlike the other readers it requires the key by default, and it
    // returns an empty text when there is nothing usable.
    std::string text(const json& object, const char* key, const std::string& where, bool required = true) {
        const json* v = field(object, key, where, required);
        if (!v) return {};
        if (!v->is_string() || v->get<std::string>().empty() || v->get<std::string>().size() > 64) {
            fail(where + "." + key, "expected a short name");
            return {};
        }
        return v->get<std::string>();
    }

    template <int N>
    glm::vec<N, float> vec(const json& value, const std::string& where) {
        glm::vec<N, float> out(0);
        if (!value.is_array() || value.size() != N) {
            fail(where, "expected " + std::to_string(N) + " numbers");
            return out;
        }
        for (int i = 0; i < N; ++i) {
            const json& e = value[static_cast<size_t>(i)];
            // An element that is not a number becomes NAN, so the finite check below catches it
            // together with infinite values. After such a fault the components already read stay
            // set and the rest are 0.
            double d = e.is_number() ? e.get<double>() : NAN;
            if (!std::isfinite(d) || std::abs(d) > kLargest) {
                fail(where, "expected " + std::to_string(N) + " numbers");
                return out;
            }
            out[i] = static_cast<float>(d);
        }
        return out;
    }

    template <int N>
    glm::vec<N, float> vec(const json& object, const char* key, const std::string& where, glm::vec<N, float> fallback,
                           bool required = false) {
        // The fallback serves only an absent key. A value that is present but malformed is a fault
        // and does not bring the fallback back.
        const json* v = field(object, key, where, required);
        return v ? vec<N>(*v, where + "." + key) : fallback;
    }

    // A pair of numbers, from the first to the last element of a run; one number means both.
    glm::vec2 range(const json& object, const char* key, const std::string& where, glm::vec2 fallback) {
        const json* v = field(object, key, where, false);
        if (!v) return fallback;
        // A radius of 0.3 becomes (0.3, 0.3), while [0.3, 0.1] runs from 0.3 at the first element
        // to 0.1 at the last.
        if (v->is_number()) {
            float f = number(object, key, where, fallback.x);
            return glm::vec2(f);
        }
        return vec<2>(*v, where + "." + key);
    }

    // An empty list is accepted here; callers that need entries check for that themselves.
    const json* list(const json& object, const char* key, const std::string& where, bool required) {
        const json* v = field(object, key, where, required);
        if (!v) return nullptr;
        if (!v->is_array() || v->size() > kMaxItems) {
            fail(where + "." + key, "expected a list of at most " + std::to_string(kMaxItems) + " entries");
            return nullptr;
        }
        return v;
    }
};

// Zero fails too. vec() limits only the magnitude, so sizes need this separate check for sign.
bool positive(const glm::vec3& v) { return v.x > 0 && v.y > 0 && v.z > 0; }

// The "type" decides which other keys are read; "mirror" and "hole" apply to every type. For a
// type that is missing or unknown, the result keeps its default shape and a fault is set.
PrimSpec readPrim(Reader& r, const json& j, const std::string& where) {
    PrimSpec p;
    std::string kind = r.text(j, "type", where);
    p.mirror = r.flag(j, "mirror", where, false);
    p.subtract = r.flag(j, "hole", where, false);
    if (kind == "sphere") {
        p.kind = PrimSpec::Kind::Sphere;
        p.a = r.vec<3>(j, "c", where, glm::vec3(0), true);
        p.ra = r.number(j, "r", where, 0.1f, true, 1e-4f, kLargest);
    } else if (kind == "ellipsoid" || kind == "box") {
        p.kind = kind == "box" ? PrimSpec::Kind::Box : PrimSpec::Kind::Ellipsoid;
        p.a = r.vec<3>(j, "c", where, glm::vec3(0), true);
        p.radii = r.vec<3>(j, "r", where, glm::vec3(0.1f), true);
        p.turn = r.vec<3>(j, "turn", where, glm::vec3(0));
        // For these two types `ra` holds the rounding, not a radius, so unlike the other radii it
        // may be 0.
        p.ra = r.number(j, "round", where, 0.02f, false, 0, kLargest);
        if (!positive(p.radii)) r.fail(where + ".r", "sizes must be positive");
    } else if (kind == "cone") {
        p.kind = PrimSpec::Kind::Cone;
        p.a = r.vec<3>(j, "a", where, glm::vec3(0), true);
        p.b = r.vec<3>(j, "b", where, glm::vec3(0), true);
        p.ra = r.number(j, "ra", where, 0.1f, true, 1e-4f, kLargest);
        // Without "rb" both ends get the same radius, so `ra` has to be read before this line.
        p.rb = r.number(j, "rb", where, p.ra, false, 1e-4f, kLargest);
    } else if (r.ok()) {
        r.fail(where + ".type", "unknown primitive \"" + kind + "\"");
    }
    return p;
}

// Stops at the first fault and returns what was read until then. The place grows with each level,
// giving messages such as "parts[2].prims[0].r: out of range".
std::vector<PrimSpec> readPrims(Reader& r, const json& object, const char* key, const std::string& where, bool required) {
    std::vector<PrimSpec> out;
    if (const json* list = r.list(object, key, where, required))
        for (size_t i = 0; i < list->size() && r.ok(); ++i)
            out.push_back(readPrim(r, (*list)[i], where + "." + key + "[" + std::to_string(i) + "]"));
    return out;
}

// Reads one run of the spine. Pairs such as `radius` and `ribs` go through range(), so a recipe
// may give one number for the whole run or a first and a last value.
SpineSection readSection(Reader& r, const json& j, const std::string& where) {
    SpineSection s;
    s.region = r.text(j, "region", where);
    if (const json* pts = r.list(j, "points", where, true)) {
        for (size_t i = 0; i < pts->size() && r.ok(); ++i)
            s.points.push_back(r.vec<2>((*pts)[i], where + ".points[" + std::to_string(i) + "]"));
        if (s.points.size() < 2) r.fail(where + ".points", "needs at least two points");
    }
    s.count = r.integer(j, "count", where, 1, 1, 64, true);
    s.group = r.integer(j, "group", where, 1, 1, 64);
    // The explicit group sizes must cover the run exactly: a count of 10 fits [3, 3, 4] but not
    // [3, 3, 3]. An empty list fails as well, since count is at least 1; to do without explicit
    // sizes the key has to be left out.
    if (const json* groups = r.list(j, "groups", where, false)) {
        int sum = 0;
        for (size_t i = 0; i < groups->size() && r.ok(); ++i) {
            const json& g = (*groups)[i];
            // Only a number written as an integer counts here, so 3.0 becomes 0 and is refused,
            // although integer() would accept it.
            int n = g.is_number_integer() ? g.get<int>() : 0;
            if (n < 1 || n > 64) r.fail(where + ".groups", "expected whole numbers from 1 to 64");
            s.groups.push_back(n);
            sum += n;
        }
        if (r.ok() && sum != s.count) r.fail(where + ".groups", "must add up to count");
    }
    s.radius = r.range(j, "radius", where, glm::vec2(0.1f));
    s.spine = r.range(j, "spine", where, glm::vec2(0));
    s.ribs = r.range(j, "ribs", where, glm::vec2(0));
    s.ribWidth = r.number(j, "ribWidth", where, 1.0f, false, 0.05f, 10.0f);
    s.splitRibs = r.flag(j, "splitRibs", where, false);
    s.chevrons = r.flag(j, "chevrons", where, false);
    s.flesh = r.range(j, "flesh", where, glm::vec2(0));
    s.fleshDrop = r.range(j, "fleshDrop", where, glm::vec2(0));
    // Both ends of the pair are checked, as range() itself lets zero and negative numbers through.
    if (s.radius.x <= 0 || s.radius.y <= 0) r.fail(where + ".radius", "must be positive");
    return s;
}

Limb readLimb(Reader& r, const json& j, const std::string& where) {
    Limb l;
    l.name = r.text(j, "name", where);
    l.front = r.flag(j, "front", where, false);
    if (const json* joints = r.list(j, "joints", where, true)) {
        // The length is checked before any element is read, because `joints` is filled by fixed
        // index and needs all four points.
        if (joints->size() != 4)
            r.fail(where + ".joints", "needs 4 points (hip, knee, ankle, toes)");
        else
            for (size_t i = 0; i < 4; ++i) l.joints[i] = r.vec<3>((*joints)[i], where + ".joints[" + std::to_string(i) + "]");
    }
    l.radius = r.vec<3>(j, "radius", where, glm::vec3(0.1f), true);
    l.flesh = r.vec<3>(j, "flesh", where, glm::vec3(0.2f));
    l.toes = r.integer(j, "toes", where, 3, 1, 5);
    l.toeLength = r.number(j, "toeLength", where, 0.2f, false, 0.01f, 10.0f);
    l.splitFoot = r.flag(j, "splitFoot", where, true);
    // Also covers `flesh`, whose default of 0.2 passes, so only a value given in the recipe can
    // fail.
    if (!positive(l.radius) || !positive(l.flesh)) r.fail(where, "radii must be positive");
    return l;
}

Part readPart(Reader& r, const json& j, const std::string& where) {
    Part p;
    p.name = r.text(j, "name", where);
    p.region = r.text(j, "region", where);
    p.pair = r.flag(j, "pair", where, false);
    p.onBody = r.flag(j, "onBody", where, false);
    p.blend = r.number(j, "blend", where, 0.04f, false, 0, 10);
    p.prims = readPrims(r, j, "prims", where, true);
    // list() accepts an empty list, so a part without any shape has to be refused here.
    if (r.ok() && p.prims.empty()) r.fail(where + ".prims", "needs at least one primitive");
    return p;
}

// The recipe has a single body, so the place is fixed instead of being passed in. "head" and "jaw"
// must be present but may be empty lists, while "extra" may be left out.
void readBody(Reader& r, const json& j, BodySpec& b) {
    const std::string where = "body";
    b.color = r.vec<3>(j, "color", where, glm::vec3(0.5f), true);
    b.headJoint = r.vec<3>(j, "headJoint", where, glm::vec3(0), true);
    b.snout = r.vec<3>(j, "snout", where, glm::vec3(0), true);
    b.jawJoint = r.vec<3>(j, "jawJoint", where, glm::vec3(0), true);
    b.head = readPrims(r, j, "head", where, true);
    b.jaw = readPrims(r, j, "jaw", where, true);
    b.extra = readPrims(r, j, "extra", where, false);
    b.eye = r.vec<3>(j, "eye", where, glm::vec3(0), true);
    b.eyeRadius = r.number(j, "eyeRadius", where, 0.1f, true, 1e-3f, 10);
    b.blend = r.number(j, "blend", where, 0.15f, false, 0, 10);
    b.tailJoints = r.integer(j, "tailJoints", where, 4, 1, 12);
    b.backJoints = r.integer(j, "backJoints", where, 2, 1, 6);
    b.neckJoints = r.integer(j, "neckJoints", where, 2, 1, 12);
    b.walkStride = r.number(j, "walkStride", where, 25, false, 0, 60);
}

// Reads an object whose keys are stage numbers and whose values are lists of pieces, each a list
// of bone names. Names are checked only for being non-empty texts, not against any skeleton, so an
// unknown bone passes here.
void readCuts(Reader& r, const json& cuts, std::vector<StageCut>& out) {
    if (!cuts.is_object()) {
        r.fail("cuts", "expected an object of stage numbers");
        return;
    }
    // The JSON library keeps object keys sorted as text, so "10" comes before "2". The cuts in
    // `out` are therefore not in stage order and must be looked up by their `stage`.
    for (auto it = cuts.begin(); it != cuts.end() && r.ok(); ++it) {
        const std::string where = "cuts." + it.key();
        StageCut cut;
        char* end = nullptr;
        long stage = std::strtol(it.key().c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "3a" is caught by `*end`. An empty
        // key would read as stage 0 with nothing left over, which is why it is tested separately.
        if (it.key().empty() || *end != '\0' || stage < 0 || stage > 17) {
            r.fail(where, "expected a stage number from 0 to 17");
            return;
        }
        cut.stage = static_cast<int>(stage);
        if (!it.value().is_array() || it.value().size() > 64) {
            r.fail(where, "expected a list of pieces");
            return;
        }
        for (const json& piece : it.value()) {
            std::vector<std::string> names;
            if (!piece.is_array() || piece.empty() || piece.size() > 128) r.fail(where, "each piece lists bone names");
            // A piece that is not a list has already been recorded as a fault; it is walked as an
            // empty list so that its contents are not taken for bone names.
            for (const json& n : piece.is_array() ? piece : json::array()) {
                if (!n.is_string() || n.get<std::string>().empty()) r.fail(where, "bone names are texts");
                else names.push_back(n.get<std::string>());
            }
            cut.pieces.push_back(std::move(names));
        }
        out.push_back(std::move(cut));
    }
}

}  // namespace

bool parseRecipe(const std::string& jsonText, Recipe& recipe, std::string& error) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next line tests.
    json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    Reader r;
    // Clears whatever the caller passed in, so nothing from an earlier recipe survives. This comes
    // after the check above, so text that is not a JSON object leaves the caller's recipe
    // untouched, while a later fault leaves it partly filled.
    recipe = Recipe{};
    recipe.name = r.text(root, "name", "recipe");
    recipe.scaleFactor = r.number(root, "scaleFactor", "recipe", 1, true, 0.01f, 1000);
    // field() checks only that "placement" is there; if it is not an object, the reads inside
    // report that.
    if (const json* placement = r.field(root, "placement", "recipe", true)) {
        recipe.placement = r.vec<3>(*placement, "position", "placement", glm::vec3(0), true);
        recipe.placementScale = r.number(*placement, "scale", "placement", 1, true, 0.01f, 1000);
    }
    if (const json* spine = r.list(root, "spine", "recipe", true))
        for (size_t i = 0; i < spine->size() && r.ok(); ++i)
            recipe.spine.push_back(readSection(r, (*spine)[i], "spine[" + std::to_string(i) + "]"));
    if (const json* limbs = r.list(root, "limbs", "recipe", true))
        for (size_t i = 0; i < limbs->size() && r.ok(); ++i)
            recipe.limbs.push_back(readLimb(r, (*limbs)[i], "limbs[" + std::to_string(i) + "]"));
    if (const json* parts = r.list(root, "parts", "recipe", false))
        for (size_t i = 0; i < parts->size() && r.ok(); ++i)
            recipe.parts.push_back(readPart(r, (*parts)[i], "parts[" + std::to_string(i) + "]"));
    if (const json* body = r.field(root, "body", "recipe", true)) readBody(r, *body, recipe.body);
    if (const json* cuts = r.field(root, "cuts", "recipe", false)) readCuts(r, *cuts, recipe.cuts);
    // Required lists may still be empty, so emptiness is checked here, once everything else has
    // been read without a fault.
    if (r.ok() && recipe.spine.empty()) r.fail("spine", "needs at least one section");
    if (r.ok() && recipe.limbs.empty()) r.fail("limbs", "needs at least one limb");
    // On success this also empties the caller's text, so an old message does not linger.
    error = r.error;
    return r.ok();
}

bool readRecipe(const std::string& path, Recipe& recipe, std::string& error) {
    // Opened as binary so the parser gets the bytes exactly as stored, without any line-end
    // translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!parseRecipe(text.str(), recipe, error)) {
        // Puts the file in front of the place, as in "a.json: spine[0].radius: must be positive",
        // so a fault can be found when several recipes are read.
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace assetgen
