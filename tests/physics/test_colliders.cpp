/*
 * Checks that ray casts see colliders as the scene stands at that moment: shown or hidden, moved,
 * reparented, copied, destroyed, or given another mesh. Most tests cast a ray along +z at shapes
 * of known size, change something, and cast again, often without a frame in between, so a stale
 * cached shape or position would show. The later tests load colliders from scene text and pick a
 * piece through the camera with a simulated tap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "PhysicsFixture.h"
#include "platform/content/ContentLibrary.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/render/Camera.h"

namespace fp {
namespace {

using namespace testing_physics;

const Vec3 kForward{0, 0, 1};
// Slightly off the centre, with different x and y, so the ray stays clear of the quad's diagonal
// and of shape edges, where the hit could fall to either triangle.
const Ray kAxisRay{{0.1f, 0.2f, 0}, kForward};

// A cube in front of a backstop cube on the same ray.
struct Lineup {
    // The members are initialised in this order and each uses earlier ones, so the harness has to
    // stay first and the target before its collider.
    Harness h;
    Scene& s = h.emptyScene();
    Node* holder = s.createNode("holder");
    Node* target = addMeshNode(s, "target", cubeMesh(), {{0, 0, 10}}, holder);
    Node* backstop = addMeshNode(s, "backstop", cubeMesh(), {{0, 0, 20}});
    MeshCollider* collider = target->getComponent<MeshCollider>();
};

TEST(ColliderLife, HiddenDisabledOrDestroyedCollidersLetTheRayThrough) {
    const struct {
        const char* what;
        std::function<void(Lineup&)> hide;
        std::function<void(Lineup&)> restore;  // empty: gone for good
    } cases[] = {
        {"node hidden", [](Lineup& l) { l.target->setActive(false); },
         [](Lineup& l) { l.target->setActive(true); }},
        {"parent hidden", [](Lineup& l) { l.holder->setActive(false); },
         [](Lineup& l) { l.holder->setActive(true); }},
        {"collider disabled", [](Lineup& l) { l.collider->setEnabled(false); },
         [](Lineup& l) { l.collider->setEnabled(true); }},
        {"hidden twice over, shown in the other order",
         [](Lineup& l) {
             // Showing the target while its parent is hidden must not bring it back; it counts
             // again once the parent shows too.
             l.target->setActive(false);
             l.holder->setActive(false);
             l.target->setActive(true);
         },
         [](Lineup& l) { l.holder->setActive(true); }},
        {"node destroyed, even before the frame ends", [](Lineup& l) { l.s.destroy(l.target); }, nullptr},
        {"collider removed", [](Lineup& l) {
             // The removal is judged after a frame, unlike the destroyed node above, which must
             // stop counting at once.
             l.target->removeComponent(l.collider);
             l.h.step();
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lineup l;
        ASSERT_EQ(firstHit(l.s, kAxisRay), l.target);
        c.hide(l);
        // The ray has to pass through and reach the cube behind. That tells a collider that is out
        // of play from a ray cast that finds nothing at all.
        EXPECT_EQ(firstHit(l.s, kAxisRay), l.backstop);
        EXPECT_EQ(Physics::raycastAll(l.s, kAxisRay, 100).size(), 1u);
        // An entry with nullptr gives an empty function, which tests as false.
        if (!c.restore) {
            l.h.step();  // the destroyed parts are freed now
            EXPECT_EQ(firstHit(l.s, kAxisRay), l.backstop);
            continue;
        }
        c.restore(l);
        EXPECT_EQ(firstHit(l.s, kAxisRay), l.target);
        EXPECT_EQ(Physics::raycastAll(l.s, kAxisRay, 100).size(), 2u);
    }
}

TEST(ColliderLife, AColliderAddedToAHiddenNodeCountsOnceItShows) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* node = s.createNode("late");
    node->setLocalPosition({0, 0, 10});
    // Hidden before the collider is added, so the collider starts out inactive and must be taken
    // up later, when the node shows.
    node->setActive(false);
    node->addComponent<BoxCollider>();
    EXPECT_EQ(firstHit(s, kAxisRay), nullptr);
    node->setActive(true);
    EXPECT_EQ(firstHit(s, kAxisRay), node);
}

TEST(ColliderLife, ReparentedNodesAreHitWhereTheyAreNow) {
    Lineup l;
    Node* shelf = l.s.createNode("shelf");
    shelf->setLocalPosition({5, 0, 0});
    // The quarter turn makes the two ways of reparenting differ in rotation too. The cube looks
    // the same after it, so the rays need no change.
    shelf->setLocalEulerAngles({0, 0, 90});
    const Ray shelfRay{{5.1f, 0.2f, 0}, kForward};

    // Keeping the world placement: still in the same spot.
    l.target->setParent(shelf, true);
    EXPECT_EQ(firstHit(l.s, kAxisRay), l.target);

    // Keeping the local placement: it moves with its new parent.
    l.target->setParent(nullptr, true);
    // Detaching with the world placement kept gives the local position (0, 0, 10) again. Under the
    // shelf at x = 5 that becomes (5, 0, 10) in the world, off the axis ray and onto shelfRay.
    l.target->setParent(shelf, false);
    EXPECT_EQ(firstHit(l.s, kAxisRay), l.backstop);
    EXPECT_EQ(firstHit(l.s, shelfRay), l.target);

    // The parent moves on: the child goes along.
    shelf->setLocalPosition({-5, 0, 0});
    EXPECT_EQ(firstHit(l.s, shelfRay), nullptr);
    EXPECT_EQ(firstHit(l.s, {{-4.9f, 0.2f, 0}, kForward}), l.target);

    // Under a hidden parent it stops counting; back at the top it counts again.
    shelf->setActive(false);
    EXPECT_EQ(firstHit(l.s, {{-4.9f, 0.2f, 0}, kForward}), nullptr);
    // The local position (0, 0, 10) is kept and now counts from the scene's top, which puts the
    // cube back on the axis.
    l.target->setParent(nullptr, false);
    EXPECT_EQ(firstHit(l.s, kAxisRay), l.target);
}

// Moves its node one unit along the world's x axis in every frame.
class Slider : public ComponentOf<Slider> {
public:
    void update() override { node()->translate({1, 0, 0}, Space::World); }
};

TEST(ColliderLife, NodesMovedEveryFrameAreHitWhereTheyAreNow) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* mover = addMeshNode(s, "mover", cubeMesh(), {{0, 0, 10}});
    mover->addComponent<Slider>();
    for (int frame = 1; frame <= 3; ++frame) {
        h.step();
        SCOPED_TRACE(frame);
        const float x = static_cast<float>(frame);
        // After frame n the cube spans n - 0.5 to n + 0.5. The first ray falls inside it; the
        // second goes where the cube was one frame earlier and must miss.
        EXPECT_EQ(firstHit(s, {{x + 0.1f, 0.2f, 0}, kForward}), mover);
        EXPECT_EQ(firstHit(s, {{x - 0.9f, 0.2f, 0}, kForward}), nullptr);
    }
}

TEST(ColliderLife, CopiesHitOnTheirOwnAndTemplatesOutsideTheSceneDoNot) {
    Harness h;
    Scene& s = h.emptyScene();
    // The template is owned here and is not part of the scene, so its colliders must not answer,
    // although they lie on the ray.
    auto templ = std::make_unique<Node>("Piece");
    templ->setLocalPosition({0, 0, 10});
    templ->addComponent<MeshCollider>()->mesh = cubeMesh();
    Node* box = templ->createChild("grip");
    box->setLocalPosition({0, 5, 0});
    box->addComponent<BoxCollider>();
    EXPECT_EQ(firstHit(s, kAxisRay), nullptr);

    Node* first = s.instantiate(*templ);
    // The given position replaces the template's own. Quat takes w first, so this is no rotation.
    Node* second = s.instantiate(*templ, {3, 0, 10}, Quat(1, 0, 0, 0));
    const Ray secondRay{{3.1f, 0.2f, 0}, kForward};
    EXPECT_EQ(firstHit(s, kAxisRay), first);
    EXPECT_EQ(firstHit(s, secondRay), second);
    // The child's offset of 5 applies to the copy at x = 3, and the hit names the child that has
    // the collider, not the copy's root.
    EXPECT_EQ(firstHit(s, {{3.1f, 5.2f, 0}, kForward}), second->findChild("grip"));

    // Each copy comes and goes on its own.
    first->getComponent<MeshCollider>()->setEnabled(false);
    // Disabling one copy must leave the other alone, even though both use the same mesh.
    EXPECT_EQ(firstHit(s, secondRay), second);
    s.destroy(first);
    h.step();
    EXPECT_EQ(firstHit(s, secondRay), second);
    EXPECT_EQ(firstHit(s, kAxisRay), nullptr);
}

TEST(ColliderLife, ANewSceneDropsTheOldScenesColliders) {
    Harness h;
    Scene& first = h.emptyScene("first");
    addMeshNode(first, "old", cubeMesh(), {{0, 0, 10}});
    ASSERT_NE(firstHit(first, kAxisRay), nullptr);
    // This replaces the first scene, which is why its reference is not used again below.
    Scene& second = h.emptyScene("second");
    EXPECT_EQ(firstHit(second, kAxisRay), nullptr);
    Node* fresh = addMeshNode(second, "fresh", cubeMesh(), {{0, 0, 20}});
    EXPECT_EQ(firstHit(second, kAxisRay), fresh);
}

TEST(MeshCollider, FollowsEditsAndSwapsOfItsMesh) {
    Harness h;
    Scene& s = h.emptyScene();
    auto shared = quadMesh();
    Node* a = addMeshNode(s, "a", shared, {{0, 0, 10}});
    Node* b = addMeshNode(s, "b", shared, {{10, 0, 10}});
    // At x = 2.1 the ray misses the quad, whose half width is 0.5, until the stretch below makes
    // that 3.
    const Ray farRight{{2.1f, 0.2f, 0}, kForward};
    const Ray bRay{{10.1f, 0.2f, 0}, kForward};
    ASSERT_EQ(firstHit(s, kAxisRay), a);
    EXPECT_EQ(firstHit(s, farRight), nullptr);

    // Stretch the shared mesh: both colliders see the new shape once its version changes.
    for (Vec3& p : shared->positions) p.x *= 6;
    // The positions were edited in place, so the mesh pointer alone tells the colliders nothing.
    // Afterwards a covers x from -3 to 3 and b, at x = 10, covers 7 to 13.
    ++shared->version;
    EXPECT_EQ(firstHit(s, farRight), a);
    EXPECT_EQ(firstHit(s, {{12.1f, 0.2f, 0}, kForward}), b);

    // A different mesh, then none at all.
    auto* collider = a->getComponent<MeshCollider>();
    collider->mesh = cubeMesh();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(s, kAxisRay, 100, hit));
    // The cube's front face is half a unit before its centre, at 9.5, where the flat quad was hit
    // at 10.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_EQ(firstHit(s, farRight), nullptr);
    // A collider without a mesh is allowed and simply is not hit.
    collider->mesh.reset();
    EXPECT_EQ(firstHit(s, kAxisRay), nullptr);
    EXPECT_EQ(firstHit(s, bRay), b);
}

TEST(MeshCollider, DamagedMeshDataIsSkippedWithAMessage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        std::function<void(Mesh&)> damage;
    } cases[] = {
        {"index past the end", [](Mesh& m) { m.indices.insert(m.indices.end(), {0, 1, 0xFFFFFFFFu}); }},
        {"corner not a number",
         [nan](Mesh& m) {
             // The quad has four corners, so the added one gets index 4, which the new triangle
             // uses.
             m.positions.push_back({nan, 0, 0});
             m.indices.insert(m.indices.end(), {0, 1, 4});
         }},
        {"triangle without area", [](Mesh& m) { m.indices.insert(m.indices.end(), {0, 0, 1}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Scene& s = h.emptyScene();
        auto mesh = quadMesh();
        c.damage(*mesh);
        Node* node = addMeshNode(s, "damaged", mesh, {{0, 0, 10}});
        EXPECT_EQ(firstHit(s, kAxisRay), node);
        // The damage is appended after the quad's two good triangles. Those must still be
        // hittable, and the bad one is left out instead of spoiling the whole mesh.
        EXPECT_EQ(node->getComponent<MeshCollider>()->hittableTriangles(), 2u);
        EXPECT_TRUE(h.logged("mesh collider on damaged"));
    }

    // Nothing usable at all: no hit, and the rest of the scene still answers.
    Harness h;
    Scene& s = h.emptyScene();
    auto leftovers = std::make_shared<Mesh>();
    // Both unusable meshes stand nearer than the good one, so the ray reaches it only if they are
    // passed over.
    leftovers->positions = {{0, 0, 0}, {1, 0, 0}};
    leftovers->indices = {0, 1};  // not a whole triangle
    addMeshNode(s, "leftovers", leftovers, {{0, 0, 5}});
    addMeshNode(s, "empty", std::make_shared<Mesh>(), {{0, 0, 6}});
    Node* good = addMeshNode(s, "good", quadMesh(), {{0, 0, 10}});
    EXPECT_EQ(firstHit(s, kAxisRay), good);
}

HarnessOptions withPhysicsTypes() {
    HarnessOptions o;
    // The scene text names its components by type, so the types must be registered before it is
    // parsed.
    o.setup = [](Engine& e) { registerPhysicsComponents(e.registry()); };
    return o;
}

TEST(ColliderContent, SceneFilesPlaceBoxAndMeshColliders) {
    Harness h(withPhysicsTypes());
    std::string error;
    auto scene = ContentLibrary::sceneFromText(h.engine(), "scenes/colliders.json", R"({"nodes": [
      {"name": "Crate", "tag": "Holder", "position": [0, 0, 10],
       "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 4, 2]}]},
      {"name": "NoMeshYet", "position": [0, 0, 5], "components": [{"type": "MeshCollider", "mesh": null}]},
      {"name": "Off", "position": [0, 0, 4], "components": [{"type": "BoxCollider", "enabled": false}]}
    ]})",
                                                error);
    ASSERT_TRUE(scene) << error;
    Scene& s = h.engine().setScene(std::move(scene));
    RaycastHit hit;
    // The box is 4 high around y = 1, so it covers y from -1 to 3: a ray at 2.5 hits and one at
    // 3.5 passes above. It is 2 deep around z = 10, which puts the hit at 9.
    ASSERT_TRUE(Physics::raycast(s, {{0.1f, 2.5f, 0}, kForward}, 100, hit));
    EXPECT_EQ(hit.node->name(), "Crate");
    EXPECT_EQ(hit.tag, "Holder");
    EXPECT_NEAR(hit.distance, 9.0f, 1e-4f);
    EXPECT_FALSE(Physics::raycast(s, {{0.1f, 3.5f, 0}, kForward}, 100, hit));
}

// Picks what is under the pointer when it goes down, the way the puzzle picks pieces.
class TapPicker : public ComponentOf<TapPicker> {
public:
    std::string pickedTag;
    Node* picked = nullptr;
    int taps = 0;
    // Acts on the press alone. The old pick is cleared first, so a tap that hits nothing leaves
    // nullptr and an empty tag, while the tap still counts.
    void update() override {
        Input& input = engine().input();
        if (!input.getButtonDown("Fire1")) return;
        ++taps;
        picked = nullptr;
        pickedTag.clear();
        Camera* camera = Camera::main(*scene());
        RaycastHit hit;
        if (camera && Physics::raycast(*scene(), camera->screenPointToRay(input.mousePosition()), 500, hit)) {
            picked = hit.node;
            pickedTag = hit.tag;
        }
    }
};

TEST(ColliderPicking, TappingAPieceOnScreenPicksIt) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* cameraNode = s.createNode("Main Camera");
    // Camera::main finds the camera by this tag; without it the picker would have no ray to cast.
    cameraNode->setTag("MainCamera");
    Camera* camera = cameraNode->addComponent<Camera>();
    auto* picker = s.createNode("Picker")->addComponent<TapPicker>();
    // About 307 units from the camera at the origin, well within the picker's 500. The scale makes
    // the cube 40 units wide, so the slightly shifted tap still lands on it.
    Node* piece = addMeshNode(s, "Piece_3", cubeMesh(), {{60, -30, 300}, {20, 30, 0}, {40, 40, 40}});
    piece->setTag("Fossil");
    h.step();

    auto screenOf = [&](const Vec3& world) {
        Vec3 p = camera->worldToScreenPoint(world);
        return Vec2(p.x + 3, p.y + 5);  // a little off-centre, as fingers are
    };
    h.click(screenOf(piece->position()));
    EXPECT_EQ(picker->taps, 1);
    EXPECT_EQ(picker->picked, piece);
    EXPECT_EQ(picker->pickedTag, "Fossil");

    h.click({20, 700});
    EXPECT_EQ(picker->taps, 2);
    EXPECT_EQ(picker->picked, nullptr);

    // Out of the ray's 500 units: not picked.
    piece->setPosition({0, 0, 800});
    h.click(screenOf(piece->position()));
    EXPECT_EQ(picker->picked, nullptr);

    // Back at about 274 units, the piece can be picked again, so the earlier miss left nothing
    // behind.
    piece->setPosition({-100, 50, 250});
    h.click(screenOf(piece->position()));
    EXPECT_EQ(picker->picked, piece);
}

}  // namespace
}  // namespace fp
