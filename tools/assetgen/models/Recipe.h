#pragma once
// A dinosaur's recipe (content/assets/skeletons/<Name>.json): its backbone, limbs and other
// bones in its own units (head towards +z, up +y, feet on the ground line), and what its
// fleshed body adds. Read with every number checked; a bad recipe gives a message, not a crash.
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace assetgen {

// One primitive of a bone or body part; `mirror` also adds its copy at -x.
struct PrimSpec {
    enum class Kind { Sphere, Ellipsoid, Cone, Box } kind = Kind::Sphere;
    glm::vec3 a{0}, b{0};   // centre, or cone ends
    glm::vec3 radii{0};     // ellipsoid radii, box half sizes
    float ra = 0, rb = 0;   // sphere radius, cone radii, box rounding (ra)
    glm::vec3 turn{0};      // Euler degrees for ellipsoids and boxes
    bool mirror = false;
    bool subtract = false;  // carves a hole (eye sockets, nostrils)
};

// A run of vertebrae along a curve through `points` (y, z), from the tail end towards the head.
struct SpineSection {
    std::string region;       // "tail", "hips", "back" or "neck"
    std::vector<glm::vec2> points;
    int count = 1;            // vertebrae
    int group = 1;            // vertebrae per bone piece
    std::vector<int> groups;  // or the vertebrae of each bone piece in turn, adding up to count
    glm::vec2 radius{0.1f};   // centrum radius, from the first to the last vertebra
    glm::vec2 spine{0};       // neural spine height
    glm::vec2 ribs{0};        // rib length (0: none)
    float ribWidth = 1;       // half width of the rib cage relative to the rib length
    bool splitRibs = false;   // each side's ribs of a group are their own bone piece
    bool chevrons = false;    // tail bones below the vertebrae
    glm::vec2 flesh{0};       // body radius around the backbone
    glm::vec2 fleshDrop{0};   // how far the body's centre sits below the backbone
};

struct Limb {
    std::string name;         // "hind", "front"
    bool front = false;
    glm::vec3 joints[4];      // hip or shoulder, knee or elbow, ankle or wrist, toe tips (x > 0 side)
    glm::vec3 radius{0.1f};   // upper, lower, foot bone radius
    glm::vec3 flesh{0.2f};    // body radius along the same three segments
    int toes = 3;
    float toeLength = 0.2f;
    bool splitFoot = true;    // the foot is its own bone piece
};

struct Part {
    std::string name;
    std::string region;
    std::vector<PrimSpec> prims;
    bool pair = false;        // a left and a right bone piece (the prims describe the +x one)
    bool onBody = false;      // also shows on the fleshed dinosaur (horns, plates, spikes)
    float blend = 0.04f;
};

struct BodySpec {
    glm::vec3 color{0.5f};
    glm::vec3 headJoint{0};   // where the head turns on the neck
    glm::vec3 snout{0};       // the head's front end
    glm::vec3 jawJoint{0};    // the jaw's hinge
    std::vector<PrimSpec> head, jaw, extra;
    glm::vec3 eye{0};         // centre of the +x eye
    float eyeRadius = 0.1f;
    float blend = 0.15f;
    int tailJoints = 4, backJoints = 2, neckJoints = 2;
    float walkStride = 25;    // degrees of leg swing
};

// A stage cut by hand: each piece lists its bone pieces by name ("tail_3"), or by a name
// start followed by "*" ("back_ribs_*_L" is not allowed, "back_ribs_*" is).
struct StageCut {
    int stage = 0;
    std::vector<std::vector<std::string>> pieces;
};

struct Recipe {
    std::string name;
    float scaleFactor = 1;         // skeleton units -> puzzle scene units
    glm::vec3 placement{0};        // where the completed model sits in the puzzle model
    float placementScale = 1;
    std::vector<SpineSection> spine;
    std::vector<Limb> limbs;
    std::vector<Part> parts;
    BodySpec body;
    std::vector<StageCut> cuts;
};

// Reads and checks a recipe; false with `error` set when anything is missing or out of range.
bool readRecipe(const std::string& path, Recipe& recipe, std::string& error);
bool parseRecipe(const std::string& jsonText, Recipe& recipe, std::string& error);

}  // namespace assetgen
