// Checks of the models the asset generator wrote into the build's assets folder (build the
// "assets" target first): the piece sets of every stage, the button scale table and the
// fleshed dinosaurs, against what the puzzle and the park expect of them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tiny_gltf.h>
#include <vector>

#include "data/ButtonScales.h"
#include "data/StageCatalogue.h"
#include "platform/assets/ModelLoader.h"

namespace {

namespace fs = std::filesystem;

const std::string kAssets = FP_ASSETS_DIR;

// Applied to a body point as point * scale + position. With the first entry, scale 5 and position
// (0, -50, -50), a point at (0, 2, 4) lands at (0, -40, -30).
struct Placement {
    glm::vec3 position;
    float scale;
};
// Where the completed model sits inside the puzzle model, by dinosaur.
const std::array<Placement, fp::kDinosaurCount> kCompletedPlacement = {{
    {{0, -50, -50}, 5.0f}, {{0, -60, -30}, 3.5f}, {{0, -40, 0}, 3.5f},
    {{0, -60, -30}, 6.0f}, {{0, -50, -30}, 2.8f}, {{0, -40, -50}, 3.0f},
}};

// An axis-aligned box that starts inside out, so the first point added becomes both its min and
// its max. Until then size() is about -2e30 on each axis and fails any lower bound it is tested
// against.
struct Box {
    glm::vec3 min{1e30f}, max{-1e30f};
    void add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // Merges by adding the other box's two corners. The other box must already hold a point: the
    // 1e30 and -1e30 corners of an empty one would stretch this box across everything.
    void add(const Box& b) {
        add(b.min);
        add(b.max);
    }
    glm::vec3 size() const { return max - min; }
    glm::vec3 centre() const { return (min + max) * 0.5f; }
    float largestSide() const { return std::max({size().x, size().y, size().z}); }
    // True when the other box lies within this one after it is grown by the tolerance on all
    // sides; touching counts as inside. Called both ways round, it tells whether two boxes are the
    // same to within the tolerance.
    bool contains(const Box& o, float tolerance) const {
        return glm::all(glm::lessThanEqual(min - tolerance, o.min)) && glm::all(glm::greaterThanEqual(max + tolerance, o.max));
    }
};

// The file as the game reads it: compressed views decoded, positions and transforms as the
// generator made them before it quantized them.
std::optional<tinygltf::Model> loadModel(const std::string& file) {
    // Binary mode keeps the bytes of the .glb unchanged on platforms that translate line ends. The
    // extra parentheses around the first iterator below stop the line from being parsed as a
    // function declaration.
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tinygltf::Model model;
    std::string error;
    if (!fp::readGltfFromMemory(bytes.data(), bytes.size(), file, model, error)) {
        // ASSERT macros need a void function, so a failure is recorded here and signalled by the
        // empty result. Callers have to test that result before they use the model.
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    return model;
}

// A node that states no translation stands at its parent's origin, so absence reads as zero.
// Rotation, scale and a matrix are not looked at.
glm::vec3 translationOf(const tinygltf::Node& node) {
    if (node.translation.size() != 3) return glm::vec3(0);
    return {float(node.translation[0]), float(node.translation[1]), float(node.translation[2])};
}

// The mesh's POSITION bounds, moved by `offset`.
Box meshBox(const tinygltf::Model& model, int mesh, const glm::vec3& offset) {
    Box box;
    // Takes the bounds from the min and max that glTF requires on a POSITION accessor, so no
    // vertex data is read. Only a shift is applied, which suits nodes that carry nothing but a
    // translation.
    for (const tinygltf::Primitive& p : model.meshes.at(static_cast<size_t>(mesh)).primitives) {
        const tinygltf::Accessor& a = model.accessors.at(static_cast<size_t>(p.attributes.at("POSITION")));
        box.add(glm::vec3(float(a.minValues.at(0)), float(a.minValues.at(1)), float(a.minValues.at(2))) + offset);
        box.add(glm::vec3(float(a.maxValues.at(0)), float(a.maxValues.at(1)), float(a.maxValues.at(2))) + offset);
    }
    return box;
}

// Counts indexed triangle lists: 300 indices make 100 triangles. A primitive without indices has
// the index -1, which the cast turns into a huge number, and at() throws.
size_t triangles(const tinygltf::Model& model, int mesh) {
    size_t n = 0;
    for (const tinygltf::Primitive& p : model.meshes.at(static_cast<size_t>(mesh)).primitives)
        n += model.accessors.at(static_cast<size_t>(p.indices)).count / 3;
    return n;
}

// A missing key, or a value that is not a string, gives an empty string, so a comparison with the
// expected tag fails as an ordinary test message instead of stopping on a bad access.
std::string extrasText(const tinygltf::Value& extras, const char* key) {
    if (!extras.IsObject() || !extras.Has(key) || !extras.Get(key).IsString()) return {};
    return extras.Get(key).Get<std::string>();
}

std::string piecePath(int stage, int piece) { return kAssets + "/" + fp::pieceAssetPath(stage, piece) + ".glb"; }

// What the tests keep of a piece once its model has been dropped. The bounds are in skeleton
// space, so pieces of one stage can be merged or compared directly.
struct PieceInfo {
    Box bounds;           // in the skeleton, at scale 1
    size_t triangles = 0;
};

// Reads one piece asset and checks what the puzzle relies on: one root node at the piece's
// place, its meshes as children, each tagged "Fossil" with a mesh collider and a bone-coloured
// material that takes transparency.
std::optional<PieceInfo> readPiece(int stage, int k) {
    const std::string file = piecePath(stage, k);
    auto model = loadModel(file);
    if (!model) return std::nullopt;
    // A result is returned only when there is exactly one root, because its translation is the
    // piece's place. The checks further down report a failure but still let the piece be measured.
    const auto& roots = model->scenes.at(0).nodes;
    if (roots.size() != 1) {
        ADD_FAILURE() << file << ": expected one root node";
        return std::nullopt;
    }
    const tinygltf::Node& root = model->nodes.at(static_cast<size_t>(roots[0]));
    const glm::vec3 at = translationOf(root);
    PieceInfo info;
    EXPECT_FALSE(root.children.empty()) << file;
    for (int c : root.children) {
        const tinygltf::Node& child = model->nodes.at(static_cast<size_t>(c));
        EXPECT_EQ(extrasText(child.extras, "tag"), "Fossil") << file;
        EXPECT_EQ(extrasText(child.extras, "collider"), "mesh") << file;
        // tinygltf marks a node without a mesh with -1. Skipping the child keeps that value from
        // being used as an index below.
        if (child.mesh < 0) {
            ADD_FAILURE() << file << ": a child without a mesh";
            continue;
        }
        for (const tinygltf::Primitive& p : model->meshes.at(static_cast<size_t>(child.mesh)).primitives) {
            const tinygltf::Material& m = model->materials.at(static_cast<size_t>(p.material));
            const auto& c4 = m.pbrMetallicRoughness.baseColorFactor;
            EXPECT_NEAR(c4.at(0), 0.8, 1e-6);
            EXPECT_NEAR(c4.at(1), 0.6, 1e-6);
            EXPECT_NEAR(c4.at(2), 0.5, 1e-6);
            EXPECT_EQ(m.alphaMode, "BLEND") << file;
        }
        // Root and child translations add up to the mesh's place in the skeleton. A root at (0,
        // 10, 20) with a child at (0, 1, 0) shifts the mesh bounds by (0, 11, 20).
        info.bounds.add(meshBox(*model, child.mesh, at + translationOf(child)));
        info.triangles += triangles(*model, child.mesh);
    }
    // The root stands at the piece's centre, so the piece sits centred in its button.
    EXPECT_LT(glm::length(info.bounds.centre() - at), 1e-3f * (1 + info.bounds.largestSide())) << file;
    return info;
}

// Loads the pieces of all stages once and shares them between the tests, which only read them.
// Tests that need a scale table or a dinosaur load that themselves.
class GeneratedModels : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite. The assign comes first so
    // that every stage has a list, even if an empty one, and stage(s) is a valid lookup whatever
    // was found on disk.
    static void SetUpTestSuite() {
        s_pieces.assign(fp::kStageCount, {});
        for (int s = 0; s < fp::kStageCount; ++s)
            for (int k = 0; k < fp::kPiecesPerStage[static_cast<size_t>(s)]; ++k) {
                // Stopping at the first gap keeps a piece's position in the list equal to its
                // number, which the scale table lookups rely on. Skipping a missing piece 3 would
                // put piece 4 in its place; stopping leaves three entries, and the count test
                // reports the stage.
                if (!fs::exists(piecePath(s, k))) break;
                auto piece = readPiece(s, k);
                if (!piece) break;
                s_pieces[static_cast<size_t>(s)].push_back(*piece);
            }
    }
    static const std::vector<PieceInfo>& stage(int s) { return s_pieces[static_cast<size_t>(s)]; }
    // The union of the stage's piece bounds, at scale 1. The parameter hides the static stage()
    // function, hence the qualified call. A stage without pieces gives the inside-out empty box.
    static Box skeleton(int stage) {
        Box b;
        for (const PieceInfo& p : GeneratedModels::stage(stage)) b.add(p.bounds);
        return b;
    }
    static std::vector<std::vector<PieceInfo>> s_pieces;
};
std::vector<std::vector<PieceInfo>> GeneratedModels::s_pieces;

TEST_F(GeneratedModels, EveryStageHasExactlyItsPieces) {
    for (int s = 0; s < fp::kStageCount; ++s) {
        const int n = fp::kPiecesPerStage[static_cast<size_t>(s)];
        EXPECT_EQ(static_cast<int>(stage(s).size()), n) << "stage " << s << " (is the assets target built?)";
        // Pieces are numbered from 0, so a stage with n pieces ends at n - 1 and file n must not
        // exist. The loading loop never looks past n - 1, so a surplus file would otherwise go
        // unnoticed.
        EXPECT_FALSE(fs::exists(piecePath(s, n))) << "stage " << s << " has a piece too many";
    }
}

TEST_F(GeneratedModels, PiecesLieInsideTheirSkeletonAndEveryStageUsesTheWholeSkeleton) {
    for (int d = 0; d < fp::kDinosaurCount; ++d) {
        // The stage at difficulty index 2 serves as the reference skeleton for the dinosaur's
        // other stages.
        const Box whole = skeleton(fp::stageIndex(d, 2));
        // The slack follows the skeleton's size: 0.2 for a largest side of 100.
        const float tolerance = whole.largestSide() * 0.002f;
        for (int difficulty = 0; difficulty < fp::kDifficultyCount; ++difficulty) {
            const int s = fp::stageIndex(d, difficulty);
            ASSERT_FALSE(stage(s).empty()) << "stage " << s;
            for (size_t k = 0; k < stage(s).size(); ++k)
                EXPECT_TRUE(whole.contains(stage(s)[k].bounds, tolerance)) << "stage " << s << " piece " << k;
            // Each piece lying inside the skeleton does not show that the pieces together reach
            // its ends. Containment both ways does: the two overall boxes must agree to within the
            // tolerance.
            const Box all = skeleton(s);
            EXPECT_TRUE(all.contains(whole, tolerance) && whole.contains(all, tolerance)) << "stage " << s;
        }
    }
}

TEST_F(GeneratedModels, SkeletonsFitThePlayAreaAtTheirScaleFactor) {
    for (int d = 0; d < fp::kDinosaurCount; ++d) {
        // Scaling a size needs no position, so the bounds are simply multiplied by the dinosaur's
        // factor. A skeleton 10 long with a factor of 28 would measure 280 and pass the length
        // limits below.
        const glm::vec3 size = skeleton(fp::stageIndex(d, 0)).size() * fp::kScaleFactors[static_cast<size_t>(d)];
        EXPECT_GE(size.z, 245.0f) << fp::kDinosaurNames[0][static_cast<size_t>(d)];
        EXPECT_LE(size.z, 305.0f) << fp::kDinosaurNames[0][static_cast<size_t>(d)];
        EXPECT_LE(size.y, 210.0f) << fp::kDinosaurNames[0][static_cast<size_t>(d)];
        EXPECT_LT(size.x, size.z) << "the skeleton runs along z";
    }
}

TEST_F(GeneratedModels, AHardStageShownTwiceStaysWithinTheTriangleBudget) {
    for (int s = 12; s < fp::kStageCount; ++s) {
        size_t total = 0;
        for (const PieceInfo& p : stage(s)) total += p.triangles;
        // Doubled because the stage is drawn twice, which leaves one copy at most 74999 triangles.
        // The check after it keeps a stage with no pieces from passing with a total of 0.
        EXPECT_LT(2 * total, 150000u) << "stage " << s;
        EXPECT_GT(total, 0u) << "stage " << s;
    }
}

// ---- Button scales ----

std::optional<nlohmann::json> readScaleTable() {
    std::ifstream in(kAssets + "/ui_scales.json");
    if (!in) return std::nullopt;
    // With exceptions turned off, malformed text yields a discarded value, so an absent file and a
    // broken one both end as an empty result for the caller to assert on.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// The table is laid out as difficulty, then dinosaur, then piece. at() throws on a missing key or
// a short row, and GoogleTest reports that as a failure of the running test.
int scaleAt(const nlohmann::json& table, int stage, int piece) {
    const char* keys[3] = {"easy", "normal", "hard"};
    return table.at(keys[fp::difficultyOfStage(stage)]).at(static_cast<size_t>(fp::dinosaurOfStage(stage))).at(static_cast<size_t>(piece)).get<int>();
}

TEST_F(GeneratedModels, ButtonScaleTableHasWholeScalesForEveryPieceAndZeroBeyond) {
    auto table = readScaleTable();
    ASSERT_TRUE(table) << "ui_scales.json missing or unreadable";
    // Every row of a difficulty has the same width, whatever the stage's own piece count. The
    // order easy, normal, hard matters: the array is indexed by difficultyOfStage() below, and
    // scaleAt() uses the same order.
    const struct {
        const char* key;
        size_t columns;
    } shapes[] = {{"easy", 14}, {"normal", 24}, {"hard", 48}};
    for (const auto& shape : shapes) {
        const nlohmann::json& rows = table->at(shape.key);
        ASSERT_EQ(rows.size(), 6u) << shape.key;
        for (const nlohmann::json& row : rows) {
            ASSERT_EQ(row.size(), shape.columns) << shape.key;
            for (const nlohmann::json& v : row) EXPECT_TRUE(v.is_number_integer()) << shape.key;
        }
    }
    // Runs after the shape checks, whose ASSERTs end the test on a wrong size, so these lookups
    // stay in range. A stage of 10 pieces in a 14-column row needs scales from 10 to 90 in columns
    // 0 to 9 and zeros in 10 to 13.
    for (int s = 0; s < fp::kStageCount; ++s) {
        const int n = fp::kPiecesPerStage[static_cast<size_t>(s)];
        const size_t columns = shapes[fp::difficultyOfStage(s)].columns;
        for (int k = 0; k < static_cast<int>(columns); ++k) {
            const int v = scaleAt(*table, s, k);
            if (k < n) {
                EXPECT_GE(v, 10) << "stage " << s << " piece " << k;
                EXPECT_LE(v, 90) << "stage " << s << " piece " << k;
            } else {
                EXPECT_EQ(v, 0) << "stage " << s << " column " << k;
            }
        }
    }
}

TEST_F(GeneratedModels, GivenButtonRowsAreKeptAndTheirPiecesFillTheirButtons) {
    auto table = readScaleTable();
    ASSERT_TRUE(table);
    int givenRows = 0;
    for (int s = 0; s < fp::kStageCount; ++s) {
        const std::vector<int> row = fp::fixedButtonScales(s);
        // An empty row means the stage has no given scales; the computed ones are checked in the
        // next test.
        if (row.empty()) continue;
        ++givenRows;
        ASSERT_EQ(stage(s).size(), row.size()) << "stage " << s;
        for (size_t k = 0; k < row.size(); ++k) {
            EXPECT_EQ(scaleAt(*table, s, static_cast<int>(k)), row[k]) << "stage " << s << " piece " << k;
            // An 80-unit button: the piece's largest side at its scale fills most of it.
            const float fill = stage(s)[k].bounds.largestSide() * float(row[k]);
            // A largest side of 1.5 at scale 50 fills 75 units and passes; at scale 35 it fills
            // 52.5 and fails.
            EXPECT_GE(fill, 60.0f) << "stage " << s << " piece " << k;
            EXPECT_LE(fill, 80.0f) << "stage " << s << " piece " << k;
        }
    }
    // Without this count the test would pass having checked nothing if every row came back empty.
    EXPECT_EQ(givenRows, 3);
}

TEST_F(GeneratedModels, ComputedButtonScalesFitTheirPieces) {
    auto table = readScaleTable();
    ASSERT_TRUE(table);
    for (int s = 0; s < fp::kStageCount; ++s)
        for (size_t k = 0; k < stage(s).size(); ++k) {
            const int v = scaleAt(*table, s, static_cast<int>(k));
            if (v <= 10 || v >= 90) continue;  // clamped: a very big or very small piece
            // The limits are wider than for the given rows. Scales are whole numbers, so one step
            // moves the fill by a full side length: a side of 6.5 fills 78 at scale 12 and 84.5 at
            // 13.
            const float fill = stage(s)[k].bounds.largestSide() * float(v);
            EXPECT_GE(fill, 55.0f) << "stage " << s << " piece " << k;
            EXPECT_LE(fill, 85.0f) << "stage " << s << " piece " << k;
        }
}

// The piece button's size in canvas units, from its prefab.
std::optional<glm::vec2> pieceButtonSize() {
    std::ifstream in(std::string(FP_CONTENT_DIR) + "/prefabs/PieceButton.json");
    const nlohmann::json prefab = nlohmann::json::parse(in, nullptr, false);
    if (prefab.is_discarded() || !prefab.contains("root")) return std::nullopt;
    // Takes the first RectTransform on the prefab's root that has a two-number sizeDelta; child
    // nodes are not searched. Reading the prefab itself makes the required extent follow the
    // button if its size changes.
    for (const nlohmann::json& c : prefab["root"].value("components", nlohmann::json::array()))
        if (c.value("type", "") == "RectTransform" && c.contains("sizeDelta") && c["sizeDelta"].size() == 2)
            return glm::vec2(c["sizeDelta"][0].get<float>(), c["sizeDelta"][1].get<float>());
    return std::nullopt;
}

// Width and height on the screen of a box turned the way the puzzle model first stands
// (0, 90, 0): the button's orthographic camera looks along +z, so depth does not show.
glm::vec2 extentOnScreen(const Box& box, float scale) {
    // A quarter turn about y brings the box's z side across the screen and its x side into the
    // depth. A box of 1 x 2 x 4 at scale 10 therefore shows 40 wide and 20 high.
    const glm::quat turn(glm::radians(glm::vec3(0, 90, 0)));
    Box seen;
    // The three low bits of the counter pick min or max on x, y and z, so 0 to 7 visits all eight
    // corners. After a turn any of them may be the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                          (corner & 4) ? box.max.z : box.min.z);
        seen.add(turn * (p - box.centre()) * scale);
    }
    return {seen.size().x, seen.size().y};
}

// A piece that shows in its button only as a dot (a band of armour seen edge-on, a thin plate)
// cannot be found by a child: as the button first shows it, the piece reaches across at least
// half the button's shorter side.
TEST_F(GeneratedModels, EveryPieceFillsAtLeastHalfItsButtonAsTheButtonFirstShowsIt) {
    auto table = readScaleTable();
    ASSERT_TRUE(table);
    const auto button = pieceButtonSize();
    ASSERT_TRUE(button) << "no size in content/prefabs/PieceButton.json";
    // For a button of 80 x 80 this is 40 units.
    const float least = 0.5f * std::min(button->x, button->y);
    for (int s = 0; s < fp::kStageCount; ++s)
        for (size_t k = 0; k < stage(s).size(); ++k) {
            // The largest side alone does not settle this, since it may point into the depth. A
            // box of 6 x 1 x 1 at scale 12 has a side of 72 units yet shows only 12 x 12, and
            // fails.
            const glm::vec2 seen = extentOnScreen(stage(s)[k].bounds, float(scaleAt(*table, s, static_cast<int>(k))));
            EXPECT_GE(std::max(seen.x, seen.y), least)
                << "stage " << s << " piece " << k << " shows " << seen.x << " x " << seen.y << " in its button";
        }
}

// ---- Fleshed dinosaurs ----

int nodeNamed(const tinygltf::Model& m, const std::string& name) {
    // The first match wins, and -1 means no such node. Callers assert on that before passing the
    // index on.
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Joints carry translations only at rest.
glm::vec3 worldPosition(const tinygltf::Model& m, int node) {
    // glTF nodes list their children but not their parent, so the reverse table is built first.
    // The walk below then adds up translations from the node to its root, where the parent is -1.
    std::vector<int> parent(m.nodes.size(), -1);
    for (size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children) parent.at(static_cast<size_t>(c)) = static_cast<int>(i);
    glm::vec3 at(0);
    for (int n = node; n >= 0; n = parent[static_cast<size_t>(n)]) at += translationOf(m.nodes[static_cast<size_t>(n)]);
    return at;
}

std::vector<std::pair<std::string, int>> eventsOf(const tinygltf::Animation& a) {
    std::vector<std::pair<std::string, int>> out;
    if (!a.extras.IsObject() || !a.extras.Has("events")) return out;
    const tinygltf::Value& list = a.extras.Get("events");
    for (size_t i = 0; i < list.ArrayLen(); ++i) {
        const tinygltf::Value& e = list.Get(static_cast<int>(i));
        // A missing argument becomes -1, so it cannot be mistaken for the valid argument 0 that
        // the walk events carry.
        out.emplace_back(extrasText(e, "function"), e.Has("int") ? e.Get("int").GetNumberAsInt() : -1);
    }
    return out;
}

TEST_F(GeneratedModels, DinosaursHaveArmatureFirstSkinnedBodyAndClipsWithSoundEvents) {
    for (int d = 0; d < fp::kDinosaurCount; ++d) {
        const std::string name(fp::kDinosaurNames[0][static_cast<size_t>(d)]);
        auto model = loadModel(kAssets + "/" + name + ".glb");
        ASSERT_TRUE(model) << name;
        const auto& roots = model->scenes.at(0).nodes;
        ASSERT_EQ(roots.size(), 1u) << name;
        const tinygltf::Node& root = model->nodes.at(static_cast<size_t>(roots[0]));
        // The armature and the skinned body are separate children of the root, so there must be at
        // least two. This also makes the access to the first child valid.
        ASSERT_GE(root.children.size(), 2u) << name;
        // The animator goes on the first child: the armature, whose joints the clips move.
        const int armature = root.children[0];
        EXPECT_LT(model->nodes.at(static_cast<size_t>(armature)).mesh, 0) << name;
        const tinygltf::Node* body = nullptr;
        for (int c : root.children)
            if (model->nodes.at(static_cast<size_t>(c)).skin >= 0) body = &model->nodes.at(static_cast<size_t>(c));
        ASSERT_NE(body, nullptr) << name << ": no skinned body";
        EXPECT_EQ(extrasText(body->extras, "tag"), "Opponent") << name;
        EXPECT_EQ(extrasText(body->extras, "collider"), "mesh") << name;
        EXPECT_LT(triangles(*model, body->mesh), 30000u) << name;
        const tinygltf::Skin& skin = model->skins.at(static_cast<size_t>(body->skin));
        // Skinning pairs each joint with the matrix at the same index, so the two counts have to
        // agree.
        EXPECT_EQ(model->accessors.at(static_cast<size_t>(skin.inverseBindMatrices)).count, skin.joints.size()) << name;

        // Keyed by name, so the size checked below is the number of distinct clip names.
        std::map<std::string, std::vector<std::pair<std::string, int>>> clips;
        for (const tinygltf::Animation& a : model->animations) {
            EXPECT_FALSE(a.channels.empty()) << name << " " << a.name;
            clips[a.name] = eventsOf(a);
        }
        ASSERT_EQ(clips.size(), 3u) << name;
        // Asserted before the lookups, because operator[] on a map would add an empty entry for a
        // missing clip, and the check that idle has no events would then pass.
        ASSERT_TRUE(clips.count("idle") && clips.count("walk") && clips.count("bite")) << name;
        EXPECT_TRUE(clips["idle"].empty()) << name;
        EXPECT_FALSE(clips["walk"].empty()) << name;
        // Walk may sound several times per cycle, each time with argument 0; bite sounds exactly
        // once, with argument 1.
        for (const auto& e : clips["walk"]) EXPECT_EQ(e, std::make_pair(std::string("Play_Audio"), 0)) << name;
        ASSERT_EQ(clips["bite"].size(), 1u) << name;
        EXPECT_EQ(clips["bite"][0], std::make_pair(std::string("Play_Audio"), 1)) << name;

        // Head towards +z and up +y: the head joint lies ahead of and above the hips.
        const int head = nodeNamed(*model, "Head"), hips = nodeNamed(*model, "Hips");
        ASSERT_GE(head, 0) << name;
        ASSERT_GE(hips, 0) << name;
        EXPECT_GT(worldPosition(*model, head).z, worldPosition(*model, hips).z) << name;
        EXPECT_GE(nodeNamed(*model, "Jaw"), 0) << name;
    }
}

TEST_F(GeneratedModels, FleshedDinosaurLandsOnItsAssembledSkeletonAndStandsOnTheGround) {
    for (int d = 0; d < fp::kDinosaurCount; ++d) {
        const std::string name(fp::kDinosaurNames[0][static_cast<size_t>(d)]);
        auto model = loadModel(kAssets + "/" + name + ".glb");
        ASSERT_TRUE(model) << name;
        int bodyMesh = -1;
        for (const tinygltf::Node& n : model->nodes)
            if (n.skin >= 0) bodyMesh = n.mesh;
        ASSERT_GE(bodyMesh, 0) << name;
        // No offset is added, because glTF ignores the transform of a node that carries a skinned
        // mesh. These are the bounds of the body at rest, in its own units.
        const Box body = meshBox(*model, bodyMesh, glm::vec3(0));
        const Placement& place = kCompletedPlacement[static_cast<size_t>(d)];
        const float F = fp::kScaleFactors[static_cast<size_t>(d)];
        // Both in the puzzle model's units: the skeleton's pieces at F, the completed model at P, S.
        Box bones = skeleton(fp::stageIndex(d, 0));
        Box fleshed;
        // A positive scale keeps min below max, so moving the two corners is enough. For the first
        // dinosaur, feet at y = 0 land at 0 * 5 - 50 = -50, which is where its scaled skeleton
        // should have its lowest point.
        fleshed.add(body.min * place.scale + place.position);
        fleshed.add(body.max * place.scale + place.position);
        bones.min *= F;
        bones.max *= F;
        // The tolerances that compare the two models are shares of this length. At 280, the
        // centres may differ by under 14 along z and 28 in height, and the feet by 8.4.
        const float length = bones.size().z;
        EXPECT_LT(std::abs(fleshed.centre().z - bones.centre().z), 0.05f * length) << name;
        EXPECT_LT(std::abs(fleshed.centre().y - bones.centre().y), 0.1f * length) << name;
        EXPECT_NEAR(fleshed.size().z / length, 1.0f, 0.12f) << name;
        EXPECT_NEAR(fleshed.min.y, bones.min.y, 0.03f * length) << name << ": feet on the same ground";
        // The park stands the model on its own y = 0.
        EXPECT_NEAR(body.min.y, 0.0f, 0.03f * body.size().z) << name;
    }
}

}  // namespace
