// The generator writes its models quantized and compressed. The same small models written both
// ways by its glTF writer (assetgen --writer-fixture) load into the same meshes, nodes, skins and
// clips, within a quantization step; and a damaged compressed view is refused, never read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "ArtAssets.h"
#include "platform/assets/ModelLoader.h"
#include "platform/core/Node.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

namespace {

using namespace art_assets;
namespace fs = std::filesystem;

// Looked up from the parent of kAssets, so the tool has to be built at tools/assetgen there before
// the suite runs; otherwise SetUp fails every test.
fs::path generatorBinary() { return fs::path(kAssets).parent_path() / "tools" / "assetgen" / "assetgen"; }

// The generator runs once for the whole suite and the tests only read what it wrote: the same file
// names under "plain" and "packed". A test that changed those files would disturb the ones after
// it.
class PackedModels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps two runs at the same time apart, so one run's teardown can't delete
        // the other's files.
        s_dir = fs::temp_directory_path() / ("fp_packed_models_" + std::to_string(::getpid()));
        // The quotes keep a path with spaces as one shell argument.
        const std::string command = "\"" + generatorBinary().string() + "\" --writer-fixture \"" + s_dir.string() + "\"";
        // The result is only stored here; SetUp asserts it, so each test reports the failed run
        // instead of a puzzling load error.
        s_written = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }
    void SetUp() override { ASSERT_TRUE(s_written) << "assetgen --writer-fixture failed (" << generatorBinary() << ")"; }

    // A failed load is recorded with the loader's message but still returns null, so callers
    // assert the pointer before using it.
    static std::shared_ptr<fp::Prefab> load(const char* way, const char* name) {
        std::string error;
        auto prefab = fp::loadModelFile((s_dir / way / name).string(), error);
        EXPECT_TRUE(prefab) << error;
        return prefab;
    }
    // An unreadable file comes back as an empty string, so a caller that relies on the contents
    // has to rule out empty first.
    static std::string bytesOf(const char* way, const char* name) {
        return readText((s_dir / way / name).string()).value_or("");
    }

    // Static because SetUpTestSuite fills them before the first fixture object exists, and gtest
    // builds a new object for each test.
    static fs::path s_dir;
    static bool s_written;
};
fs::path PackedModels::s_dir;
bool PackedModels::s_written = false;

// Triangles as sets of corners turned to start at their smallest index: the index codec may
// start a triangle at another corner, keeping its winding.
std::vector<std::array<uint32_t, 3>> triangles(const fp::Mesh& mesh) {
    std::vector<std::array<uint32_t, 3>> out;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        std::array<uint32_t, 3> tri = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        // Rotating, not sorting, is what keeps the winding: (5, 2, 9) becomes (2, 9, 5), while the
        // flipped (5, 9, 2) becomes (2, 5, 9) and still compares as different.
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        out.push_back(tri);
    }
    // Sorting the list makes the order of triangles irrelevant; duplicates stay in, so a lost or
    // doubled triangle still shows.
    std::sort(out.begin(), out.end());
    return out;
}

float largestSide(const fp::Bounds& b) { return std::max({b.size().x, b.size().y, b.size().z}); }

// Vertices are paired by index, so packing has to keep their order. The plain mesh must have a
// normal for each vertex; a packed array that is too short throws from at() instead of being read
// past its end.
void expectSameMesh(const fp::Mesh& plain, const fp::Mesh& packed) {
    ASSERT_EQ(packed.positions.size(), plain.positions.size());
    // Positions are whole steps of 1/65535 of the largest side: half a step off at most.
    const float step = largestSide(plain.bounds) / 65535.0f;
    float worstPosition = 0, worstNormal = 0, worstColour = 0, worstWeight = 0;
    for (size_t i = 0; i < plain.positions.size(); ++i) {
        worstPosition = std::max(worstPosition, glm::length(packed.positions[i] - plain.positions[i]));
        worstNormal = std::max(worstNormal, glm::length(packed.normals.at(i) - plain.normals[i]));
        if (!plain.colors.empty()) worstColour = std::max(worstColour, glm::length(packed.colors.at(i) - plain.colors[i]));
        if (!plain.weights.empty()) {
            EXPECT_EQ(packed.joints.at(i), plain.joints[i]) << "vertex " << i;
            worstWeight = std::max(worstWeight, glm::length(packed.weights.at(i) - plain.weights[i]));
        }
    }
    // Half a step off on all three axes is a distance of 0.87 steps (half the square root of 3),
    // so one full step is the bound for the length.
    EXPECT_LE(worstPosition, step);
    EXPECT_LT(worstNormal, 0.02f);  // 8-bit octahedral: about half a degree
    // Four channels each off by half of 1/255 add up to a length of exactly 1/255.
    EXPECT_LE(worstColour, 1.0f / 255.0f);
    EXPECT_LE(worstWeight, 2.0f / 255.0f);
    // The loop looks at colours and weights only where the plain mesh has them; the sizes also
    // catch a packed mesh that gained some.
    EXPECT_EQ(packed.colors.size(), plain.colors.size());
    EXPECT_EQ(packed.weights.size(), plain.weights.size());
    EXPECT_EQ(triangles(packed), triangles(plain));
    EXPECT_LE(glm::length(packed.bounds.min - plain.bounds.min), step);
    EXPECT_LE(glm::length(packed.bounds.max - plain.bounds.max), step);
}

// Walks both trees together, pairing children by position. The traces stack up, so a failure
// prints the names from the node up to the root. A failed ASSERT leaves only this call, and the
// siblings are still compared.
void expectSameTree(const fp::Node& plain, const fp::Node& packed) {
    SCOPED_TRACE(plain.name());
    EXPECT_EQ(packed.name(), plain.name());
    EXPECT_EQ(packed.tag(), plain.tag());
    EXPECT_LT(glm::length(packed.localPosition() - plain.localPosition()), 1e-5f);
    EXPECT_LT(glm::length(packed.localScale() - plain.localScale()), 1e-5f);
    // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
    // half the angle between them, so the limit allows about 0.16 degrees.
    EXPECT_GT(std::abs(glm::dot(packed.localRotation(), plain.localRotation())), 1 - 1e-6f);
    const auto* plainRenderer = plain.getComponent<fp::Renderer>();
    const auto* packedRenderer = packed.getComponent<fp::Renderer>();
    // Both or neither: the packed renderer is dereferenced below on the strength of the plain one.
    ASSERT_EQ(packedRenderer != nullptr, plainRenderer != nullptr);
    if (plainRenderer) expectSameMesh(*plainRenderer->mesh, *packedRenderer->mesh);
    EXPECT_EQ(packed.getComponent<fp::MeshCollider>() != nullptr, plain.getComponent<fp::MeshCollider>() != nullptr);
    ASSERT_EQ(packed.childCount(), plain.childCount());
    for (size_t c = 0; c < plain.childCount(); ++c) expectSameTree(*plain.child(c), *packed.child(c));
}

TEST_F(PackedModels, APackedPieceLoadsAsThePlainOneWithinAQuantizationStep) {
    auto plain = load("plain", "Piece.glb"), packed = load("packed", "Piece.glb");
    ASSERT_TRUE(plain && packed);
    expectSameTree(*plain->root, *packed->root);
    // Whole-number form of "under 70 percent": a plain file of 1000 bytes needs a packed one below
    // 700.
    EXPECT_LT(bytesOf("packed", "Piece.glb").size() * 10, bytesOf("plain", "Piece.glb").size() * 7);
}

TEST_F(PackedModels, APackedSkinnedModelKeepsItsBindPoseAndClip) {
    auto plain = load("plain", "Skinned.glb"), packed = load("packed", "Skinned.glb");
    ASSERT_TRUE(plain && packed);
    expectSameTree(*plain->root, *packed->root);
    const auto* a = plain->root->getComponentInChildren<fp::SkinnedMeshRenderer>();
    const auto* b = packed->root->getComponentInChildren<fp::SkinnedMeshRenderer>();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(b->inverseBindMatrices.size(), a->inverseBindMatrices.size());
    for (size_t j = 0; j < a->inverseBindMatrices.size(); ++j)
        for (int c = 0; c < 4; ++c)
            EXPECT_LT(glm::length(b->inverseBindMatrices[j][c] - a->inverseBindMatrices[j][c]), 1e-5f) << "joint " << j;
    auto clipA = fp::findModelClip(*plain, "wag"), clipB = fp::findModelClip(*packed, "wag");
    ASSERT_TRUE(clipA && clipB);
    // Tracks and keys are paired by index, so the counts are asserted before indexing. Key values
    // must match exactly, with no tolerance.
    ASSERT_EQ(clipB->tracks.size(), clipA->tracks.size());
    for (size_t t = 0; t < clipA->tracks.size(); ++t) {
        ASSERT_EQ(clipB->tracks[t].rotation.keys.size(), clipA->tracks[t].rotation.keys.size());
        for (size_t k = 0; k < clipA->tracks[t].rotation.keys.size(); ++k)
            EXPECT_EQ(clipB->tracks[t].rotation.keys[k].value, clipA->tracks[t].rotation.keys[k].value);
        ASSERT_EQ(clipB->tracks[t].translation.keys.size(), clipA->tracks[t].translation.keys.size());
        for (size_t k = 0; k < clipA->tracks[t].translation.keys.size(); ++k)
            EXPECT_EQ(clipB->tracks[t].translation.keys[k].value, clipA->tracks[t].translation.keys[k].value);
    }
    EXPECT_EQ(clipB->events.size(), clipA->events.size());
}

// ---- Damaged compressed views ----

struct Glb {
    nlohmann::json json;
    std::string bin;
};

// Reads four bytes, lowest first. The cast to uint8_t stops a char above 0x7F from being
// sign-extended over the higher bytes. The caller makes sure four bytes exist at that position.
uint32_t word(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(b)]);
    return v;
}

// The first chunk's length is at 12 and its data at 20, after a 4-byte type. With 100 bytes of
// JSON, the binary chunk's length is at 120 and its data at 128.
Glb split(const std::string& file) {
    const uint32_t jsonLength = word(file, 12);
    Glb glb;
    glb.json = nlohmann::json::parse(file.substr(20, jsonLength));
    glb.bin = file.substr(20 + jsonLength + 8, word(file, 20 + jsonLength));
    return glb;
}

// Rebuilds lengths and padding from the contents, so the container stays well formed and the
// loader meets only the damage done on purpose.
std::string join(const Glb& glb) {
    std::string json = glb.json.dump();
    while (json.size() % 4) json += ' ';
    std::string bin = glb.bin;
    while (bin.size() % 4) bin += '\0';
    std::string out = "glTF";
    auto put = [&out](size_t v) {
        for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFF);
    };
    put(2);
    // Header, then two chunks with 8 bytes of length and type each: 100 bytes of JSON and 40 of
    // binary give 168.
    put(12 + 8 + json.size() + 8 + bin.size());
    put(json.size());
    out += "JSON" + json;
    put(bin.size());
    // The explicit length keeps the closing zero of the chunk type, which a plain literal would
    // drop.
    out += std::string("BIN\0", 4) + bin;
    return out;
}

// Returns a reference into glb.json, so writing through it edits the model. Its offset, length and
// count describe the compressed stream, not the view around it.
nlohmann::json& firstCompressedView(Glb& glb) {
    for (auto& view : glb.json["bufferViews"])
        if (view.contains("extensions")) return view["extensions"]["EXT_meshopt_compression"];
    throw std::runtime_error("no compressed view");
}

TEST_F(PackedModels, ADamagedCompressedViewIsRefusedWithTheFileNamed) {
    const std::string packed = bytesOf("packed", "Piece.glb");
    ASSERT_FALSE(packed.empty());
    const struct {
        const char* what;
        void (*damage)(Glb&);
        // Part of the expected message, which shows that the model was refused for this damage and
        // not for some other reason.
        const char* says;
    } cases[] = {
        {"stream header",
         [](Glb& g) { g.bin[firstCompressedView(g)["byteOffset"].get<size_t>()] = 0x11; },
         "damaged or cut short"},
        {"cut short",
         [](Glb& g) {
             // Has to be a reference; a copy would leave the model undamaged.
             auto& v = firstCompressedView(g);
             v["byteLength"] = v["byteLength"].get<size_t>() / 2;
         },
         "damaged or cut short"},
        {"past its buffer", [](Glb& g) { firstCompressedView(g)["byteOffset"] = 1 << 20; }, "reaches past the end"},
        {"count", [](Glb& g) { firstCompressedView(g)["count"] = firstCompressedView(g)["count"].get<size_t>() + 1; }, "do not fill"},
        {"filter", [](Glb& g) { firstCompressedView(g)["filter"] = "SHARPEN"; }, "unknown filter"},
        {"stride", [](Glb& g) { firstCompressedView(g)["byteStride"] = 6; }, "stride"},
        {"decodes onto itself", [](Glb& g) { firstCompressedView(g)["buffer"] = 1; }, "the buffer it decodes into"},
        {"huge fallback", [](Glb& g) { g.json["buffers"][1]["byteLength"] = 1u << 30; }, "bytes of decoded data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Split afresh from the intact bytes, so damage from one case never carries into the next.
        Glb glb = split(packed);
        c.damage(glb);
        const std::string bytes = join(glb);
        std::string error;
        EXPECT_EQ(fp::loadModelFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                          "Fossils/Broken.glb", error),
                  nullptr);
        EXPECT_NE(error.find("Fossils/Broken.glb"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // Every cut of the file is refused or read, never a crash.
    for (size_t length = 0; length < packed.size(); length += 97) {
        // A new string for each cut, so an earlier message can't pass for this one. The odd step
        // of 97 makes the cuts fall at every alignment to four bytes, starting with an empty file.
        std::string error;
        if (!fp::loadModelFromMemory(reinterpret_cast<const uint8_t*>(packed.data()), length, "Cut.glb", error)) {
            EXPECT_FALSE(error.empty()) << length;
        }
    }
}

}  // namespace
