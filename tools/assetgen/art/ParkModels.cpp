/*
 * Builds the park's island, its props and the puzzle's dig site as meshes from two JSON recipes,
 * and writes them as GLB files. A recipe is first read into a plain struct with defaults and
 * limits, and the mesh functions then work from that struct and the palette. Surfaces are defined
 * by functions such as heightAt and wallPoint, so that whatever stands on them can ask for the
 * same heights and points. Successful files are added to a manifest list and, when previews are
 * wanted, kept in memory to be drawn at the end.
 */
#include "art/ParkModels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "art/Glb.h"
#include "art/MeshKit.h"
#include "art/Output.h"
#include "art/Recipe.h"
#include "art/ScenePreview.h"

namespace assetgen {

namespace {

using glm::vec3;
using glm::vec4;

constexpr float kTau = 6.2831853f;

vec4 rgba(const raster::Rgba& c) { return {c.r, c.g, c.b, c.a}; }
// The clamp lets callers pass a sum with noise in it, such as 0.5 + 0.7 * noise, which can leave
// 0..1.
vec4 mixColour(const vec4& a, const vec4& b, float t) { return glm::mix(a, b, std::clamp(t, 0.0f, 1.0f)); }

// Gives 0 up to `e0`, 1 from `e1` on and a soft rise between: smoothstep(0, 100, 25) is 0.156. The
// two edges must differ, as their distance is divided by.
float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Scene space is left-handed and glTF right-handed; the loader turns x round, so a point meant
// for (x, y, z) in the scene is written at (-x, y, z).
vec3 fileSpace(float x, float y, float z) { return {-x, y, z}; }

GlbMaterial material(std::string name, vec4 colour, bool doubleSided = false) {
    GlbMaterial m;
    m.name = std::move(name);
    m.color = colour;
    m.doubleSided = doubleSided;
    return m;
}

// Gives the mesh and its node the same name. The mesh's material index must be set before the
// call, since the mesh is moved into the file.
int meshNode(GlbFile& file, const std::string& name, GlbMesh mesh, nlohmann::json extras = nullptr) {
    GlbNode node;
    node.name = name;
    mesh.name = name;
    node.mesh = file.addMesh(std::move(mesh));
    node.extras = std::move(extras);
    return file.addNode(node);
}

// Children must be added first, because their indices are needed here. The group has no move, turn
// or scale of its own.
int groupNode(GlbFile& file, const std::string& name, std::vector<int> children) {
    GlbNode node;
    node.name = name;
    node.children = std::move(children);
    return file.addNode(node);
}

// The files written this run, kept for the preview pictures.
using Written = std::map<std::string, GlbFile>;

// Only a file that was really written is listed and kept. `written` is null when no previews are
// wanted, which saves the copy.
bool writeModel(const GlbFile& file, const Context& ctx, const std::string& path, nlohmann::json& manifest,
                Written* written) {
    if (!file.write(ctx.outDir + "/" + path)) return false;
    manifest.push_back({{"path", path}});
    if (written) (*written)[path] = file;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The island

struct IslandRecipe {
    IslandShape shape;
    float seaRadius = 260;
    float extent = 66;  // half the side of the ground grid
    // Cells along one side: 120 cells give 121 x 121 = 14641 vertices and twice 14400 triangles.
    int cells = 120;
};

// The order of reading matters, as later limits rest on earlier values. With a meadowRadius of 30
// the islandRadius must be at least 38; with an islandRadius of 50 the seaRadius must be at least
// 70 and the extent at least 54.
IslandRecipe readIsland(const Json& root, const RecipeReader& parent) {
    IslandRecipe r;
    // Without the section an empty object is read, so the values fall back to their defaults.
    const Json island = root.contains("island") ? root["island"] : Json::object();
    RecipeReader read = parent.at("island");
    std::vector<double> centre = read.numbers(island, "centre", {0, 10}, -100, 100);
    if (centre.size() != 2) {
        read.warn("centre", "needs two numbers (x, z), using (0, 10)");
        centre = {0, 10};
    }
    IslandShape& s = r.shape;
    s.centreX = static_cast<float>(centre[0]);
    s.centreZ = static_cast<float>(centre[1]);
    s.meadowRadius = static_cast<float>(read.number(island, "meadowRadius", s.meadowRadius, 4, 200));
    s.islandRadius = static_cast<float>(read.number(island, "islandRadius", s.islandRadius, s.meadowRadius + 8, 400));
    s.hillHeight = static_cast<float>(read.number(island, "hillHeight", s.hillHeight, 0, 40));
    s.rollHeight = static_cast<float>(read.number(island, "rollHeight", s.rollHeight, 0, 2));
    s.seaLevel = static_cast<float>(read.number(island, "seaLevel", s.seaLevel, -5, 0));
    s.seed = static_cast<uint32_t>(read.integer(island, "seed", 7, 0, 1000000));
    r.seaRadius = static_cast<float>(read.number(island, "seaRadius", r.seaRadius, s.islandRadius + 20, 5000));
    // The default follows the island's radius rather than the struct's value, so a bigger island
    // still fits on its grid with 16 units of sea bed around it.
    r.extent = static_cast<float>(read.number(island, "extent", s.islandRadius + 16, s.islandRadius + 4, 1000));
    r.cells = read.integer(island, "cells", r.cells, 16, 400);
    return r;
}

// Reads the noise along a circle, so the shore meets itself without a jump where the angle wraps
// from pi to -pi. The radius changes by at most 8 percent: 50 becomes 46 to 54.
float shoreRadius(const IslandShape& s, float angle) {
    float wobble = valueNoise({std::cos(angle) * 1.6f + 5, std::sin(angle) * 1.6f + 5, 0.5f}, s.seed + 11);
    return s.islandRadius * (1.0f + 0.08f * wobble);
}

// The height at the shoreline itself, where the land and the sea bed formulas meet; both must use
// it or a step would show there.
constexpr float kBeachHeight = 0.08f;
constexpr float kSeaFloor = -3.0f;

}  // namespace

// The one source of ground height, used for the ground's vertices and for the feet of the props.
// It depends only on the position and the shape, so both get the same answer.
float IslandShape::heightAt(float x, float z) const {
    const float dx = x - centreX, dz = z - centreZ;
    const float r = std::sqrt(dx * dx + dz * dz);
    const float shore = shoreRadius(*this, std::atan2(dz, dx));
    // Sinks to the sea floor within 12 units of the shore. Halfway, 6 units out, the height is
    // 0.08 - 3.08 * 0.5 = -1.46.
    if (r > shore) return kBeachHeight + (kSeaFloor - kBeachHeight) * smoothstep(shore, shore + 12, r);
    const float roll = rollHeight * fractalNoise({x * 0.11f, 3.0f, z * 0.11f}, seed, 2);
    // The factor lies between 0.1 and 1, so hills differ in height but never turn into pits.
    const float hills = hillHeight * (0.55f + 0.45f * fractalNoise({x * 0.06f, 1.0f, z * 0.06f}, seed + 5, 3));
    // Hills are absent in the meadow and reach their full height 14 units beyond it.
    const float rise = smoothstep(meadowRadius, meadowRadius + 14, r);
    // The outer 22 percent slopes down to the beach: with a shore at 50, from 39 to 50.
    const float fall = smoothstep(shore * 0.78f, shore, r);
    return (roll + hills * rise) * (1 - fall) + kBeachHeight * fall;
}

namespace {

// Samples height and colour on a square grid around the island's centre. The colours are laid over
// one another from grass to sand to deep water, so a later mix covers an earlier one.
GlbMesh islandGround(const IslandRecipe& r, const Palette& p) {
    const IslandShape& s = r.shape;
    const int n = r.cells;
    const float step = 2 * r.extent / static_cast<float>(n);
    MeshBuilder mb;
    const vec4 grass = rgba(p.grass), grassDark = rgba(p.grassDark), beach = rgba(p.beach), deep = rgba(p.seaDeep);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float x = s.centreX - r.extent + step * static_cast<float>(i);
            float z = s.centreZ - r.extent + step * static_cast<float>(j);
            float h = s.heightAt(x, z);
            float dx = x - s.centreX, dz = z - s.centreZ, dist = std::sqrt(dx * dx + dz * dz);
            float shore = shoreRadius(s, std::atan2(dz, dx));
            vec4 c = mixColour(grass, grassDark, 0.5f + 0.7f * fractalNoise({x * 0.15f, 7.0f, z * 0.15f}, s.seed + 3, 2));
            c = mixColour(c, grassDark * 0.9f, smoothstep(0.3f, 2.5f, h) * 0.35f);  // hilltops a touch deeper
            // Sand starts inside the wavy shoreline, at 85 percent of its radius, and is complete
            // at 93 percent, so the beach follows the coast.
            c = mixColour(c, beach, smoothstep(shore * 0.85f, shore * 0.93f, dist));
            c = mixColour(c, deep, smoothstep(shore + 1, shore + 10, dist));
            // The scaled grass colour above had its alpha scaled as well, so it is set back to
            // opaque.
            c.w = 1;
            mb.vertex(fileSpace(x, h, z), c);
        }
    // Must match the order in which the vertices were added, with x running fastest: for 120
    // cells, (2, 1) is vertex 123.
    auto at = [n](int i, int j) { return static_cast<uint32_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Mirrored x turns the winding: these face up in the file.
            mb.triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mb.triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return mb.finish("Ground", -1);
}

// A flat sheet of rings around the island, with an open middle that lies inland. It is coloured
// from shallow to open to deep water by distance.
GlbMesh sea(const IslandRecipe& r, const Palette& p) {
    const IslandShape& s = r.shape;
    constexpr int kSegments = 96;
    std::vector<float> radii;
    // Each ring is 18 percent wider than the last, so detail gathers near the shore: an island of
    // 50 gives 35, 41.3, 48.7 and so on. The outermost ring is added apart to end exactly at
    // seaRadius.
    for (float rad = s.islandRadius * 0.7f; rad < r.seaRadius; rad *= 1.18f) radii.push_back(rad);
    radii.push_back(r.seaRadius);
    MeshBuilder mb;
    const vec4 shallow = rgba(raster::lighter(p.sea, 0.3f)), open = rgba(p.sea), deep = rgba(p.seaDeep);
    for (float rad : radii)
        for (int k = 0; k < kSegments; ++k) {
            float a = kTau * static_cast<float>(k) / kSegments;
            float x = s.centreX + rad * std::cos(a), z = s.centreZ + rad * std::sin(a);
            vec4 c = mixColour(shallow, open, smoothstep(s.islandRadius, s.islandRadius + 25, rad));
            c = mixColour(c, deep, smoothstep(s.islandRadius + 40, r.seaRadius, rad));
            mb.vertex(fileSpace(x, s.seaLevel, z), c);
        }
    for (size_t ring = 0; ring + 1 < radii.size(); ++ring)
        for (int k = 0; k < kSegments; ++k) {
            uint32_t a = static_cast<uint32_t>(ring * kSegments + static_cast<size_t>(k));
            // The last segment joins the first again.
            uint32_t b = static_cast<uint32_t>(ring * kSegments + static_cast<size_t>((k + 1) % kSegments));
            uint32_t c = b + kSegments, d = a + kSegments;
            mb.triangle(a, b, c);
            mb.triangle(a, c, d);
        }
    GlbMesh m = mb.finish("Sea", -1);
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {  // all facing up
        const auto &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]], &c = m.positions[m.indices[t + 2]];
        if (glm::cross(b - a, c - a).y < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
    m.normals = smoothNormals(m.positions, m.indices);
    return m;
}

// Facing up in the file (glTF's anticlockwise rule) whatever order the grid gave.
void faceUp(GlbMesh& m) {
    // For open sheets, which have no centre to face away from. A negative y in the cross product
    // means that the front looks down.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const auto &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]], &c = m.positions[m.indices[t + 2]];
        if (glm::cross(b - a, c - a).y < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
    // Turning a triangle reverses its normal, so the old ones no longer fit.
    m.normals = smoothNormals(m.positions, m.indices);
}

// ---------------------------------------------------------------------------------------------
// Props: each kind is a few meshes around its foot at the origin, about 1 unit = 1 scene unit.

struct PropPart {
    std::string name;
    GlbMesh mesh;
    // An index into the materials of one particular file, so the parts belong with the file whose
    // materials they were made from.
    int material;
};

// These numbers hold only for the GlbFile they came from; a new file needs its own set.
struct PropMaterials {
    int bark, leaves, palmLeaves, rock, fern;
};

// The list must follow the order of the struct's fields. The palm leaves and the fern are
// double-sided, because their ribbons have no thickness.
PropMaterials addPropMaterials(GlbFile& file, const Palette& p) {
    return {file.addMaterial(material("Bark", rgba(p.bark))), file.addMaterial(material("Leaves", rgba(p.leaves))),
            file.addMaterial(material("PalmLeaves", rgba(raster::lighter(p.leaves, 0.1f)), true)),
            file.addMaterial(material("Rock", rgba(p.rock))), file.addMaterial(material("Fern", rgba(p.fern), true))};
}

// A bent, tapering trunk and a crown of four overlapping lumps. The vertex colours hold only light
// and dark on white; the hue comes from the material, which glTF multiplies with them.
std::vector<PropPart> treeParts(const PropMaterials& m) {
    std::vector<vec3> path;
    std::vector<float> radii;
    for (int i = 0; i <= 6; ++i) {
        float t = static_cast<float>(i) / 6.0f;
        path.push_back({0.25f * std::sin(t * 2.2f), 3.4f * t, 0.1f * t});
        radii.push_back(0.48f - 0.22f * t);
    }
    GlbMesh trunk = tube(path, radii, 9, vec4(1), 0.12f, 21);
    MeshBuilder crown;
    // Centres and sizes go together by index. The first lump reaches from about 2.4 to 5.8 in
    // height, so it hides the trunk's end at 3.4.
    const vec3 blobs[] = {{0, 4.1f, 0}, {1.05f, 3.55f, 0.35f}, {-0.95f, 3.65f, -0.45f}, {0.2f, 3.5f, -1.0f}};
    const float sizes[] = {1.95f, 1.35f, 1.45f, 1.2f};
    for (int i = 0; i < 4; ++i) {
        // A different seed for each lump, or the four would show the same bumps.
        GlbMesh blob = lumpySphere(2, vec3(sizes[i], sizes[i] * 0.85f, sizes[i]), 0.12f, 40u + static_cast<uint32_t>(i),
                                   vec4(1), 0.3f);
        crown.append(blob, glm::translate(glm::mat4(1), blobs[i]));
    }
    GlbMesh crownMesh = crown.finish("", -1);
    return {{"Trunk", std::move(trunk), m.bark}, {"Crown", std::move(crownMesh), m.leaves}};
}

// The trunk leans further the higher it gets, and eight fronds spread from its last path point.
std::vector<PropPart> palmParts(const PropMaterials& m) {
    std::vector<vec3> path;
    std::vector<float> radii;
    for (int i = 0; i <= 10; ++i) {
        float t = static_cast<float>(i) / 10.0f;
        path.push_back({1.1f * t * t, 4.6f * t, 0});
        // Rings along the trunk, like a cycad's.
        radii.push_back(0.36f - 0.14f * t + (i % 2 == 0 ? 0.03f : 0.0f));
    }
    GlbMesh trunk = tube(path, radii, 8, vec4(1), 0.15f, 33);
    MeshBuilder fronds;
    const vec3 top = path.back();
    for (int k = 0; k < 8; ++k) {
        float a = kTau * static_cast<float>(k) / 8.0f + 0.2f;
        vec3 out(std::cos(a), 0, std::sin(a));
        std::vector<vec3> frond;
        std::vector<float> widths;
        for (int i = 0; i <= 8; ++i) {
            float t = static_cast<float>(i) / 8.0f;
            // The frond rises about 0.1 near its start, then droops to 1.1 below the trunk's top
            // at a distance of 2.6.
            frond.push_back(top + out * (2.6f * t) + vec3(0, 0.9f * t - 2.0f * t * t, 0));
            // The sine is near zero at both ends, leaving a width of 0.15 there, against about
            // 0.92 in the middle.
            widths.push_back(0.15f + 0.9f * std::sin(t * 3.14159f) * (1.0f - 0.3f * t));
        }
        // `out` is level, so the cross product with up cannot vanish and the frond lies flat
        // across its path.
        vec3 side = glm::normalize(glm::cross(out, vec3(0, 1, 0)));
        fronds.append(ribbon(frond, widths, side, vec4(0.85f, 0.85f, 0.85f, 1), vec4(1)), glm::mat4(1));
    }
    GlbMesh frondMesh = fronds.finish("", -1);
    faceUp(frondMesh);
    return {{"Trunk", std::move(trunk), m.bark}, {"Fronds", std::move(frondMesh), m.palmLeaves}};
}

std::vector<PropPart> rockParts(const PropMaterials& m) {
    GlbMesh rock = lumpySphere(2, vec3(1.25f, 0.75f, 1.0f), 0.28f, 77, vec4(1), 0.35f);
    // Moving the finished mesh is enough here, as a shift leaves the normals unchanged.
    for (auto& p : rock.positions) p.y -= 0.18f;  // sits a little in the ground
    return {{"Stone", std::move(rock), m.rock}};
}

std::vector<PropPart> fernParts(const PropMaterials& m) {
    MeshBuilder fronds;
    for (int k = 0; k < 9; ++k) {
        // Fronds stand 40 degrees apart and are shifted by up to 0.4 radians, about 23 degrees, so
        // they look uneven but keep their order. The hash depends on the frond's number, so the
        // fern comes out alike on every run.
        float a = kTau * static_cast<float>(k) / 9.0f + hashUnit(static_cast<uint32_t>(k), 5) * 0.4f;
        vec3 out(std::cos(a), 0, std::sin(a));
        float length = 1.8f + 0.7f * hashUnit(static_cast<uint32_t>(k), 9);
        std::vector<vec3> frond;
        std::vector<float> widths;
        for (int i = 0; i <= 7; ++i) {
            float t = static_cast<float>(i) / 7.0f;
            // Rises to about 0.46 a little past the middle and comes down to 0.2 at the tip.
            frond.push_back(out * (length * t) + vec3(0, 1.6f * t - 1.4f * t * t, 0));
            widths.push_back(0.1f + 0.6f * std::sin(t * 3.14159f));
        }
        vec3 side = glm::normalize(glm::cross(out, vec3(0, 1, 0)));
        fronds.append(ribbon(frond, widths, side, vec4(0.75f, 0.8f, 0.75f, 1), vec4(1)), glm::mat4(1));
    }
    GlbMesh mesh = fronds.finish("", -1);
    faceUp(mesh);
    return {{"Fronds", std::move(mesh), m.fern}};
}

using PropMaker = std::vector<PropPart> (*)(const PropMaterials&);

// The keys are the kinds a recipe may name, and with a capital first letter they become file
// names. A new kind also belongs in the warning text of writeProps, which lists them by hand.
const std::map<std::string, PropMaker>& propKinds() {
    static const std::map<std::string, PropMaker> kinds = {
        {"tree", treeParts}, {"palm", palmParts}, {"rock", rockParts}, {"fern", fernParts}};
    return kinds;
}

// Adds the meshes of one kind once; instances share them.
std::vector<int> addPropMeshes(GlbFile& file, const std::vector<PropPart>& parts) {
    std::vector<int> meshes;
    for (const PropPart& part : parts) {
        // Works on a copy, because addPropInstance still needs the part names. The returned
        // indices are in the order of the parts.
        GlbMesh mesh = part.mesh;
        mesh.material = part.material;
        mesh.name = part.name;
        meshes.push_back(file.addMesh(std::move(mesh)));
    }
    return meshes;
}

// Makes a child node per part and a root above them that holds the place, turn and size. `parts`
// and `meshes` must match index for index. An instance "Tree_0" gets the children "Tree_0_Trunk"
// and "Tree_0_Crown".
int addPropInstance(GlbFile& file, const std::string& name, const std::vector<PropPart>& parts, const std::vector<int>& meshes,
                    vec3 at, float size, float turnDegrees) {
    std::vector<int> children;
    for (size_t i = 0; i < parts.size(); ++i) {
        GlbNode part;
        part.name = name + "_" + parts[i].name;
        part.mesh = meshes[i];
        children.push_back(file.addNode(part));
    }
    GlbNode root;
    root.name = name;
    root.translation = at;
    root.rotation = glm::angleAxis(glm::radians(turnDegrees), vec3(0, 1, 0));
    root.scale = vec3(size);
    root.children = children;
    return file.addNode(root);
}

// Changes only a lower-case ASCII letter at the front; anything else comes back unchanged.
std::string capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// Writes the single props first, then the arrangement from the recipe. An empty arrangement makes
// the result false, but the single files have been written by then.
bool writeProps(const Context& ctx, const Json& recipe, const RecipeReader& read, const IslandShape& island,
                const Palette& palette, nlohmann::json& manifest, Written* written) {
    bool ok = true;
    // One file per kind, for scenes that place their own.
    for (const auto& [kind, make] : propKinds()) {
        GlbFile file;
        PropMaterials materials = addPropMaterials(file, palette);
        std::vector<PropPart> parts = make(materials);
        std::vector<int> meshes = addPropMeshes(file, parts);
        file.addRoot(addPropInstance(file, capitalised(kind), parts, meshes, vec3(0), 1.0f, 0.0f));
        ok = writeModel(file, ctx, "Models/Park/" + capitalised(kind) + ".glb", manifest, written) && ok;
    }

    // The island's own arrangement.
    GlbFile file;
    // A fresh set, because the material indices of the single files mean nothing in this one.
    PropMaterials materials = addPropMaterials(file, palette);
    // Parts and mesh indices by kind, filled when a kind first appears, so the file holds no
    // meshes for kinds the recipe does not use.
    std::map<std::string, std::pair<std::vector<PropPart>, std::vector<int>>> kinds;
    std::map<std::string, int> counts;
    std::vector<int> instances;
    // A missing or wrongly typed list is treated as empty, which ends in the message below.
    const Json props = recipe.contains("props") && recipe["props"].is_array() ? recipe["props"] : Json::array();
    for (size_t i = 0; i < props.size(); ++i) {
        RecipeReader item = read.at("props[" + std::to_string(i) + "]");
        std::string kind = item.text(props[i], "kind", "");
        auto maker = propKinds().find(kind);
        if (maker == propKinds().end()) {
            item.warn("kind", "\"" + kind + "\" is not tree, palm, rock or fern; left out");
            continue;
        }
        // The fallback is an empty list, so a prop without a position fails the size check and is
        // left out.
        std::vector<double> at = item.numbers(props[i], "at", {}, -1000, 1000);
        if (at.size() != 2) {
            item.warn("at", "needs two numbers (x, z); left out");
            continue;
        }
        float size = static_cast<float>(item.number(props[i], "size", 1, 0.05, 20));
        float turn = static_cast<float>(item.number(props[i], "turn", 0, -360, 360));
        if (!kinds.count(kind)) {
            std::vector<PropPart> parts = maker->second(materials);
            std::vector<int> meshes = addPropMeshes(file, parts);
            kinds[kind] = {std::move(parts), std::move(meshes)};
        }
        const auto& [parts, meshes] = kinds[kind];
        float x = static_cast<float>(at[0]), z = static_cast<float>(at[1]);
        // Counts only the props that are placed, so skipped ones leave no gaps: Tree_0, Tree_1 and
        // so on for each kind.
        std::string name = capitalised(kind) + "_" + std::to_string(counts[kind]++);
        // Uses the same height function as the ground, so props stand on the island without a
        // height in the recipe.
        instances.push_back(addPropInstance(file, name, parts, meshes, fileSpace(x, island.heightAt(x, z), z), size, turn));
    }
    if (instances.empty()) {
        std::fprintf(stderr, "assetgen: %s lists no props; Models/Park/Props.glb is not written\n", read.file().c_str());
        return false;
    }
    file.addRoot(groupNode(file, "Props", instances));
    return writeModel(file, ctx, "Models/Park/Props.glb", manifest, written) && ok;
}

// Ground and sea become two nodes under one root.
bool writeIsland(const Context& ctx, const IslandRecipe& island, const Palette& palette, nlohmann::json& manifest,
                 Written* written) {
    GlbFile file;
    GlbMesh ground = islandGround(island, palette);
    // White, because the colours are in the vertices and a tinted material would be multiplied
    // into them.
    ground.material = file.addMaterial(material("Ground", vec4(1)));
    faceUp(ground);
    GlbMesh water = sea(island, palette);
    water.material = file.addMaterial(material("Sea", vec4(1)));
    // Only the ground carries the terrain tag and the mesh collider; the sea gets no extras.
    int groundNode = meshNode(file, "Ground", std::move(ground), {{"tag", "Terrain"}, {"collider", "mesh"}});
    int seaNode = meshNode(file, "Sea", std::move(water));
    file.addRoot(groupNode(file, "Terrain", {groundNode, seaNode}));
    return writeModel(file, ctx, "Models/Park/Terrain.glb", manifest, written);
}

// ---------------------------------------------------------------------------------------------
// The dig site behind the puzzle
//
// The camera stands at the origin looking along +z at the skeleton, which stands at z 300.
// Behind the skeleton the wall turns into one calm, pale face of rock, so the translucent
// places stand out from it; the layered rock, the fossils in it, the boulders and the dug
// squares keep to the sides, where nothing of the skeleton shows in front of them.

struct DigRecipe {
    // The wall is an arc of wallRadius around (0, wallCentreZ), seen from above. wallSpan is the
    // angle to either side of straight ahead, so 80 covers 160 degrees.
    float floorY = -210, floorNear = 180, wallCentreZ = 300, wallRadius = 520, wallSpan = 80, rimY = 500;
    uint32_t seed = 3;
    int columns = 1, rows = 2;
    float squareSize = 75, squaresNearZ = 330, squaresSideX = 330;
    int rocks = 8, fossils = 4;
    // The calm face: the part of the view that the skeleton covers, measured at its depth.
    float calmDepth = 300, calmHalfWidth = 195, calmHalfHeight = 155, calmFade = 0.5f;
};

// floorY is read before rimY, whose lower limit is 50 above it: with -210 the rim cannot go below
// -160.
DigRecipe readDigSite(const Json& j, const RecipeReader& read) {
    DigRecipe r;
    r.floorY = static_cast<float>(read.number(j, "floorY", r.floorY, -2000, -180));
    r.floorNear = static_cast<float>(read.number(j, "floorNear", r.floorNear, 0, 1000));
    r.wallCentreZ = static_cast<float>(read.number(j, "wallCentreZ", r.wallCentreZ, 0, 2000));
    r.wallRadius = static_cast<float>(read.number(j, "wallRadius", r.wallRadius, 200, 5000));
    // Staying under 90 degrees keeps the whole wall beyond its centre, on the far side from the
    // camera.
    r.wallSpan = static_cast<float>(read.number(j, "wallSpanDegrees", r.wallSpan, 20, 89));
    r.rimY = static_cast<float>(read.number(j, "rimY", r.rimY, r.floorY + 50, 3000));
    r.seed = static_cast<uint32_t>(read.integer(j, "seed", 3, 0, 1000000));
    const Json squares = j.contains("squares") ? j["squares"] : Json::object();
    RecipeReader sq = read.at("squares");
    if (!squares.is_object()) sq.warn("", "must be an object; using the default squares");
    r.columns = sq.integer(squares, "columns", r.columns, 0, 8);
    r.rows = sq.integer(squares, "rows", r.rows, 0, 8);
    r.squareSize = static_cast<float>(sq.number(squares, "size", r.squareSize, 20, 1000));
    r.squaresNearZ = static_cast<float>(sq.number(squares, "nearZ", r.squaresNearZ, 0, 5000));
    r.squaresSideX = static_cast<float>(sq.number(squares, "sideX", r.squaresSideX, 0, 5000));
    r.rocks = read.integer(j, "rocks", r.rocks, 0, 64);
    r.fossils = read.integer(j, "fossils", r.fossils, 0, 16);
    const Json calm = j.contains("calm") ? j["calm"] : Json::object();
    RecipeReader cr = read.at("calm");
    if (!calm.is_object()) cr.warn("", "must be an object; using the default calm face");
    r.calmDepth = static_cast<float>(cr.number(calm, "depth", r.calmDepth, 10, 5000));
    r.calmHalfWidth = static_cast<float>(cr.number(calm, "halfWidth", r.calmHalfWidth, 0, 5000));
    r.calmHalfHeight = static_cast<float>(cr.number(calm, "halfHeight", r.calmHalfHeight, 0, 5000));
    // The lower limit must stay above zero, as calmAt fades over this width and would otherwise
    // divide by nothing.
    r.calmFade = static_cast<float>(cr.number(calm, "fade", r.calmFade, 0.05, 4));
    return r;
}

// The fields are filled by position in writeDigSite, so the order here and there must agree.
struct DigMaterials {
    int sand, wall, grass, wood, rope, rock, flags, fossils;
};

// Where a point shows, as a point at the skeleton's depth: x and y on the screen.
glm::vec2 seenAtSkeleton(const DigRecipe& r, vec3 p) {
    // Depths below 1 are raised to 1, so a point beside or behind the camera neither divides by
    // zero nor changes sides. A point at x 390 and depth 600 is seen at 390 * 300 / 600 = 195.
    const float depth = std::max(p.z, 1.0f);
    return {p.x * r.calmDepth / depth, p.y * r.calmDepth / depth};
}

// 1 where a point of the backdrop shows behind the skeleton, falling softly to 0 around it: a
// rounded rectangle, as the skeleton with its legs and tail fills a box rather than an ellipse.
float calmAt(const DigRecipe& r, vec3 p) {
    // A width or height of zero switches the calm face off.
    if (r.calmHalfWidth <= 0 || r.calmHalfHeight <= 0) return 0;
    const glm::vec2 seen = seenAtSkeleton(r, p);
    const float u = std::abs(seen.x) / r.calmHalfWidth, v = std::abs(seen.y) / r.calmHalfHeight;
    // Fourth powers give the rounded box. At 0.8 of both half sizes the result is 0.95, still
    // inside, where an ellipse would give 1.13 and cut the corner off.
    const float reach = std::pow(u * u * u * u + v * v * v * v, 0.25f);
    return 1 - smoothstep(1, 1 + r.calmFade, reach);
}

// The light baked into the unlit wall and its fossils, from the side the game's sun shines
// from (in the file's space). Unlit, the calm face can be as light as the sand.
float bakedShade(vec3 normal) {
    const vec3 towardsSun = glm::normalize(vec3(0.35f, 0.75f, -0.55f));
    // Runs from 0.66 facing away from the light to 0.96 facing it, and expects a normal of length
    // 1.
    return 0.66f + 0.3f * std::max(0.0f, glm::dot(normal, towardsSun));
}

// The wall's point at angle `a` (0 straight ahead) and height `y`; it leans back as it rises.
vec3 wallPoint(const DigRecipe& r, float a, float y) {
    // Zero at the floor and 70 at the rim, so halfway up the wall stands 35 further out.
    float lean = (y - r.floorY) / (r.rimY - r.floorY) * 70.0f;
    // The bumps depend only on angle, height and seed. The wall, the rim and the fossils ask
    // separately and still get the same surface.
    float wobble = 8.0f * fractalNoise({a * 4.0f, y * 0.012f, 1.0f}, r.seed + 2, 3);
    float radius = r.wallRadius + lean + wobble;
    return {radius * std::sin(a), y, r.wallCentreZ + radius * std::cos(a)};
}

// The angle of the wall's point that shows at `seenX` (at the skeleton's depth) at height `y`.
float wallAngleSeenAt(const DigRecipe& r, float seenX, float y) {
    // The search runs on one side with a positive angle, and the sign is put back when the point
    // is computed and returned.
    const float span = glm::radians(r.wallSpan), sign = seenX < 0 ? -1.0f : 1.0f;
    float a = 0;
    // The wall's bumps leave no simple formula, so it steps outwards until the view position is
    // reached; a span of 80 degrees gives steps of 0.2. If the wall never reaches that far, the
    // result is about its outer end.
    for (int step = 0; step < 400 && a < span; ++step, a += span / 400)
        if (std::abs(seenAtSkeleton(r, wallPoint(r, sign * a, y)).x) >= std::abs(seenX)) break;
    return sign * a;
}

// The layered rock at a point of the wall: bands of sand and clay, gently waving.
vec4 layeredRock(const DigRecipe& r, const Palette& p, float a, float y) {
    const vec4 base = rgba(p.digWall);
    const vec4 bands[] = {rgba(raster::lighter(p.digWall, 0.15f)), base, rgba(raster::darker(p.digWall, 0.07f)),
                          rgba(raster::lighter(p.digWall, 0.28f)), rgba(raster::darker(p.digWall, 0.13f))};
    // Bands are 38 units high. The added noise depends on the angle only, so the bands rise and
    // fall along the wall but keep their thickness.
    float layer = (y - r.floorY) / 38.0f + 0.6f * fractalNoise({a * 3.0f, 0.0f, 2.0f}, r.seed + 4, 2);
    // Near the floor the noise can take the layer below zero, and % then gives a negative rest: a
    // layer of -0.3 becomes band -1, which the added 5 turns into 4.
    int band = static_cast<int>(std::floor(layer)) % 5;
    return mixColour(bands[(band + 5) % 5], base, 0.1f);
}

// A soft shade along the foot of the wall, on the wall and on the floor alike, by how far a
// point is from the foot, so that the corner shows without a line.
float footShade(float fromFoot) { return 1 - 0.07f * (1 - smoothstep(0, 100, fromFoot)); }

// Zero on the wall's base circle, positive in the pit and negative beyond it. The wall's small
// bumps are not counted.
float floorFromFoot(const DigRecipe& r, float x, float z) {
    return r.wallRadius - std::sqrt(x * x + (z - r.wallCentreZ) * (z - r.wallCentreZ));
}

// The sand of the pit's floor at (x, z), outside the dug squares.
vec4 sandAt(const DigRecipe& r, const Palette& p, float x, float z) {
    // Depends on x and z alone, so floor and wall take the same colour where they meet.
    const float shade = 0.5f + 0.8f * fractalNoise({x * 0.02f, 4.0f, z * 0.02f}, r.seed + 1, 2);
    vec4 c = mixColour(rgba(p.digSand), rgba(raster::lighter(p.digSand, 0.15f)), shade);
    c.w = 1;
    return c;
}

// The calm face: the floor's own sand where it meets the floor, so that no seam shows, a pale
// clay above, with broad soft layers so that it still reads as rock.
vec4 calmRock(const DigRecipe& r, const Palette& p, float a, vec3 at) {
    const vec4 pale = rgba(raster::lighter(p.digWall, 0.5f));
    // Sand at the foot gives way to the pale clay over the first 140 units of height.
    vec4 c = mixColour(sandAt(r, p, at.x, at.z), pale, smoothstep(r.floorY, r.floorY + 140, at.y));
    const float layer = at.y / 70.0f + 0.8f * fractalNoise({a * 2.0f, at.y * 0.004f, 3.0f}, r.seed + 5, 2);
    // One change from light to dark and back takes two layers, about 140 units. It is mixed in by
    // 35 percent at most, so no hard bands appear.
    const float soft = 0.5f + 0.5f * std::sin(layer * 3.14159f);
    return mixColour(c, rgba(raster::lighter(p.digWall, 0.3f)), 0.35f * soft);
}

GlbMesh digFloor(const DigRecipe& r, const Palette& p) {
    // The floor goes on past the wall, 40 units in depth and 200 to either side, so that no edge
    // of it ends inside the pit.
    const float farZ = r.wallCentreZ + r.wallRadius + 40, halfWidth = r.wallRadius + 200;
    constexpr int kX = 48, kZ = 28;
    MeshBuilder mb;
    const vec4 dug = rgba(raster::darker(p.digSand, 0.12f));
    // The squares begin at squaresSideX and grow outwards. One column of 75 from 330 ends at 405,
    // on both sides alike.
    const float squaresOuter = r.squaresSideX + static_cast<float>(r.columns) * r.squareSize;
    for (int j = 0; j <= kZ; ++j)
        for (int i = 0; i <= kX; ++i) {
            float x = -halfWidth + 2 * halfWidth * static_cast<float>(i) / kX;
            float z = r.floorNear + (farZ - r.floorNear) * static_cast<float>(j) / kZ;
            float bump = 5.0f * fractalNoise({x * 0.01f, 0.0f, z * 0.01f}, r.seed, 3);
            bool inSquares = std::abs(x) > r.squaresSideX && std::abs(x) < squaresOuter && z > r.squaresNearZ &&
                             z < r.squaresNearZ + static_cast<float>(r.rows) * r.squareSize;
            vec4 c = sandAt(r, p, x, z);
            if (inSquares) c = mixColour(c, dug, 0.8f);
            // Dug squares lie 6 units deeper. The drop happens between neighbouring grid points,
            // so its slope is as wide as a floor cell.
            const vec3 at(x, r.floorY + bump - (inSquares ? 6.0f : 0.0f), z);
            c *= footShade(floorFromFoot(r, x, z));
            c.w = 1;
            mb.vertex(at, c);
        }
    auto at = [](int i, int j) { return static_cast<uint32_t>(j * (kX + 1) + i); };
    for (int j = 0; j < kZ; ++j)
        for (int i = 0; i < kX; ++i) {
            mb.triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mb.triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    GlbMesh m = mb.finish("", -1);
    faceUp(m);
    return m;
}

// Works in two passes: the shape first, with white vertices, then the colours, because the baked
// light needs finished normals.
GlbMesh digWall(const DigRecipe& r, const Palette& p) {
    constexpr int kAround = 72, kUp = 32;
    MeshBuilder mb;
    const float span = glm::radians(r.wallSpan);
    // Filled along with the vertices, so index v means the same point in both. That holds after
    // finish() too, since only triangles are ever dropped, not vertices.
    std::vector<glm::vec2> spots;  // angle and height of each vertex
    for (int j = 0; j <= kUp; ++j)
        for (int i = 0; i <= kAround; ++i) {
            float a = -span + 2 * span * static_cast<float>(i) / kAround;
            float y = r.floorY + (r.rimY - r.floorY) * static_cast<float>(j) / kUp;
            mb.vertex(wallPoint(r, a, y), vec4(1));
            spots.push_back({a, y});
        }
    auto at = [](int i, int j) { return static_cast<uint32_t>(j * (kAround + 1) + i); };
    for (int j = 0; j < kUp; ++j)
        for (int i = 0; i < kAround; ++i) {
            mb.triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mb.triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    GlbMesh m = mb.finish("", -1);
    // The wall faces the camera (inwards, towards the centre of its curve).
    const vec3 centre(0, 0, r.wallCentreZ);
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const auto &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]], &c = m.positions[m.indices[t + 2]];
        vec3 mid = (a + b + c) / 3.0f;
        // Level on purpose: the wall leans back, and only the direction towards its centre line
        // decides the facing.
        vec3 inwards(centre.x - mid.x, 0, centre.z - mid.z);
        if (glm::dot(glm::cross(b - a, c - a), inwards) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
    m.normals = smoothNormals(m.positions, m.indices);
    const vec4 grass = rgba(p.grass);
    for (size_t v = 0; v < m.positions.size(); ++v) {
        const float a = spots[v].x, y = spots[v].y;
        // The light is applied to the layered rock only. The calm face is mixed in afterwards at
        // full brightness, to match the floor's sand at the bottom.
        vec4 c = layeredRock(r, p, a, y) * bakedShade(m.normals[v]);
        c = mixColour(c, calmRock(r, p, a, m.positions[v]), calmAt(r, m.positions[v]));
        // Grass creeps over the top, from 28 to 6 units below the rim, so the wall goes over into
        // the ground behind it. The foot shade comes last and darkens whatever is there.
        c = mixColour(c, grass, smoothstep(r.rimY - 28, r.rimY - 6, y)) * footShade(y - r.floorY);
        c.w = 1;
        m.colors[v] = c;
    }
    return m;
}

// The grassy ground beyond the top of the wall, out to the horizon.
GlbMesh digRim(const DigRecipe& r, const Palette& p) {
    constexpr int kAround = 72;
    MeshBuilder mb;
    const float span = glm::radians(r.wallSpan);
    // Distances outwards from the wall's top edge. Four rings make three bands, so the loop count
    // below must change with this list.
    const float reaches[] = {0, 60, 300, 2500};
    for (float reach : reaches)
        for (int i = 0; i <= kAround; ++i) {
            float a = -span + 2 * span * static_cast<float>(i) / kAround;
            // Uses the wall's own function with the same angles as digWall, so the first ring
            // meets the wall's top edge. A different kAround here would open gaps.
            vec3 edge = wallPoint(r, a, r.rimY);
            vec3 out = glm::normalize(vec3(edge.x, 0, edge.z - r.wallCentreZ));
            vec4 c = mixColour(rgba(p.grass), rgba(p.grassDark), 0.5f + 0.8f * valueNoise({a * 9.0f, reach * 0.01f, 0}, r.seed + 8));
            c.w = 1;
            mb.vertex(edge + out * reach + vec3(0, reach > 0 ? 4.0f : 0.0f, 0), c);
        }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < kAround; ++i) {
            // The next ring's vertex at the same angle is kAround + 1 further on, and its
            // neighbour kAround + 2.
            uint32_t a = static_cast<uint32_t>(j * (kAround + 1) + i);
            mb.triangle(a, a + 1, a + kAround + 2);
            mb.triangle(a, a + kAround + 2, a + kAround + 1);
        }
    GlbMesh m = mb.finish("", -1);
    faceUp(m);
    return m;
}

// Stakes at the corners of the excavation squares, one set on each side of the pit's floor,
// and ropes between them.
void digGrid(const DigRecipe& r, MeshBuilder& stakes, MeshBuilder& ropes, MeshBuilder& flags) {
    // Nothing to mark out. The builders stay empty, and writeDigSite leaves empty meshes out.
    if (r.columns == 0 || r.rows == 0) return;
    constexpr float kStake = 36;
    for (float side : {-1.0f, 1.0f}) {
        // Counts i outwards from the pit's middle and j away from the camera. With the defaults,
        // corner (1, 2) on the right is (405, -210, 480).
        auto corner = [&](int i, int j) {
            return vec3(side * (r.squaresSideX + r.squareSize * static_cast<float>(i)), r.floorY,
                        r.squaresNearZ + r.squareSize * static_cast<float>(j));
        };
        for (int j = 0; j <= r.rows; ++j)
            for (int i = 0; i <= r.columns; ++i) {
                vec3 foot = corner(i, j);
                // Starts 10 units below the floor's level, as the floor is uneven and the foot
                // should not hang in the air.
                stakes.append(tube({foot - vec3(0, 10, 0), foot + vec3(0, kStake, 0)}, {4.5f, 3.5f}, 6, vec4(1), 0.15f, 50), glm::mat4(1));
            }
        // Little flags on the outer corners, for a dash of colour.
        const int corners[2][2] = {{r.columns, 0}, {r.columns, r.rows}};
        for (int k = 0; k < 2; ++k) {
            vec3 top = corner(corners[k][0], corners[k][1]) + vec3(0, kStake, 0);
            stakes.append(tube({top, top + vec3(0, 40, 0)}, {1.8f, 1.5f}, 5, vec4(1), 0.05f, 52), glm::mat4(1));
            vec4 colour = k == 0 ? vec4(0.95f, 0.35f, 0.3f, 1) : vec4(1.0f, 0.8f, 0.25f, 1);
            uint32_t a = flags.vertex(top + vec3(0, 40, 0), colour), b = flags.vertex(top + vec3(0, 22, 0), colour);
            // The flag points away from the middle on both sides, which reverses its winding on
            // one of them. Its material is double-sided, so that does not matter.
            uint32_t c = flags.vertex(top + vec3(side * 26.0f, 31, 0), colour);
            flags.triangle(a, b, c);
        }
        auto rope = [&](vec3 a, vec3 b) {
            std::vector<vec3> path;
            std::vector<float> radii;
            for (int k = 0; k <= 8; ++k) {
                float t = static_cast<float>(k) / 8.0f;
                // Tied 6 below the stake's top, with a sag that is zero at the ends and 10 in the
                // middle: 30 above the floor at the stakes, 20 halfway.
                path.push_back(glm::mix(a, b, t) + vec3(0, kStake - 6 - 10.0f * 4 * t * (1 - t), 0));
                radii.push_back(1.4f);
            }
            ropes.append(tube(path, radii, 5, vec4(1), 0.05f, 51), glm::mat4(1));
        };
        // Ropes across first, then along. One column and two rows take 3 + 4 = 7 ropes on each
        // side.
        for (int j = 0; j <= r.rows; ++j)
            for (int i = 0; i < r.columns; ++i) rope(corner(i, j), corner(i + 1, j));
        for (int j = 0; j < r.rows; ++j)
            for (int i = 0; i <= r.columns; ++i) rope(corner(i, j), corner(i, j + 1));
    }
}

// Boulders on the floor at the sides of the pit, out of the skeleton's way.
void digRocks(const DigRecipe& r, MeshBuilder& rocks) {
    // Keeps 30 units clear of the wall's foot.
    const float pit = r.wallRadius - 30;
    for (int k = 0; k < r.rocks; ++k) {
        const uint32_t id = static_cast<uint32_t>(k);
        float side = k % 2 == 0 ? -1.0f : 1.0f;
        float size = 14.0f + 22.0f * hashUnit(id, r.seed + 2);
        float z = 320.0f + 140.0f * hashUnit(id, r.seed + 1);
        const float dz = z - r.wallCentreZ;
        // Far enough out to show beside the skeleton, near enough to stay in front of the wall.
        float nearest = (r.calmHalfWidth * (1 + r.calmFade) + size) * z / r.calmDepth;
        // How far the pit reaches sideways at this depth: for the same boulder, the root of 490 *
        // 490 - 60 * 60, less 20, is about 466. Its x then falls between 375 and 466.
        float farthest = std::sqrt(std::max(0.0f, pit * pit - dz * dz)) - size;
        // Where the pit is too narrow for both limits, the nearer one wins, so the view of the
        // skeleton stays free.
        float x = side * (nearest + std::max(0.0f, farthest - nearest) * hashUnit(id, r.seed));
        GlbMesh rock = lumpySphere(2, vec3(1.3f, 0.8f, 1.0f) * size, 0.25f, r.seed + 100u + id, vec4(1), 0.3f);
        // The boulder's half height is about 0.8 of its size and its centre only 0.35 above the
        // floor, so more than a quarter of it is buried.
        rocks.append(rock, glm::translate(glm::mat4(1), vec3(x, r.floorY + size * 0.35f, z)));
    }
}

// Fossil bones half buried in the layered rock at the sides: a shaft with two knobs at each
// end, flattened into a low relief that follows the wall, in a pale tint of the rock itself
// (never the pieces' colour), so that nobody takes them for pieces of the puzzle.
GlbMesh digFossils(const DigRecipe& r, const Palette& p) {
    MeshBuilder bones;
    for (int k = 0; k < r.fossils; ++k) {
        const uint32_t id = static_cast<uint32_t>(k);
        const float side = k % 2 == 0 ? -1.0f : 1.0f;
        // Seen at the skeleton's depth: beside the calm face, where the layered rock shows.
        const float seenX = side * (r.calmHalfWidth * (1 + r.calmFade) + 25.0f + 60.0f * hashUnit(id, r.seed + 7));
        const float seenY = -40.0f + 130.0f * hashUnit(id, r.seed + 8);
        // Turns a height in the view into one on the wall, using the wall's depth straight ahead:
        // 90 becomes 90 * 820 / 300 = 246. The clamp then keeps bones 60 units from floor and rim.
        float y = seenY * (r.wallCentreZ + r.wallRadius) / r.calmDepth;
        y = std::clamp(y, r.floorY + 60, r.rimY - 60);
        const float a = wallAngleSeenAt(r, seenX, y);
        const vec3 at = wallPoint(r, a, y);
        // The level part runs along the wall's curve at this angle. The y part tilts the bone a
        // little, up to 0.25 either way before normalising.
        const vec3 along = glm::normalize(vec3(std::cos(a), 0.5f * (hashUnit(id, 3) - 0.5f), -std::sin(a)));
        const float length = 40.0f + 30.0f * hashUnit(id, r.seed + 9);
        const vec3 a0 = at - along * length * 0.5f, a1 = at + along * length * 0.5f;
        MeshBuilder bone;
        bone.append(tube({a0, a1}, {7, 7}, 10, vec4(1), 0.0f, 60), glm::mat4(1));
        for (vec3 end : {a0, a1})
            for (float s : {-1.0f, 1.0f})
                bone.append(lumpySphere(2, vec3(9), 0.05f, 61, vec4(1), 0.0f), glm::translate(glm::mat4(1), end + vec3(0, s * 6.0f, 0)));
        GlbMesh m = bone.finish("", -1);
        // Onto the wall: what lay in front of the bone's axis stands out a quarter as far, and
        // the bone sinks into the rock towards one end.
        for (vec3& v : m.positions) {
            // Each vertex looks up the wall in its own direction from the arc's centre, so a long
            // bone bends with the wall instead of cutting through it.
            const float va = std::atan2(v.x, v.z - r.wallCentreZ);
            const vec3 surface = wallPoint(r, va, v.y);
            const vec3 inwards = glm::normalize(vec3(-surface.x, 0, r.wallCentreZ - surface.z));
            const float t = std::clamp(glm::dot(v - a0, along) / length, 0.0f, 1.0f);
            // A vertex 12 units in front of the wall ends 3 in front at the bone's first end, and
            // 3 - 4 = -1, so just inside the rock, at the other.
            v = surface + inwards * (glm::dot(v - surface, inwards) * 0.25f - 4.0f * t * t);
        }
        // Flattening changes the slopes, and the baked light below reads these normals.
        m.normals = smoothNormals(m.positions, m.indices);
        m.colors.assign(m.positions.size(), vec4(1));
        for (size_t v = 0; v < m.positions.size(); ++v) {
            // Takes the band at the bone's middle angle, so the tint follows the layers by height.
            const vec4 rock = layeredRock(r, p, a, m.positions[v].y);
            vec4 c = mixColour(rock, rgba(raster::lighter(p.digWall, 0.3f)), 0.45f) * bakedShade(m.normals[v]);
            c.w = 1;
            m.colors[v] = c;
        }
        bones.append(m, glm::mat4(1));
    }
    return bones.finish("", -1);
}

bool writeDigSite(const Context& ctx, const DigRecipe& r, const Palette& p, nlohmann::json& manifest, Written* written) {
    GlbFile file;
    GlbMaterial unlitWall = material("Wall", vec4(1));
    unlitWall.unlit = true;
    GlbMaterial unlitFossils = material("Fossils", vec4(1));
    unlitFossils.unlit = true;
    // The floor and the wall are drawn unlit, so that they meet without a seam behind the skeleton.
    GlbMaterial unlitSand = material("Sand", vec4(1));
    unlitSand.unlit = true;
    // The order of the calls gives the numbers, so it must be that of the struct's fields.
    DigMaterials m{file.addMaterial(unlitSand),
                   file.addMaterial(unlitWall),
                   file.addMaterial(material("Grass", vec4(1))),
                   file.addMaterial(material("Wood", rgba(p.stake))),
                   file.addMaterial(material("Rope", rgba(p.rope))),
                   file.addMaterial(material("Rock", rgba(p.rock))),
                   file.addMaterial(material("Flags", vec4(1), true)),
                   file.addMaterial(unlitFossils)};
    std::vector<int> parts;
    auto add = [&](const std::string& name, GlbMesh mesh, int materialIndex) {
        // A recipe with no squares, rocks or fossils gives empty meshes. They must not be added,
        // as encoding refuses a mesh without triangles and the whole file would be lost.
        if (mesh.indices.empty()) return;
        mesh.material = materialIndex;
        parts.push_back(meshNode(file, name, std::move(mesh)));
    };
    add("Floor", digFloor(r, p), m.sand);
    add("Wall", digWall(r, p), m.wall);
    add("Rim", digRim(r, p), m.grass);
    MeshBuilder stakes, ropes, rocks, flags;
    // Fills three builders at once, so that the stakes, ropes and flags from both sides end up as
    // one mesh each.
    digGrid(r, stakes, ropes, flags);
    digRocks(r, rocks);
    add("Stakes", stakes.finish("", -1), m.wood);
    add("Ropes", ropes.finish("", -1), m.rope);
    add("Rocks", rocks.finish("", -1), m.rock);
    add("Fossils", digFossils(r, p), m.fossils);
    add("Flags", flags.finish("", -1), m.flags);
    file.addRoot(groupNode(file, "DigSite", parts));
    return writeModel(file, ctx, "Models/Puzzle/DigSite.glb", manifest, written);
}

void writePreviews(const Context& ctx, const Written& written) {
    // Draws several kept files into one picture. A file that could not be written is not in the
    // map and is just missing from the view.
    auto show = [&](const std::vector<std::string>& paths, const PreviewCamera& camera, const std::string& name) {
        ScenePreview preview(camera);
        for (const std::string& path : paths)
            if (auto it = written.find(path); it != written.end()) preview.draw(it->second);
        preview.write(ctx.previewDir + "/" + name);
    };
    PreviewCamera park;
    park.eye = {0, 7, -9};
    park.target = {0, 1, 12};
    show({"Models/Park/Terrain.glb", "Models/Park/Props.glb"}, park, "Park.png");
    PreviewCamera above;
    above.eye = {0, 95, -55};
    above.target = {0, 0, 12};
    show({"Models/Park/Terrain.glb", "Models/Park/Props.glb"}, above, "Park_Above.png");
    PreviewCamera puzzle;
    puzzle.target = {0, 0, 300};
    show({"Models/Puzzle/DigSite.glb"}, puzzle, "DigSite.png");
    // Same view as the wide one apart from the size and angle set below, so the two pictures can
    // be compared.
    PreviewCamera narrow = puzzle;
    narrow.width = 480;
    narrow.verticalFov = 75;  // a 4:3 screen widens the view
    show({"Models/Puzzle/DigSite.glb"}, narrow, "DigSite_4x3.png");
}

}  // namespace

// A failed model does not stop the ones after it; the result is true only if everything was
// written.
bool generateParkModels(const Context& ctx, const Palette& palette) {
    nlohmann::json manifest = nlohmann::json::array();
    bool ok = true;
    Written written;
    // Null tells the writers not to keep copies, and later that there are no previews to draw.
    Written* keep = ctx.previewDir.empty() ? nullptr : &written;

    const std::string parkFile = ctx.contentDir + "/assets/art/park.json";
    std::optional<Json> park = loadRecipe(parkFile);
    RecipeReader parkRead(parkFile, "park");
    const Json parkRoot = park ? *park : Json::object();
    if (!park) std::fprintf(stderr, "assetgen: the park is built from its defaults\n");
    // Read once and passed to both writers, so the props stand on the very island that is written.
    IslandRecipe island = readIsland(parkRoot, parkRead);
    ok = writeIsland(ctx, island, palette, manifest, keep) && ok;
    ok = writeProps(ctx, parkRoot, parkRead, island.shape, palette, manifest, keep) && ok;

    const std::string digFile = ctx.contentDir + "/assets/art/digsite.json";
    std::optional<Json> dig = loadRecipe(digFile);
    if (!dig) std::fprintf(stderr, "assetgen: the dig site is built from its defaults\n");
    // Without a recipe an empty object is read, which yields the default dig site.
    ok = writeDigSite(ctx, readDigSite(dig ? *dig : Json::object(), RecipeReader(digFile, "digsite")), palette, manifest, keep) &&
         ok;
    if (keep) writePreviews(ctx, written);

    // Called before "&& ok", so the models that were written are listed even when another one
    // failed.
    return updateManifest(ctx.outDir, "models", manifest) && ok;
}

}  // namespace assetgen
