/*
 * Checks the state that renderers, outlines, cameras and emitters hold before anything is drawn,
 * so a headless harness is enough. The material tests follow one rule: a renderer draws with the
 * shared material until it is given or asked for its own, and edits to its own copy reach no other
 * renderer. Copying a node tree must keep that separation and point joints at the copied nodes.
 * The last tests load the same components from scene text, once with valid fields and once with
 * wrong ones that must be refused with a useful message.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/content/ContentLibrary.h"
#include "platform/render/Camera.h"
#include "platform/render/OutlineHighlight.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Renderer.h"

namespace fp {
namespace {

using test::expectNear;

const Color kRed{1, 0, 0, 1};
// Half transparent, so that a later change of alpha alone can be seen.
const Color kBlue{0, 0, 1, 0.5f};

// Builds a new material per call, so tests cannot affect one another through it. The blend mode
// gives them something besides the colour to look for in a copy.
std::shared_ptr<Material> boneMaterial() {
    auto m = std::make_shared<Material>();
    m->name = "Bone";
    m->color = {0.9f, 0.9f, 0.8f, 0.4f};
    m->blend = BlendMode::Transparent;
    return m;
}

TEST(RendererMaterial, ChangingOneRenderersColourChangesNoOther) {
    Harness h(test::renderHarness());
    Scene& scene = h.emptyScene();
    auto shared = boneMaterial();
    auto* a = scene.createNode("a")->addComponent<MeshRenderer>();
    auto* b = scene.createNode("b")->addComponent<MeshRenderer>();
    a->setSharedMaterial(shared);
    b->setSharedMaterial(shared);

    // Asking for material() gives this renderer its own copy to edit, while drawMaterial() only
    // reports what would be drawn: the own copy if there is one, otherwise the shared material.
    a->material().color = kRed;
    EXPECT_EQ(a->drawMaterial().color, kRed);
    EXPECT_EQ(b->drawMaterial().color, shared->color);
    EXPECT_EQ(shared->color, (Color{0.9f, 0.9f, 0.8f, 0.4f}));
    // The own copy starts from the shared material: everything but the colour is kept.
    EXPECT_EQ(a->material().blend, BlendMode::Transparent);

    // Swapping the material (say, to a solid one) copies it: later edits stay on this renderer.
    Material solid;
    solid.color = kBlue;
    // The renderer keeps a copy of solid, not a reference to it, so making the copy opaque below
    // leaves solid at alpha 0.5.
    b->setMaterial(solid);
    b->material().color.a = 1;
    EXPECT_EQ(b->drawMaterial().color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(solid.color, kBlue);
    EXPECT_EQ(a->drawMaterial().color, kRed);

    // A new shared material replaces the own copy.
    a->setSharedMaterial(shared);
    EXPECT_FALSE(a->hasOwnMaterial());
    // Compares addresses: an equal copy is not enough, the renderer must be back on the shared
    // object itself.
    EXPECT_EQ(&a->drawMaterial(), shared.get());
}

// A template tree with renderers on the root and on a child, copied as a stage copies its pieces.
TEST(RendererMaterial, InstantiatedCopiesHaveTheirOwnColours) {
    Harness h(test::renderHarness());
    Scene& scene = h.emptyScene();
    Node* piece = scene.createNode("Piece_0");
    Node* part = scene.createNode("Part", piece);
    auto shared = boneMaterial();
    auto* rootRenderer = piece->addComponent<MeshRenderer>();
    auto* partRenderer = part->addComponent<SkinnedMeshRenderer>();
    rootRenderer->setSharedMaterial(shared);
    partRenderer->setSharedMaterial(shared);
    // From here the root has its own material and the part still uses the shared one, so
    // instantiate is tested from both starting states.
    rootRenderer->material().color = kBlue;  // the template already has its own copy

    Node* copy = scene.instantiate(*piece);
    auto* copyRoot = copy->getComponent<MeshRenderer>();
    auto* copyPart = copy->findChild("Part")->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(copyRoot && copyPart);
    EXPECT_EQ(copyRoot->drawMaterial().color, kBlue);

    // Were the own material shared between template and copy, this edit would turn the template's
    // root red; were the part's edit made in place, it would recolour the shared bone material.
    copyRoot->material().color = kRed;
    copyPart->material().color = kRed;
    EXPECT_EQ(rootRenderer->drawMaterial().color, kBlue);
    EXPECT_EQ(partRenderer->drawMaterial().color, shared->color);

    // The same separation in the other direction: a later edit of the template must not reach a
    // copy made earlier.
    rootRenderer->material().color.g = 1;
    EXPECT_EQ(copyRoot->drawMaterial().color, kRed);

    // A copy of a copy must be just as independent, since its source already has an own material.
    Node* second = scene.instantiate(*copy);
    second->getComponent<MeshRenderer>()->material().color = kBlue;
    EXPECT_EQ(copyRoot->drawMaterial().color, kRed);
}

TEST(SkinnedMeshRenderer, JointMatricesFollowTheJointsAndCopiesUseTheirOwnJoints) {
    Harness h(test::renderHarness());
    Scene& scene = h.emptyScene();
    Node* model = scene.createNode("Dino");
    // Moves the whole model away from the origin. Joint matrices are relative to the mesh, so this
    // offset must cancel out of the results below.
    model->setPosition({50, 0, 0});
    Node* body = scene.createNode("Body", model);
    Node* hip = scene.createNode("Hip", model);
    Node* tail = scene.createNode("Tail", hip);
    hip->setLocalPosition({0, 1, 0});
    tail->setLocalPosition({0, 0, -2});
    auto* skin = body->addComponent<SkinnedMeshRenderer>();
    // The empty third slot gets no inverse bind matrix. It must neither break the matrices nor be
    // dropped when copied, since joints are addressed by their position in this list.
    skin->joints = {hip, tail, nullptr};
    skin->rootBone = hip;
    // Bind pose: the joints where they stand now, relative to the mesh.
    for (Node* j : {hip, tail}) skin->inverseBindMatrices.push_back(glm::inverse(body->worldToLocal() * j->localToWorld()));

    // In the bind pose a joint's current matrix and its inverse bind matrix cancel, so a vertex
    // stays where it is.
    for (const Mat4& m : skin->jointMatrices()) expectNear(Vec3(m * Vec4(1, 2, 3, 1)), {1, 2, 3}, 1e-4f);

    // Turning the hip a quarter about +y carries a vertex at the tail joint's bind place with it.
    hip->setLocalEulerAngles({0, 90, 0});
    // The tail's bind place is hip (0, 1, 0) plus (0, 0, -2). The turn takes the offset to (-2, 0,
    // 0), which gives (-2, 1, 0). The tail has not moved relative to the hip, so both matrices
    // carry the vertex to the same place.
    Vec3 tailVertex(0, 1, -2);
    expectNear(Vec3(skin->jointMatrices()[1] * Vec4(tailVertex, 1)), {-2, 1, 0}, 1e-4f);
    expectNear(Vec3(skin->jointMatrices()[0] * Vec4(tailVertex, 1)), {-2, 1, 0}, 1e-4f);

    // Copied while the hip is turned; the inverse bind matrices must come along unchanged for the
    // copy to find its way back to the bind pose.
    Node* copy = scene.instantiate(*model);
    auto* copySkin = copy->findChild("Body")->getComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(copySkin->joints.size(), 3u);
    // References to nodes inside the copied tree must lead to their counterparts in the copy;
    // otherwise the copy would bend with the original's joints.
    EXPECT_EQ(copySkin->joints[0], copy->findChild("Hip"));
    EXPECT_EQ(copySkin->joints[1], copy->find("Hip/Tail"));
    EXPECT_EQ(copySkin->joints[2], nullptr);
    EXPECT_EQ(copySkin->rootBone, copy->findChild("Hip"));
    // Straightening only the copy's hip returns its vertex to the bind place while the original
    // stays turned.
    copy->findChild("Hip")->setLocalEulerAngles({0, 0, 0});
    expectNear(Vec3(copySkin->jointMatrices()[1] * Vec4(tailVertex, 1)), tailVertex, 1e-4f);
    expectNear(Vec3(skin->jointMatrices()[1] * Vec4(tailVertex, 1)), {-2, 1, 0}, 1e-4f);
}

TEST(OutlineHighlight, OutlinesTheNodesMeshesOnlyWhileAttached) {
    Harness h(test::renderHarness());
    Scene& scene = h.emptyScene();
    Node* piece = scene.createNode("Piece");
    Node* part = scene.createNode("Part", piece);
    Node* other = scene.createNode("Other");
    // Without an outline on the node or above it the lookup gives null, which callers must expect.
    EXPECT_EQ(OutlineHighlight::affecting(*part), nullptr);

    auto* outline = piece->addComponent<OutlineHighlight>();
    outline->color = kRed;
    outline->width = 6;
    h.step();
    // The outline sits on the parent, yet it is found from the child: the lookup goes up the tree,
    // so one component covers a whole piece.
    ASSERT_EQ(OutlineHighlight::affecting(*part), outline);
    EXPECT_EQ(OutlineHighlight::affecting(*piece)->color, kRed);
    EXPECT_EQ(OutlineHighlight::affecting(*other), nullptr);

    // No step follows: the lookup itself must pass over a disabled outline.
    outline->setEnabled(false);
    EXPECT_EQ(OutlineHighlight::affecting(*part), nullptr);
    outline->setEnabled(true);

    // The outline pointer must not be used after the next step, as the component is freed by then.
    piece->removeComponent(outline);
    EXPECT_EQ(OutlineHighlight::affecting(*part), nullptr);  // at once, though freed at the end of the frame
    h.step();
    EXPECT_EQ(piece->getComponent<OutlineHighlight>(), nullptr);
    EXPECT_EQ(OutlineHighlight::affecting(*part), nullptr);

    piece->addComponent<OutlineHighlight>();  // attached again: outlined again
    EXPECT_NE(OutlineHighlight::affecting(*part), nullptr);
}

// The render components as a scene file gives them.
TEST(RenderContent, SceneFilesSetCameraRendererOutlineAndEffectFields) {
    Harness h(test::renderHarness());
    // Written as a raw string so that the JSON needs no escaped quotes. The two joint references
    // use different forms on purpose: a path from the scene's root and one relative to the node
    // itself.
    const std::string text = R"({"nodes": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "fieldOfView": 60, "projection": "perspective", "clearFlags": "depthOnly",
             "cullingMask": 33, "depth": -1, "minAspect": 1.7777, "backgroundColor": [0, 0, 0]}]},
        {"name": "Piece", "components": [
            {"type": "MeshRenderer", "material": {"color": [1, 0.5, 0, 0.3], "blend": "transparent", "shading": "unlit"}},
            {"type": "OutlineHighlight", "color": [0, 1, 0], "width": 3}]},
        {"name": "Model", "children": [{"name": "Hip"}], "components": [
            {"type": "SkinnedMeshRenderer", "joints": [{"node": "Model/Hip"}], "rootBone": {"node": "./Hip"}}]},
        {"name": "Sparks", "active": false, "components": [
            {"type": "ParticleEmitter", "burstCount": 12, "lifetime": 0.5, "looping": true, "rate": 4,
             "startColor": [1, 1, 0, 1], "endSize": 0.2, "gravity": 30, "spreadAngle": 45}]}
    ]})";
    std::string error;
    // On failure the result is null and error holds the reason, which the assertion prints.
    auto scene = ContentLibrary::sceneFromText(h.engine(), "scenes/test.json", text, error);
    ASSERT_TRUE(scene) << error;
    // The engine takes the scene over, leaving the local pointer empty, so the checks go through
    // the returned reference. No frame is stepped: the fields must be set by loading alone.
    Scene& live = h.engine().setScene(std::move(scene));

    Camera* camera = Camera::main(live);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->clearFlags, Camera::ClearFlags::DepthOnly);
    // The mask 33 is 32 + 1, so bits 5 and 0 are set: layer 5 is drawn and layer 1 is not.
    EXPECT_TRUE(camera->drawsLayer(5));
    EXPECT_FALSE(camera->drawsLayer(1));
    EXPECT_FLOAT_EQ(camera->depth, -1);

    auto* renderer = live.find("Piece")->getComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->sharedMaterial());
    EXPECT_EQ(renderer->drawMaterial().color, (Color{1, 0.5f, 0, 0.3f}));
    EXPECT_EQ(renderer->drawMaterial().blend, BlendMode::Transparent);
    EXPECT_EQ(renderer->drawMaterial().shading, Shading::Unlit);
    EXPECT_FLOAT_EQ(OutlineHighlight::affecting(*live.find("Piece"))->width, 3);

    auto* skin = live.find("Model")->getComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(skin->joints.size(), 1u);
    // Both ways of writing the reference must end at the same node.
    EXPECT_EQ(skin->joints[0], live.find("Hip"));
    EXPECT_EQ(skin->rootBone, live.find("Hip"));

    // The node is inactive in the text, but it can still be found and its emitter already has its
    // fields.
    auto* sparks = live.find("Sparks")->getComponent<ParticleEmitter>();
    EXPECT_EQ(sparks->burstCount, 12);
    EXPECT_TRUE(sparks->looping);
    EXPECT_FLOAT_EQ(sparks->gravity, 30);
}

TEST(RenderContent, WrongRenderFieldsAreRefusedWithTheReason) {
    Harness h(test::renderHarness());
    // The expected text is only a fragment of the message, chosen to help whoever wrote the scene:
    // a value that would be accepted, the unknown key, the asset that could not be found or the
    // kind of value needed.
    struct Case {
        const char* component;
        const char* expected;
    } cases[] = {
        {R"({"type": "Camera", "projection": "fisheye"})", "\"orthographic\""},
        {R"({"type": "Camera", "clearFlags": 1})", "\"depthOnly\""},
        {R"({"type": "MeshRenderer", "material": {"colour": [1, 0, 0]}})", "no \"colour\""},
        {R"({"type": "MeshRenderer", "material": {"blend": "glass"}})", "\"transparent\""},
        {R"({"type": "MeshRenderer", "material": {"color": [1, 0]}})", "colour"},
        {R"({"type": "MeshRenderer", "material": 7})", "a material"},
        {R"({"type": "MeshRenderer", "material": "Materials/Missing"})", "Materials/Missing"},
        {R"({"type": "ParticleEmitter", "burstCount": 2.5})", "whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        // Wraps the component in the smallest scene that can hold it, so that the component is the
        // only thing to refuse.
        std::string text = std::string(R"({"nodes": [{"name": "N", "components": [)") + c.component + "]}]}";
        // Fresh for each case, so a message left from an earlier case cannot satisfy the check.
        std::string error;
        EXPECT_EQ(ContentLibrary::sceneFromText(h.engine(), "scenes/bad.json", text, error), nullptr);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace fp
