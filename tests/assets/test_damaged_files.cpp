/*
 * Checks that the picture loader, the model loader and the asset registry answer bad input with
 * null and a message instead of a crash. The loaders put the file's name and the fault into the
 * error string; the registry writes failures to its log. BreakableModel supplies a small valid
 * model that is spoiled in one place before writing, or whose written bytes are cut or changed
 * afterwards. Tests that depend on paths put their files into a TempFolder first. Most
 * expectations match pieces of the messages, so rewording a loader's error means changing the
 * tables here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "AssetTestSupport.h"
#include "GltfFixture.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/anim/AnimationClip.h"
#include "platform/assets/ModelLoader.h"
#include "platform/assets/PngLoader.h"
#include "platform/assets/StandardLoaders.h"
#include "platform/core/Log.h"

namespace fp {
namespace {

using tinygltf::Value;

// Fills the picture with a rolling byte pattern rather than squares: byte i is i * 37 modulo 256,
// so byte 7 is 259 - 256 = 3.
std::vector<uint8_t> checkerPng(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4));
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37);
    return test::GltfFixture::encodePng(width, height, rgba);
}

TEST(PngLoader, ReadsPixelsFirstRowAtTheTop) {
    test::TempFolder folder;
    // Six different pixels in a picture of 2 by 3, so swapped sides, flipped rows or swapped
    // channels would each show. The pixels with alpha 0, 4, 8 and 128 also show that colours come
    // back unchanged, not multiplied by alpha.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0,
                                       1, 2, 3, 4, 5, 6, 7, 8};
    std::string error;
    auto texture = loadPngFile(folder.write("UI/dots.png", test::GltfFixture::encodePng(2, 3, rgba)), error);
    ASSERT_TRUE(texture) << error;
    // The texture's name is the file's name without folder or extension.
    EXPECT_EQ(texture->name, "dots");
    EXPECT_EQ(texture->width, 2);
    EXPECT_EQ(texture->height, 3);
    EXPECT_EQ(texture->rgba, rgba);
}

TEST(PngLoader, DamagedPicturesGiveAnErrorNamingTheFile) {
    test::TempFolder folder;
    const std::vector<uint8_t> good = checkerPng(64, 64);
    std::vector<uint8_t> huge = checkerPng(4, 4);
    // IHDR width and height (big-endian, right after the 16 bytes of signature and chunk head).
    for (int i : {16, 20}) {
        // The four bytes 00 01 86 A0 make 65536 + 34464 = 100000. The chunk's checksum is not
        // updated, yet the size is the fault the loader is expected to name.
        huge[static_cast<size_t>(i)] = 0x00;
        huge[static_cast<size_t>(i) + 1] = 0x01;
        huge[static_cast<size_t>(i) + 2] = 0x86;
        huge[static_cast<size_t>(i) + 3] = 0xA0;  // 100000 pixels
    }
    std::vector<uint8_t> zeroWide = checkerPng(4, 4);
    // Clears the width alone; the height stays 4, which is why the message reads "0x4 pixels".
    for (int i = 16; i < 20; ++i) zeroWide[static_cast<size_t>(i)] = 0;
    const std::vector<uint8_t> jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};

    // The name also becomes the file's name, so it must be usable as one. The cuts follow the PNG
    // layout: 8 bytes are the signature alone, and 33 bytes add the whole header chunk (4 length,
    // 4 type, 13 data, 4 checksum) but no pixel data.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* fault;
    } cases[] = {
        {"empty", {}, "not a PNG"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG"},
        {"jpeg", jpegStart, "not a PNG"},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "picture"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 33), "damaged"},
        {"cut in the pixels", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         "damaged"},
        {"100000 pixels wide", huge, "100000x100000 pixels; at most 8192"},
        {"no pixels wide", zeroWide, "0x4 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = folder.write(std::string(c.name) + ".png", c.bytes);
        std::string error;
        EXPECT_EQ(loadPngFile(file, error), nullptr);
        // The full path has to appear, not just the file's own name.
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    std::string error;
    // This path is never written, so it covers a file that cannot be opened.
    EXPECT_EQ(loadPngFile(folder.path() + "/missing.png", error), nullptr);
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}

// A small valid model to break in one place at a time.
struct BreakableModel {
    test::GltfFixture gltf;
    // Indices into the model's lists: the first three are nodes, boxMesh is a mesh.
    int piece, hip, body, boxMesh;

    // The order fixes the indices the damage cases count on: the plain box is mesh 0 and the
    // skinned box is mesh 1, which primitive(1) reaches. Texture, material, skin and animation are
    // each number 0 of their list.
    BreakableModel() {
        int texture = gltf.addPngTexture(2, 2, std::vector<uint8_t>(16, 200));
        int material = gltf.addMaterial("Bone", {1, 1, 1, 1}, false, texture);
        boxMesh = gltf.addBoxMesh({0, 0, 0}, {1, 1, 1}, material);
        piece = gltf.addNode("Piece_0", boxMesh, test::extras({{"tag", Value(std::string("Fossil"))}}));
        hip = gltf.addNode("Hip");
        body = gltf.addNode("Body", gltf.addBoxMesh({0, 0, 0}, {1, 1, 1}, material, true));
        tinygltf::Skin skin;
        // The order gives the joint numbers: 0 is hip and 1 is piece. The skinned box uses both,
        // so a shorter list makes the model invalid, which one of the cases does on purpose.
        skin.joints = {hip, piece};
        gltf.model.skins.push_back(skin);
        gltf.node(body).skin = 0;
        // Has to come after hip is set, because the clip's channel targets that node.
        addWalk();
        // All three nodes are roots, so the skin's joints are part of the scene as the loader
        // demands.
        for (int root : {piece, hip, body}) gltf.addRoot(root);
    }
    void addWalk() {
        tinygltf::Animation walk;
        walk.name = "walk";
        tinygltf::AnimationSampler sampler;
        // Two key times and two VEC3 values, from (0, 0, 0) to (1, 0, 0). The cases for backward
        // times and missing values replace one of these accessors and so break the match.
        sampler.input = gltf.addFloats({0, 1}, TINYGLTF_TYPE_SCALAR, 1);
        sampler.output = gltf.addFloats({0, 0, 0, 1, 0, 0}, TINYGLTF_TYPE_VEC3, 3);
        sampler.interpolation = "LINEAR";
        walk.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = 0;
        channel.target_node = hip;
        channel.target_path = "translation";
        walk.channels.push_back(channel);
        gltf.model.animations.push_back(walk);
    }
    tinygltf::Animation& animation() { return model().animations[0]; }
    tinygltf::Model& model() { return gltf.model; }
    tinygltf::Primitive& primitive(int mesh = 0) { return model().meshes[static_cast<size_t>(mesh)].primitives[0]; }
    tinygltf::Accessor& accessor(int index) { return model().accessors[static_cast<size_t>(index)]; }
    // The fixture makes a new view for each accessor, so changing this view affects no other
    // accessor.
    tinygltf::BufferView& viewOf(int accessorIndex) {
        return model().bufferViews[static_cast<size_t>(accessor(accessorIndex).bufferView)];
    }
    // The bytes of an accessor's first element.
    uint8_t* firstElement(int accessorIndex) {
        // Both offsets count from the start of buffer 0. The pointer is good only until more bytes
        // are added, since the buffer may then move.
        return model().buffers[0].data.data() + viewOf(accessorIndex).byteOffset + accessor(accessorIndex).byteOffset;
    }
    int positions() { return primitive().attributes.at("POSITION"); }
};

// Each case damages one thing in a model that has just been shown to load, so the message can be
// tied to that change. To cover a new check, add a case with a damage function and a distinctive
// piece of the message.
TEST(ModelLoader, DamagedModelsGiveAnErrorNamingTheFileAndTheFault) {
    // The numbers follow from the box: 8 positions of 12 bytes make a 96-byte view, so a count of
    // 1000 needs 12000 bytes. The 36 indices cut to 35 no longer form whole triangles. In the
    // wrapping case, with a 64-bit size_t, the largest value minus 8 plus 96 wraps to 87, so a
    // plain sum of offset and length would look as if it fitted.
    struct Case {
        const char* name;
        std::function<void(BreakableModel&)> damage;
        const char* fault;
    } cases[] = {
        {"index past the vertices",
         [](BreakableModel& m) {
             // The box has 8 vertices, so the highest valid index is 7.
             uint16_t bad = 99;
             std::memcpy(m.firstElement(m.primitive().indices), &bad, 2);
         },
         "index 99 names no vertex"},
        {"accessor longer than its view", [](BreakableModel& m) { m.accessor(m.positions()).count = 1000; },
         "reach past the end of buffer view"},
        {"accessor offset past its view", [](BreakableModel& m) { m.accessor(m.positions()).byteOffset = 1u << 30; },
         "reach past the end"},
        {"view longer than its buffer", [](BreakableModel& m) { m.viewOf(m.positions()).byteLength += 4096; },
         "past the end of its buffer"},
        {"view offset wraps round",
         [](BreakableModel& m) { m.viewOf(m.positions()).byteOffset = std::numeric_limits<size_t>::max() - 8; },
         "past the end"},
        {"stride narrower than an element", [](BreakableModel& m) { m.viewOf(m.positions()).byteStride = 4; },
         "byte stride"},
        {"missing accessor", [](BreakableModel& m) { m.primitive().attributes["NORMAL"] = 500; },
         "accessor 500 does not exist"},
        {"positions as pairs", [](BreakableModel& m) { m.accessor(m.positions()).type = TINYGLTF_TYPE_VEC2; },
         "expected VEC3"},
        {"not a number",
         [](BreakableModel& m) {
             float nan = std::numeric_limits<float>::quiet_NaN();
             // Overwrites the x of the first corner and leaves the accessor's stated bounds as
             // they were, so the values themselves have to be checked.
             std::memcpy(m.firstElement(m.positions()), &nan, 4);
         },
         "not a finite number"},
        {"odd index count", [](BreakableModel& m) { m.accessor(m.primitive().indices).count = 35; }, "multiple of 3"},
        {"sparse accessor",
         [](BreakableModel& m) {
             // The loader is expected to refuse sparse accessors as such, so the views named here
             // need not hold sensible data.
             auto& a = m.accessor(m.positions());
             a.sparse.isSparse = true;
             a.sparse.count = 1;
             a.sparse.indices.bufferView = 0;
             a.sparse.indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
             a.sparse.values.bufferView = 0;
         },
         "sparse"},
        {"lines", [](BreakableModel& m) { m.primitive().mode = TINYGLTF_MODE_LINE; }, "only triangles"},
        {"joints without weights", [](BreakableModel& m) { m.primitive(1).attributes.erase("WEIGHTS_0"); },
         "JOINTS_0 and WEIGHTS_0"},
        {"child that does not exist", [](BreakableModel& m) { m.gltf.node(m.hip).children = {42}; },
         "child 42 does not exist"},
        {"node with two parents",
         [](BreakableModel& m) {
             // Both parents are made roots so that they belong to the scene; the shared child is
             // then the only thing wrong.
             int a = m.gltf.addNode("A"), b = m.gltf.addNode("B"), shared = m.gltf.addNode("Shared");
             m.gltf.addChild(a, shared);
             m.gltf.addChild(b, shared);
             m.gltf.addRoot(a);
             m.gltf.addRoot(b);
         },
         "more than one parent"},
        {"loop through a root", [](BreakableModel& m) { m.gltf.node(m.body).children = {m.hip}; m.gltf.node(m.hip).children = {m.body}; },
         "a scene root and a child"},
        {"root listed twice", [](BreakableModel& m) { m.gltf.addRoot(m.piece); }, "appears twice"},
        {"mesh that does not exist", [](BreakableModel& m) { m.gltf.node(m.hip).mesh = 9; }, "mesh 9 does not exist"},
        {"skin joint that does not exist", [](BreakableModel& m) { m.model().skins[0].joints = {m.hip, 77}; },
         "node 77 does not exist"},
        {"skin joint outside the scene",
         [](BreakableModel& m) { m.model().skins[0].joints = {m.hip, m.gltf.addNode("Loose")}; },
         "not in the model's scene"},
        {"mesh joint past the skin", [](BreakableModel& m) { m.model().skins[0].joints = {m.hip}; }, "uses joint 1"},
        {"too few inverse binds",
         [](BreakableModel& m) { m.model().skins[0].inverseBindMatrices = m.gltf.addFloats(std::vector<float>(16, 0), TINYGLTF_TYPE_MAT4, 16); },
         "fewer matrices than joints"},
        {"material that does not exist", [](BreakableModel& m) { m.primitive().material = 12; }, "material 12"},
        {"texture without picture", [](BreakableModel& m) { m.model().textures[0].source = 5; }, "has no picture"},
        {"picture view past the buffer",
         [](BreakableModel& m) { m.model().bufferViews[static_cast<size_t>(m.model().images[0].bufferView)].byteLength = 1u << 20; },
         "picture 0"},
        {"picture bytes that are no picture",
         [](BreakableModel& m) {
             // Keeps the view's place and length and replaces its content, PNG signature included.
             // This tests the decoding, while the case before it tests the range.
             auto& view = m.model().bufferViews[static_cast<size_t>(m.model().images[0].bufferView)];
             std::memset(m.model().buffers[0].data.data() + view.byteOffset, 0x5A, view.byteLength);
         },
         "picture 0"},
        {"layer out of range", [](BreakableModel& m) { m.gltf.node(m.hip).extras = test::extras({{"layer", Value(99)}}); },
         "\"layer\""},
        {"unknown collider",
         [](BreakableModel& m) { m.gltf.node(m.hip).extras = test::extras({{"collider", Value(std::string("sphere"))}}); },
         "\"collider\""},
        {"mesh collider without mesh",
         [](BreakableModel& m) { m.gltf.node(m.hip).extras = test::extras({{"collider", Value(std::string("mesh"))}}); },
         "no mesh"},
        {"tag that is a number", [](BreakableModel& m) { m.gltf.node(m.hip).extras = test::extras({{"tag", Value(5)}}); },
         "\"tag\""},
        {"short translation", [](BreakableModel& m) { m.gltf.node(m.hip).translation = {1, 2}; }, "translation needs 3"},
        {"flat matrix", [](BreakableModel& m) { m.gltf.node(m.hip).matrix = std::vector<double>(16, 0.0); }, "no inverse"},
        {"required extension", [](BreakableModel& m) { m.model().extensionsRequired = {"KHR_draco_mesh_compression"}; },
         "KHR_draco_mesh_compression"},
        {"no scene", [](BreakableModel& m) { m.model().scenes.clear(); m.model().defaultScene = -1; }, "no scene"},
        {"animated node that does not exist", [](BreakableModel& m) { m.animation().channels[0].target_node = 99; },
         "node 99 does not exist"},
        {"sampler that does not exist", [](BreakableModel& m) { m.animation().channels[0].sampler = 3; },
         "sampler 3 does not exist"},
        {"times running backwards",
         [](BreakableModel& m) { m.animation().samplers[0].input = m.gltf.addFloats({0, 1, 0.5f}, TINYGLTF_TYPE_SCALAR, 1); },
         "key times must rise"},
        {"fewer values than times",
         [](BreakableModel& m) { m.animation().samplers[0].output = m.gltf.addFloats({0, 0, 0}, TINYGLTF_TYPE_VEC3, 3); },
         "one value per key time"},
        {"unknown interpolation", [](BreakableModel& m) { m.animation().samplers[0].interpolation = "BEZIER"; },
         "unknown interpolation"},
        {"loop that is no flag",
         [](BreakableModel& m) { m.animation().extras = test::extras({{"loop", Value(std::string("yes"))}}); },
         "\"loop\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for every case, because the damage is permanent and would otherwise carry
        // over into the next one.
        BreakableModel model;
        {
            std::string error;
            auto glb = model.gltf.glb();
            // The undamaged model must load first; otherwise a refusal further down would prove
            // nothing. A failure here ends the whole test.
            ASSERT_TRUE(loadModelFromMemory(glb.data(), glb.size(), "Fossils/Broken.glb", error)) << error;
        }
        c.damage(model);
        // Written again after the damage, so the container is well formed and only the altered
        // content can be refused.
        auto glb = model.gltf.glb();
        std::string error;
        EXPECT_EQ(loadModelFromMemory(glb.data(), glb.size(), "Fossils/Broken.glb", error), nullptr);
        // rfind with position 0 looks only at the start, so this means the message begins with the
        // name passed in, followed by a colon.
        EXPECT_EQ(error.rfind("Fossils/Broken.glb: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

TEST(ModelLoader, DamagedContainersAndTextsAreRefused) {
    BreakableModel model;
    const auto glb = model.gltf.glb();
    // The cuts follow the GLB layout of a 12-byte file header, an 8-byte chunk header and then the
    // JSON: 18 bytes end inside the chunk header, 60 inside the JSON, and dropping the last 40
    // ends inside the buffer. The nested extras have balanced brackets, so it is their depth and
    // not their syntax that must be refused. The last case names an absolute path, although a
    // model loaded from memory has no folder.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not json", "hello"},
        {"json without asset", R"({"nodes": []})"},
        {"glb header cut", std::string(glb.begin(), glb.begin() + 18)},
        {"glb cut in the json", std::string(glb.begin(), glb.begin() + 60)},
        {"glb cut in the buffer", std::string(glb.begin(), glb.end() - 40)},
        {"extras nested a hundred thousand deep",
         R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"name": "N", "extras": )" +
             std::string(100000, '[') + std::string(100000, ']') + "}]}"},
        {"buffer outside any file", R"({"asset": {"version": "2.0"}, "buffers": [{"uri": "/etc/passwd", "byteLength": 4}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(loadModelFromMemory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), "Bad.glb", error),
                  nullptr);
        EXPECT_EQ(error.rfind("Bad.glb: ", 0), 0u) << error;
    }
}

// A .gltf may use files beside it, never files elsewhere.
TEST(ModelLoader, ExternalFilesOutsideTheModelsFolderAreNotRead) {
    test::TempFolder folder;
    // Twelve bytes, just like the byteLength the model asks for, so a wrong length cannot be the
    // reason for refusing it.
    folder.write("secret.bin", std::string("SECRETSECRET"));
    folder.write("models/near.bin", std::string(12, '\0'));
    // The third path starts inside the model's folder and only then climbs out, so looking for a
    // leading ".." would not catch it.
    struct Case {
        const char* uri;
        bool loads;
    } cases[] = {{"near.bin", true}, {"../secret.bin", false}, {"sub/../../secret.bin", false}, {"/etc/hostname", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        std::string text = std::string(R"({"asset": {"version": "2.0"}, "buffers": [{"uri": ")") + c.uri +
                           R"(", "byteLength": 12}], "scenes": [{"nodes": [0]}], "nodes": [{"name": "N"}]})";
        std::string error;
        // The same file is rewritten for each case. Its URIs are relative to models/, so near.bin
        // is found and ../secret.bin points one folder up.
        auto prefab = loadModelFile(folder.write("models/M.gltf", text), error);
        EXPECT_EQ(prefab != nullptr, c.loads) << error;
        EXPECT_TRUE(c.loads || error.find("models/M.gltf") != std::string::npos) << error;
    }
}

// Cut short or with bytes changed anywhere, a model loads or is refused: it never crashes.
TEST(ModelLoader, CutAndScrambledModelsNeverCrash) {
    BreakableModel model;
    const auto glb = model.gltf.glb();
    // The step grows with the length: every length up to 16 is tried, while at 1600 the step is 1
    // + 100 = 101. Headers are covered closely and the long tail in few loads.
    for (size_t length = 0; length < glb.size(); length += 1 + length / 16) {
        std::string error;
        auto prefab = loadModelFromMemory(glb.data(), length, "Cut.glb", error);
        // Either outcome is fine, but a refusal must carry a message that starts with the file's
        // name.
        EXPECT_TRUE(prefab || error.rfind("Cut.glb: ", 0) == 0) << length;
    }
    // The constant seed lets a failing round, whose number is printed, be run again with the same
    // changes.
    Random random(7);
    for (int round = 0; round < 300; ++round) {
        // Starts from the intact bytes each time, so changes do not pile up from round to round.
        auto bytes = glb;
        int changes = random.range(1, 6);
        for (int i = 0; i < changes; ++i)
            bytes[static_cast<size_t>(random.range(0, static_cast<int>(bytes.size())))] =
                static_cast<uint8_t>(random.range(0, 256));
        std::string error;
        auto prefab = loadModelFromMemory(bytes.data(), bytes.size(), "Scrambled.glb", error);
        EXPECT_TRUE(prefab || error.rfind("Scrambled.glb: ", 0) == 0) << round;
    }
}

// Assets by path, as components ask for them.
TEST(StandardLoaders, RegistryFindsPicturesAndModelsByPathAndReportsDamageOnce) {
    test::TempFolder folder;
    BreakableModel model;
    folder.write("Fossils/Puzzle_0/Piece_0.glb", model.gltf.glb());
    folder.write("UI/spr_star.png", checkerPng(8, 4));
    // Begins with the real PNG signature, so the file passes for a PNG at first and fails only
    // when its content is read.
    folder.write("UI/spr_broken.png", std::string("\x89PNG\r\n\x1a\n broken"));
    folder.write("Fossils/Puzzle_0/Piece_1.glb", std::string("glTF broken"));
    Log log;
    log.setEchoToStderr(false);
    // The registry gets a pointer to the log, so the log is declared first and therefore destroyed
    // last.
    AssetRegistry registry({folder.path()}, &log);
    // Must come before the first get, since the registry needs the loaders to turn files into
    // assets.
    installStandardLoaders(registry);

    auto piece = registry.get<Prefab>("Fossils/Puzzle_0/Piece_0");
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->root->name(), "Piece_0");
    EXPECT_EQ(registry.get<Prefab>("Fossils/Puzzle_0/Piece_0"), piece) << "kept after the first load";
    // The part after "#" names a clip inside the model before it. The clip must be the very object
    // held by the cached prefab, not one from a second load.
    auto walk = registry.get<AnimationClip>("Fossils/Puzzle_0/Piece_0#walk");
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk, findModelClip(*piece, "walk")) << "the clip of the model already loaded";
    auto star = registry.get<Texture>("UI/spr_star");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->width, 8);
    EXPECT_EQ(star->height, 4);

    EXPECT_EQ(registry.get<Texture>("UI/spr_broken"), nullptr);
    // Asked for again on purpose: the second failure must return null too without adding a line to
    // the log.
    EXPECT_EQ(registry.get<Texture>("UI/spr_broken"), nullptr);
    EXPECT_EQ(registry.get<Prefab>("Fossils/Puzzle_0/Piece_1"), nullptr);
    EXPECT_EQ(registry.get<Prefab>("Fossils/Puzzle_0/Piece_9"), nullptr);
    EXPECT_EQ(registry.get<Texture>("Fossils/Puzzle_0/Piece_0"), nullptr) << "a model is no picture";
    // The model itself is fine here and already loaded; only the clip's name is unknown.
    EXPECT_EQ(registry.get<AnimationClip>("Fossils/Puzzle_0/Piece_0#run"), nullptr);
    EXPECT_EQ(registry.get<AnimationClip>("Fossils/Puzzle_0/Piece_0"), nullptr);
    // Seven lookups fail above, yet five lines are expected, so not every failed lookup adds one.
    // Adding another failing lookup to this test may change the count.
    ASSERT_EQ(log.lines().size(), 5u) << "one line per damaged or missing path";
    EXPECT_TRUE(log.contains("no clip \"run\""));
    EXPECT_TRUE(log.contains("UI/spr_broken"));
    EXPECT_TRUE(log.contains("Piece_1.glb: "));
    // The loader's message already starts with the file, so the registry must not put the path in
    // front of it a second time.
    EXPECT_FALSE(log.contains("Piece_1.glb: " + folder.path())) << "the file is named once";
}

}  // namespace
}  // namespace fp
