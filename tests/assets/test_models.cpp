/*
 * Builds glTF models in memory, loads them and compares the prefab with values worked out by hand.
 * DinoModel fills a GltfFixture; a test turns that into GLB bytes and hands them to
 * loadModelFromMemory, or writes them to a temporary folder for loadModelFile. Expected positions
 * have x negated, because the loader mirrors glTF's space across x. Two tests also instantiate the
 * prefab in a harness scene, to cast rays at its colliders and to play its clips.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "GltfFixture.h"
#include "platform/anim/Animator.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/ModelLoader.h"
#include "platform/assets/StandardLoaders.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace fp {
namespace {

using test::expectNear;
using test::extras;
using tinygltf::Value;

// Negating x alone turns glTF's right-handed space into a left-handed one. Applying it twice gives
// the vector back, so it works in both directions.
Vec3 mirrorX(const Vec3& v) { return {-v.x, v.y, v.z}; }

// A park-and-puzzle sized model in glTF space: a fossil piece, a holder box around a child
// cube, and a two-joint skinned body.
struct DinoModel {
    test::GltfFixture gltf;
    // Indices the fixture hands out. The skin, the animation channels and the child lists refer to
    // nodes by these numbers, so a node has to be added before anything that names it.
    int piece, holder, cube, armature, hip, tail, body;
    // A 2x2 picture: red, green on the first (top) row; blue, white below.
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

    DinoModel() {
        int texture = gltf.addPngTexture(2, 2, pixels);
        int bone = gltf.addMaterial("Bone", {0.9f, 0.8f, 0.7f, 0.5f}, true, texture);
        piece = gltf.addNode("Piece_3", gltf.addBoxMesh({0, 0, 0}, {10, 5, 5}, bone),
                             extras({{"tag", Value(std::string("Fossil"))},
                                     {"collider", Value(std::string("mesh"))},
                                     {"layer", Value(5)}}));
        gltf.node(piece).translation = {20, 0, 300};
        // Holder has no mesh of its own (-1), so its box collider can only get its size from the
        // cube below it.
        holder = gltf.addNode("Holder", -1,
                              extras({{"collider", Value(std::string("box"))}, {"tag", Value(std::string("Holder"))}}));
        gltf.node(holder).translation = {-60, 0, 300};
        // A box mesh is given by its centre and half extents: this one spans 0 to 2, 1 to 3 and 2
        // to 4 in the cube's own space. The centre is off the origin so that a lost mesh offset
        // shows up. No material is named, which the material test expects to come out white and
        // opaque.
        cube = gltf.addNode("Cube", gltf.addBoxMesh({1, 2, 3}, {1, 1, 1}));
        gltf.node(cube).translation = {5, 0, 0};
        gltf.addChild(holder, cube);

        armature = gltf.addNode("Armature");
        hip = gltf.addNode("Hip");
        tail = gltf.addNode("Tail");
        gltf.node(hip).translation = {0, 1, 0};
        // Relative to the hip: the tail ends up at (0, 1, 0) + (0, 0, -2) = (0, 1, -2) in the
        // model.
        gltf.node(tail).translation = {0, 0, -2};
        gltf.addChild(armature, hip);
        gltf.addChild(hip, tail);
        // The box runs from z = -2 to z = 0, that is from the tail joint to the hip joint.
        body = gltf.addNode("Body", gltf.addBoxMesh({0, 1, -1}, {0.5f, 0.5f, 1}, bone, true));

        tinygltf::Skin skin;
        skin.name = "BodySkin";
        // The order counts: vertices name their joints by position in this list, so 0 is the hip
        // and 1 the tail, and the inverse bind matrices below follow the same order.
        skin.joints = {hip, tail};
        skin.skeleton = hip;
        // Inverse bind matrices: the inverse of each joint's placement, in glTF space.
        std::vector<float> binds;
        // These are the joints' places in the whole model, not relative to their parents. Neither
        // joint is turned or scaled at rest, so the opposite translation is the full inverse.
        for (Vec3 at : {Vec3(0, 1, 0), Vec3(0, 1, -2)}) {
            Mat4 inverse = glm::translate(Mat4(1), -at);
            // Both glm and glTF keep matrices column by column, so the column is the outer loop
            // and the translation lands in elements 12 to 14.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) binds.push_back(inverse[c][r]);
        }
        skin.inverseBindMatrices = gltf.addFloats(binds, TINYGLTF_TYPE_MAT4, 16);
        gltf.model.skins.push_back(skin);
        // Index 0 holds because this is the first skin put into the model.
        gltf.node(body).skin = 0;

        // Runs after the nodes exist, since the channels take the indices of hip, tail and body.
        addAnimations();
        // Cube, Hip and Tail are reached through their parents and are not roots. The order here
        // becomes the order of the prefab's children, so Piece_3 is child 0 and Body is child 3.
        for (int root : {piece, holder, armature, body}) gltf.addRoot(root);
    }

    // "walk" slides the hip 2 sideways over a second and snaps the tail round at 0.5 s;
    // "bite" stretches the body.
    void addAnimations() {
        const Quat quarterTurn = glm::angleAxis(90 * kDegToRad, Vec3(0, 1, 0));
        tinygltf::Animation walk;
        walk.name = "walk";
        walk.extras = extras({{"loop", Value(true)}});
        addChannel(walk, hip, "translation", "LINEAR", {0, 1}, {0, 1, 0, 2, 1, 0}, TINYGLTF_TYPE_VEC3);
        // glTF stores a quaternion as x, y, z, w, so the first key 0, 0, 0, 1 is no turn and the
        // second is about 0, 0.707, 0, 0.707.
        addChannel(walk, tail, "rotation", "STEP", {0, 0.5f}, {0, 0, 0, 1, quarterTurn.x, quarterTurn.y, quarterTurn.z, quarterTurn.w},
                   TINYGLTF_TYPE_VEC4);
        gltf.model.animations.push_back(walk);
        tinygltf::Animation bite;
        bite.name = "bite";
        addChannel(bite, body, "scale", "LINEAR", {0, 0.25f}, {1, 1, 1, 1, 2, 1}, TINYGLTF_TYPE_VEC3);
        gltf.model.animations.push_back(bite);
    }

    // Appends one sampler and one channel that points at it. The values are packed key after key,
    // 3 floats for a VEC3 and 4 for any other type, so two times need 6 or 8 floats. The times
    // must not be empty and must ascend, since the first and last are taken as the minimum and
    // maximum.
    void addChannel(tinygltf::Animation& animation, int node, const char* path, const char* interpolation,
                    const std::vector<float>& times, const std::vector<float>& values, int type) {
        tinygltf::AnimationSampler sampler;
        sampler.input = gltf.addFloats(times, TINYGLTF_TYPE_SCALAR, 1);
        sampler.output = gltf.addFloats(values, type, type == TINYGLTF_TYPE_VEC3 ? 3 : 4);
        sampler.interpolation = interpolation;
        // glTF requires the bounds on an animation's time accessor.
        gltf.model.accessors[static_cast<size_t>(sampler.input)].minValues = {times.front()};
        gltf.model.accessors[static_cast<size_t>(sampler.input)].maxValues = {times.back()};
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        // Channels refer to samplers by their index within the same animation, so the sampler is
        // pushed first and the last index taken.
        channel.sampler = static_cast<int>(animation.samplers.size() - 1);
        channel.target_node = node;
        channel.target_path = path;
        animation.channels.push_back(channel);
    }
};

std::shared_ptr<Prefab> loadFromFile(const test::GltfFixture& gltf, const test::TempFolder& folder,
                                     const std::string& name, std::string& error) {
    return loadModelFile(folder.write(name, gltf.glb()), error);
}

TEST(ModelLoader, LoadsNodesTagsLayersAndMirroredPlacement) {
    DinoModel dino;
    test::TempFolder folder;
    std::string error;
    auto prefab = loadFromFile(dino.gltf, folder, "Dino.glb", error);
    ASSERT_TRUE(prefab) << error;
    Node& root = *prefab->root;
    EXPECT_EQ(root.name(), "Dino");
    // A file with several root nodes gets a parent made for them, and the four roots hang below
    // it.
    ASSERT_EQ(root.childCount(), 4u);
    EXPECT_EQ(root.child(0)->name(), "Piece_3");
    EXPECT_EQ(root.child(3)->name(), "Body");

    Node* piece = root.findChild("Piece_3");
    EXPECT_EQ(piece->tag(), "Fossil");
    EXPECT_EQ(piece->layer(), 5);
    expectNear(piece->localPosition(), {-20, 0, 300}, 1e-5f);
    // Cube carries no extras, and Holder's tag does not pass down to it.
    EXPECT_EQ(root.find("Holder/Cube")->tag(), "Untagged");
    expectNear(root.find("Armature/Hip/Tail")->position(), {0, 1, -2}, 1e-5f);
}

// Negating one axis reverses the winding of each triangle. If the loader mirrored the positions
// but kept the order of the indices, the cross products below would point into the box.
TEST(ModelLoader, MeshesKeepTheirFrontFacesOutsideAfterMirroring) {
    DinoModel dino;
    std::string error;
    auto glb = dino.gltf.glb();
    auto prefab = loadModelFromMemory(glb.data(), glb.size(), "Dino.glb", error);
    ASSERT_TRUE(prefab) << error;
    auto* renderer = prefab->root->find("Holder/Cube")->getComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->mesh);
    const Mesh& mesh = *renderer->mesh;
    // The box shares its 8 corners between faces, so a normal belongs to a corner and leans away
    // from the centre. Six faces of two triangles make the 12.
    ASSERT_EQ(mesh.positions.size(), 8u);
    EXPECT_EQ(mesh.triangleCount(), 12u);
    const Vec3 centre = mirrorX({1, 2, 3});
    expectNear(mesh.bounds.center(), centre, 1e-5f);
    ASSERT_EQ(mesh.normals.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_GT(glm::dot(mesh.normals[i], mesh.positions[i] - centre), 0) << i;
    // The triangles themselves agree: each face's cross product points away from the centre.
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
             c = mesh.positions[mesh.indices[t + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre), 0) << "triangle " << t / 3;
    }
}

TEST(ModelLoader, MaterialsCarryColourBlendAndTexture) {
    DinoModel dino;
    std::string error;
    auto glb = dino.gltf.glb();
    auto prefab = loadModelFromMemory(glb.data(), glb.size(), "Dino.glb", error);
    ASSERT_TRUE(prefab) << error;
    auto* piece = prefab->root->findChild("Piece_3")->getComponent<MeshRenderer>();
    auto* body = prefab->root->findChild("Body")->getComponent<SkinnedMeshRenderer>();
    auto* cube = prefab->root->find("Holder/Cube")->getComponent<MeshRenderer>();
    ASSERT_TRUE(piece && body && cube);
    const Material& bone = piece->drawMaterial();
    EXPECT_EQ(bone.name, "Bone");
    EXPECT_EQ(bone.color, (Color{0.9f, 0.8f, 0.7f, 0.5f}));
    EXPECT_EQ(bone.blend, BlendMode::Transparent);
    ASSERT_TRUE(bone.texture);
    EXPECT_EQ(bone.texture->width, 2);
    EXPECT_EQ(bone.texture->height, 2);
    // Byte for byte the same as the source picture, so the top row stays first and nothing is
    // flipped on the way.
    EXPECT_EQ(bone.texture->rgba, dino.pixels);
    // Compares the pointers, not the contents: a copy of the material with equal values would
    // fail.
    EXPECT_EQ(body->sharedMaterial(), piece->sharedMaterial()) << "one material of the file, shared";
    EXPECT_EQ(cube->drawMaterial().blend, BlendMode::Opaque);
    EXPECT_EQ(cube->drawMaterial().color, Color::white());
}

TEST(ModelLoader, SkinJointsAndInverseBindsMatchTheMirroredNodes) {
    DinoModel dino;
    std::string error;
    auto glb = dino.gltf.glb();
    auto prefab = loadModelFromMemory(glb.data(), glb.size(), "Dino.glb", error);
    ASSERT_TRUE(prefab) << error;
    Node& root = *prefab->root;
    auto* skin = root.findChild("Body")->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    Node* hip = root.find("Armature/Hip");
    Node* tail = root.find("Armature/Hip/Tail");
    // The joints must be the nodes of this very prefab, in the skin's order, or posing the
    // hierarchy would not move the mesh.
    ASSERT_EQ(skin->joints, (std::vector<Node*>{hip, tail}));
    EXPECT_EQ(skin->rootBone, hip);
    ASSERT_TRUE(skin->mesh->isSkinned());
    // In the bind pose every joint matrix is the identity: nodes and binds were mirrored alike.
    for (const Mat4& m : skin->jointMatrices()) expectNear(Vec3(m * Vec4(3, -2, 7, 1)), {3, -2, 7}, 1e-5f);

    tail->setLocalEulerAngles({0, 90, 0});
    Vec3 tailCorner = skin->mesh->positions[4];  // a corner bound to the tail
    ASSERT_EQ(skin->mesh->joints[4].x, 1);
    Vec3 moved = Vec3(skin->jointMatrices()[1] * Vec4(tailCorner, 1));
    // The tail's rest place (0, 1, -2) is the pivot: the corner is taken relative to it, turned
    // and put back. Hip and Armature are still at rest and add nothing.
    expectNear(moved, Vec3(0, 1, -2) + angleAxis(90, {0, 1, 0}) * (tailCorner - Vec3(0, 1, -2)), 1e-4f);
}

// One turn in glTF's right-handed sense. The axis may have any length but zero, as the test
// normalises it.
struct RotationCase {
    Vec3 axis;
    float degrees;
};

// Mirroring a turn must match mirroring the points it turns.
TEST(ModelLoader, RotationsAreMirroredLikePositions) {
    const RotationCase cases[] = {{{0, 1, 0}, 90}, {{1, 0, 0}, 30}, {{0, 0, 1}, -45}, {{1, 2, 3}, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis.x << "," << c.axis.y << "," << c.axis.z << " " << c.degrees);
        Quat q = glm::angleAxis(c.degrees * kDegToRad, glm::normalize(c.axis));  // glTF's right-handed turn
        test::GltfFixture gltf;
        int n = gltf.addNode("Turned");
        gltf.node(n).rotation = {q.x, q.y, q.z, q.w};
        gltf.node(n).translation = {1, 2, 3};
        // As the only root, the node becomes the prefab's root itself, so transformPoint on the
        // root applies exactly this placement.
        gltf.addRoot(n);
        std::string error;
        auto glb = gltf.glb();
        auto prefab = loadModelFromMemory(glb.data(), glb.size(), "Turned.glb", error);
        ASSERT_TRUE(prefab) << error;
        // Take 90 degrees about y and v = (1, 0, 0): the turn gives (0, 0, -1), the translation
        // (1, 2, 2), the mirror (-1, 2, 2). The loaded node has to send (-1, 0, 0) to that same
        // point.
        for (Vec3 v : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(2, -1, 5)})
            expectNear(prefab->root->transformPoint(mirrorX(v)), mirrorX(Vec3(1, 2, 3) + q * v), 1e-4f);

        // The same placement given as one matrix.
        test::GltfFixture asMatrix;
        int m = asMatrix.addNode("Turned");
        // Scale acts first, along the node's own axes, then the turn, then the translation. In
        // this order the matrix has no shear and can be split back into the three parts. The
        // uneven scale shows if axes get swapped.
        Mat4 placement = glm::translate(Mat4(1), Vec3(1, 2, 3)) * glm::mat4_cast(q) * glm::scale(Mat4(1), Vec3(2, 1, 0.5f));
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) asMatrix.node(m).matrix.push_back(placement[col][row]);
        asMatrix.addRoot(m);
        glb = asMatrix.glb();
        prefab = loadModelFromMemory(glb.data(), glb.size(), "Turned.glb", error);
        ASSERT_TRUE(prefab) << error;
        for (Vec3 v : {Vec3(1, 0, 0), Vec3(2, -1, 5)})
            expectNear(prefab->root->transformPoint(mirrorX(v)), mirrorX(Vec3(placement * Vec4(v, 1))), 1e-4f);
    }
}

// The puzzle's way to pick a piece: a ray from the camera through the finger hits its collider.
TEST(ModelLoader, CollidersFromExtrasAreHitThroughTheCamera) {
    DinoModel dino;
    std::string error;
    auto glb = dino.gltf.glb();
    auto prefab = loadModelFromMemory(glb.data(), glb.size(), "Dino.glb", error);
    ASSERT_TRUE(prefab) << error;

    Node& holder = *prefab->root->findChild("Holder");
    auto* box = holder.getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // In Holder's own space: the cube's place (5, 0, 0) plus its mesh centre (1, 2, 3) is (6, 2,
    // 3), mirrored (-6, 2, 3). Holder's own translation must not be in it.
    expectNear(box->center, mirrorX({5, 0, 0}) + mirrorX({1, 2, 3}), 1e-5f);
    expectNear(box->size, {2, 2, 2}, 1e-5f);
    auto* meshCollider = prefab->root->findChild("Piece_3")->getComponent<MeshCollider>();
    ASSERT_TRUE(meshCollider && meshCollider->mesh);
    EXPECT_EQ(meshCollider->hittableTriangles(), 12u);

    Harness h(test::assetHarness());
    Scene& scene = h.emptyScene();
    Node* cameraNode = scene.createNode("Main Camera");
    cameraNode->setTag("MainCamera");
    Camera* camera = cameraNode->addComponent<Camera>();
    Node* dinoCopy = scene.instantiate(*prefab->root);
    h.step();

    struct Case {
        const char* node;
        const char* tag;
    } cases[] = {{"Piece_3", "Fossil"}, {"Holder", "Holder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        Node* target = dinoCopy->findChild(c.node);
        // Holder's origin lies outside its box, so the aim is the box's centre: (60, 0, 300) +
        // (-6, 2, 3) = (54, 2, 303). The piece's mesh is centred on its node. The centre is read
        // from the prefab but is local, so it fits the copy too.
        Vec3 aim = c.node == std::string("Holder") ? target->transformPoint(box->center) : target->position();
        Vec3 finger = camera->worldToScreenPoint(aim);
        RaycastHit hit;
        // Goes from world to screen and back to a ray, so both camera conversions have to agree
        // for the ray to hit.
        ASSERT_TRUE(Physics::raycast(scene, camera->screenPointToRay(finger), 1000, hit));
        EXPECT_EQ(hit.tag, c.tag);
        // The collider sits on Holder, so the hit names Holder and not the Cube whose mesh gave
        // the box its size.
        EXPECT_EQ(hit.node, target);
    }
}

TEST(ModelLoader, AnimationsBecomeClipsOfAnAnimatorOnTheRoot) {
    DinoModel dino;
    std::string error;
    auto glb = dino.gltf.glb();
    auto prefab = loadModelFromMemory(glb.data(), glb.size(), "Dino.glb", error);
    ASSERT_TRUE(prefab) << error;
    auto* animator = prefab->root->getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(animator->states.size(), 2u);
    EXPECT_EQ(animator->states[0].name, "walk");
    EXPECT_EQ(animator->states[1].name, "bite");
    EXPECT_EQ(animator->defaultState, "walk");
    const AnimationClip& walk = *animator->states[0].clip;
    EXPECT_TRUE(walk.loop);
    // Only "walk" sets loop in its extras; without it a clip does not loop.
    EXPECT_FALSE(animator->states[1].clip->loop);
    EXPECT_FLOAT_EQ(walk.length, 1.0f);
    // Tracks are found by the node's path below the root and not by node pointers, which lets one
    // clip drive any copy of the prefab.
    const AnimationTrack* hipTrack = walk.findTrack("Armature/Hip");
    ASSERT_NE(hipTrack, nullptr);
    ASSERT_EQ(hipTrack->translation.keys.size(), 2u);
    expectNear(hipTrack->translation.keys[1].value, {-2, 1, 0}, 1e-6f);
    const AnimationTrack* tailTrack = walk.findTrack("Armature/Hip/Tail");
    ASSERT_NE(tailTrack, nullptr);
    EXPECT_EQ(tailTrack->rotation.interpolation, Interpolation::Step);
    EXPECT_EQ(findModelClip(*prefab, "bite"), animator->states[1].clip);
    EXPECT_EQ(findModelClip(*prefab, "run"), nullptr);

    // Played in a scene: the copy's own nodes move, with the clip's timing.
    HarnessOptions options = test::assetHarness();
    Harness h(options);
    Node* copy = h.emptyScene().instantiate(*prefab->root);
    Node* hip = copy->find("Armature/Hip");
    Node* tail = copy->find("Armature/Hip/Tail");
    h.stepSeconds(0.25f);
    // A quarter of the way from x = 0 to x = -2. The hip moves 2 units a second, so the tolerance
    // of 0.05 allows the clock to be off by 0.025 s.
    expectNear(hip->localPosition(), {-0.5f, 1, 0}, 0.05f);
    // A step key holds until the next.
    expectNear(tail->transformDirection({0, 0, 1}), {0, 0, 1}, 1e-4f);
    h.stepSeconds(0.5f);
    // Now at 0.25 + 0.5 = 0.75 s, so x is -1.5 and the tail's key at 0.5 s has passed. The clip's
    // end at 1 s is not reached, so looping plays no part.
    expectNear(hip->localPosition(), {-1.5f, 1, 0}, 0.05f);
    // glTF's quarter turn about +y takes +z to +x; mirrored, it takes +z to -x.
    expectNear(tail->transformDirection({0, 0, 1}), {-1, 0, 0}, 1e-4f);
    // The template stays put.
    expectNear(prefab->root->find("Armature/Hip")->localPosition(), {0, 1, 0}, 0);
}

TEST(ModelLoader, SingleRootNodeBecomesTheRootAndGltfTextWithBesideFilesLoads) {
    test::GltfFixture gltf;
    int piece = gltf.addNode("Anything", gltf.addBoxMesh({0, 0, 0}, {1, 1, 1}),
                             extras({{"tag", Value(std::string("Fossil"))}, {"collider", Value(std::string("box"))}}));
    gltf.node(piece).translation = {0, 0, 5};
    gltf.addRoot(piece);
    test::TempFolder folder;
    const std::string file = folder.path() + "/Fossils/Puzzle_0/Piece_0.gltf";
    // The writer opens the file but does not create the folders above it.
    std::filesystem::create_directories(folder.path() + "/Fossils/Puzzle_0");
    tinygltf::TinyGLTF writer;
    // The flags leave images and buffers out of the text, ask for indented JSON and for no GLB.
    // The mesh data therefore goes to Piece_0.bin, which the loader has to find relative to the
    // .gltf file.
    ASSERT_TRUE(writer.WriteGltfSceneToFile(&gltf.model, file, false, false, true, false));
    ASSERT_TRUE(std::filesystem::exists(folder.path() + "/Fossils/Puzzle_0/Piece_0.bin"));

    std::string error;
    auto prefab = loadModelFile(file, error);
    ASSERT_TRUE(prefab) << error;
    // The file's name wins over the node's own name, "Anything", while tag, translation, collider
    // and mesh stay with the node.
    EXPECT_EQ(prefab->root->name(), "Piece_0");
    EXPECT_EQ(prefab->root->tag(), "Fossil");
    EXPECT_EQ(prefab->root->childCount(), 0u);
    expectNear(prefab->root->localPosition(), {0, 0, 5}, 0);
    EXPECT_NE(prefab->root->getComponent<BoxCollider>(), nullptr);
    EXPECT_NE(prefab->root->getComponent<MeshRenderer>(), nullptr);
}

}  // namespace
}  // namespace fp
