/*
 * Fires single rays into small scenes of mesh and box colliders and checks which node is met, how
 * far away and with what normal, then how length, layer mask and malformed input limit the answer.
 * A test builds a Harness and an empty scene, adds nodes, and queries at once through
 * Physics::raycast, Physics::raycastAll or firstHit. No frame is stepped in between, so placement,
 * tag, layer and active state must count as they stand at the moment of the query. The two
 * placement tables build a new scene for each row, while the length and malformed-ray tables keep
 * one scene and vary only the query.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsFixture.h"

namespace fp {
namespace {

using namespace testing_physics;

const Vec3 kForward{0, 0, 1};

// A mesh placed under a parent, a ray, and where the ray should meet it.
struct PlacedMeshCase {
    const char* what;
    bool cube;  // else the quad
    // Position, turn in degrees about x, y and z, then scale. Parts left out leave the node
    // unturned and at scale 1.
    Placement parent;
    Placement child;
    Vec3 rayOrigin;
    Vec3 rayDirection;
    bool hits;
    // In world units from the ray's origin. This and the normal are compared only when hits is
    // true, so rows that miss carry zeros.
    float distance;
    Vec3 normal;
};

// Each row hangs the mesh under a parent, so both placements have to be combined. With the parent
// at z = 20 turned 90 degrees about y, a child at (0, 0, 5) lands at (5, 0, 20) and its front face
// is met at 20 - 0.5 = 19.5. Without the parent's turn it would sit at x = 0, which the row after
// that one rules out.
TEST(MeshCollider, HitsWhereTheNodeIsPlacedNow) {
    // Normals need the inverse of the scale, not the scale. The slanted quad's 45 degree turn
    // gives (-0.707, 0, -0.707); the parent's x scale of 2 halves x to -0.354, and normalising
    // yields (-0.447, 0, -0.894). Multiplying by the scale would yield (-0.894, 0, -0.447). A
    // scale of 0 has no inverse, so the squashed cube is expected to be missed.
    const PlacedMeshCase cases[] = {
        {"plain cube", true, {}, {{0, 0, 10}}, {0.1f, 0.2f, 0}, kForward, true, 9.5f, {0, 0, -1}},
        {"moved out of the way", true, {}, {{3, 0, 10}}, {0.1f, 0.2f, 0}, kForward, false, 0, {}},
        {"quad turned edge-on to the ray is met sideways", false, {}, {{0, 0, 10}, {0, 90, 0}},
         {-5, 0.2f, 10.1f}, {1, 0, 0}, true, 5.0f, {-1, 0, 0}},
        {"quad turned edge-on lets a ray along it pass", false, {}, {{0, 0, 10}, {0, 90, 0}},
         {0.3f, 0.2f, 0}, kForward, false, 0, {}},
        {"stretched sideways reaches the ray", true, {}, {{0, 0, 10}, {}, {4, 1, 1}}, {1.5f, 0.2f, 0}, kForward,
         true, 9.5f, {0, 0, -1}},
        {"stretched in depth comes nearer", true, {}, {{0, 0, 10}, {}, {1, 1, 4}}, {0.1f, 0.2f, 0}, kForward, true,
         8.0f, {0, 0, -1}},
        {"shrunk leaves the ray outside", true, {}, {{0, 0, 10}, {}, {0.1f, 0.1f, 0.1f}}, {0.2f, 0.1f, 0},
         kForward, false, 0, {}},
        // A slanted surface stretched unevenly: its normal is not the stretched local normal.
        {"slanted quad under an uneven parent scale", false, {{0, 0, 0}, {}, {2, 1, 1}}, {{0, 0, 0}, {0, 45, 0}},
         {0, 0.1f, -10}, kForward, true, 10.0f, {-0.4472136f, 0, -0.8944272f}},
        {"mirrored parent puts the child on the other side", true, {{0, 0, 0}, {}, {-1, 1, 1}}, {{3, 0, 10}},
         {-3.1f, 0.2f, 0}, kForward, true, 9.5f, {0, 0, -1}},
        {"mirrored parent leaves the unmirrored place empty", true, {{0, 0, 0}, {}, {-1, 1, 1}}, {{3, 0, 10}},
         {3.1f, 0.2f, 0}, kForward, false, 0, {}},
        {"turned parent carries the child", true, {{0, 0, 20}, {0, 90, 0}}, {{0, 0, 5}}, {5.1f, 0.2f, 0}, kForward,
         true, 19.5f, {0, 0, -1}},
        {"turned parent: the unturned place is empty", true, {{0, 0, 20}, {0, 90, 0}}, {{0, 0, 5}},
         {0.1f, 0.2f, 0}, kForward, false, 0, {}},
        {"scaled and turned parent", true, {{0, 0, 20}, {0, 0, 90}, {2, 2, 2}}, {{1, 0, 0}, {}, {1, 1, 1}},
         {0.1f, 2.2f, 0}, kForward, true, 19.0f, {0, 0, -1}},
        {"squashed to nothing hits nothing", true, {}, {{0, 0, 10}, {}, {1, 0, 1}}, {0.1f, 0.0f, 0}, kForward,
         false, 0, {}},
        {"a ray from behind meets the back", true, {}, {{0, 0, 10}}, {0.1f, 0.2f, 20}, -kForward, true, 9.5f,
         {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene per row keeps the previous row's target out of the ray's way.
        Harness h;
        Scene& s = h.emptyScene();
        Node* parent = s.createNode("parent");
        place(*parent, c.parent);
        Node* target = addMeshNode(s, "target", c.cube ? cubeMesh() : quadMesh(), c.child, parent);
        RaycastHit hit;
        bool hits = Physics::raycast(s, rayAlong(c.rayOrigin, c.rayDirection), 100.0f, hit);
        ASSERT_EQ(hits, c.hits);
        if (!hits) {
            EXPECT_EQ(hit.collider, nullptr);
            continue;
        }
        EXPECT_EQ(hit.node, target);
        EXPECT_EQ(hit.collider, target->getComponent<MeshCollider>());
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // The point has to agree with the distance, both measured in world space even when the
        // node is scaled.
        expectNear(hit.point, c.rayOrigin + glm::normalize(c.rayDirection) * c.distance);
        expectNear(hit.normal, c.normal);
    }
}

// The normal is turned to face the ray's origin whichever side is met, so one quad reports -z from
// the front and +z from behind.
TEST(MeshCollider, TrianglesCountFromBothSidesAndFromInside) {
    Harness h;
    Scene& s = h.emptyScene();
    addMeshNode(s, "quad", quadMesh(), {{0, 0, 10}});
    RaycastHit front, back;
    ASSERT_TRUE(Physics::raycast(s, rayAlong({0.1f, 0.2f, 0}, kForward), 100, front));
    ASSERT_TRUE(Physics::raycast(s, rayAlong({0.1f, 0.2f, 30}, -kForward), 100, back));
    EXPECT_NEAR(front.distance, 10, 1e-4f);
    EXPECT_NEAR(back.distance, 20, 1e-4f);
    expectNear(front.normal, {0, 0, -1});
    expectNear(back.normal, {0, 0, 1});

    // A mesh is a surface, not a solid: from inside the cube the ray meets its far wall.
    Harness h2;
    // The quad above lies at z = 10, exactly where the next ray starts, so the cube needs a scene
    // without it.
    Scene& s2 = h2.emptyScene();
    addMeshNode(s2, "cube", cubeMesh(), {{0, 0, 10}, {}, {2, 2, 2}});
    RaycastHit inside;
    ASSERT_TRUE(Physics::raycast(s2, rayAlong({0.1f, 0.2f, 10}, kForward), 100, inside));
    // Scale 2 puts the cube's walls 1 away from its middle, and a ray from z = 10 meets the far
    // one at z = 11.
    EXPECT_NEAR(inside.distance, 1.0f, 1e-4f);
    expectNear(inside.normal, {0, 0, -1});
}

struct BoxCase {
    const char* what;
    Placement placement;
    // In the node's own space, so it turns and scales with the node.
    Vec3 center;
    // Full edge lengths, not half, before the node's scale; the sign of a component makes no
    // difference.
    Vec3 size;
    Vec3 rayOrigin;
    Vec3 rayDirection;
    bool hits;
    float distance;
    Vec3 normal;
};

TEST(BoxCollider, HitsItsCentredSizedBoxWhereTheNodeIs) {
    // The 45 degree row in numbers: the box's near edge lies at x = 0, z = 10 - sqrt(2), about
    // 8.586. Its face recedes by as much as x grows, so a ray at x = 0.2 meets it 0.2 later, at
    // about 8.786, on the side whose normal leans to +x. In the scaled row, depth 2 times 3 is 6,
    // so the front is at 10 - 3 = 7.
    const BoxCase cases[] = {
        {"from the front", {{0, 0, 10}}, {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, kForward, true, 9, {0, 0, -1}},
        {"from the right", {{0, 0, 10}}, {0, 0, 0}, {2, 2, 2}, {10, 0.5f, 10}, {-1, 0, 0}, true, 9, {1, 0, 0}},
        {"from below", {{0, 0, 10}}, {0, 0, 0}, {2, 2, 2}, {0.5f, -10, 10}, {0, 1, 0}, true, 9, {0, -1, 0}},
        {"centre offset in the node's space", {{0, 0, 10}}, {0, 0, 3}, {2, 2, 2}, {0, 0, 0}, kForward, true, 12,
         {0, 0, -1}},
        {"centre offset turns with the node", {{0, 0, 10}, {0, 90, 0}}, {0, 0, 3}, {2, 2, 2}, {3, 0, 0}, kForward,
         true, 9, {0, 0, -1}},
        {"size is scaled by the node", {{0, 0, 10}, {}, {1, 1, 3}}, {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, kForward, true,
         7, {0, 0, -1}},
        {"negative size is the same box", {{0, 0, 10}}, {0, 0, 0}, {-2, 2, -2}, {0, 0, 0}, kForward, true, 9,
         {0, 0, -1}},
        {"turned 45 degrees shows an edge nearer", {{0, 0, 10}, {0, 45, 0}}, {0, 0, 0}, {2, 2, 2}, {0.2f, 0, 0},
         kForward, true, 10.0f - std::sqrt(2.0f) + 0.2f, {0.7071068f, 0, -0.7071068f}},
        {"passes beside", {{0, 0, 10}}, {0, 0, 0}, {2, 2, 2}, {1.5f, 0, 0}, kForward, false, 0, {}},
        {"parallel to a face, outside it", {{0, 0, 10}}, {0, 0, 0}, {2, 2, 2}, {-5, 1.5f, 10}, {1, 0, 0}, false, 0,
         {}},
        {"starting inside hits nothing", {{0, 0, 10}}, {0, 0, 0}, {2, 2, 2}, {0, 0, 10}, kForward, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Scene& s = h.emptyScene();
        Node* node = s.createNode("box");
        place(*node, c.placement);
        auto* box = node->addComponent<BoxCollider>();
        box->center = c.center;
        box->size = c.size;
        RaycastHit hit;
        bool hits = Physics::raycast(s, rayAlong(c.rayOrigin, c.rayDirection), 100, hit);
        ASSERT_EQ(hits, c.hits);
        if (!hits) continue;
        EXPECT_EQ(hit.collider, box);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        expectNear(hit.normal, c.normal);
    }
}

// Unlike a mesh, a box is not met from within. The room reaches 5 each way from the ray's start;
// it must be passed over without ending the search, or the wall at z = 20 would be lost.
TEST(BoxCollider, ARayStartingInsideStillReachesWhatIsBeyond) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* room = s.createNode("room");
    room->addComponent<BoxCollider>()->size = {10, 10, 10};
    Node* wall = addMeshNode(s, "wall", quadMesh(), {{0, 0, 20}, {}, {4, 4, 1}});
    EXPECT_EQ(firstHit(s, rayAlong({0.3f, 0.1f, 0}, kForward)), wall);
}

// The boxes of the slanted quad and the cube overlap along the ray, and the slanted quad's box
// starts nearer, but the cube's surface is the nearer one.
TEST(Raycast, NearestSurfaceWinsAndAllHitsComeSortedByDistance) {
    Harness h;
    Scene& s = h.emptyScene();
    // The nodes are created in an order that differs from their distances, so a result in creation
    // order would fail the sorting check below.
    Node* far = addMeshNode(s, "far", cubeMesh(), {{0, 0, 40}});
    Node* slanted = addMeshNode(s, "slanted", quadMesh(), {{0, 0, 15}, {0, 80, 0}, {20, 1, 1}});
    Node* box = s.createNode("box");
    box->setLocalPosition({0, 0, 30});
    // Keeps its default size and centre; the 29.5 expected below relies on a depth of 1 around the
    // node.
    box->addComponent<BoxCollider>();
    Node* near = addMeshNode(s, "near", cubeMesh(), {{0, 0, 10}});
    far->setTag("Far");
    near->setTag("Fossil");

    // x = 0 keeps the ray off the cube faces' diagonals and meets the slanted quad at its middle.
    const Ray ray = rayAlong({0, 0.2f, 0}, kForward);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(s, ray, 100, hit));
    EXPECT_EQ(hit.node, near);
    EXPECT_EQ(hit.tag, "Fossil");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

    auto all = Physics::raycastAll(s, ray, 100);
    // One entry per collider: the ray also leaves each cube through its back face, but only the
    // nearest meeting counts.
    ASSERT_EQ(all.size(), 4u);
    const Node* order[] = {near, slanted, box, far};
    const float distances[] = {9.5f, 15.0f, 29.5f, 39.5f};
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].node, order[i]);
        // Looser than elsewhere: on a surface turned 80 degrees, a small sideways error shifts the
        // distance by tan 80, about 5.7 times as much.
        EXPECT_NEAR(all[i].distance, distances[i], 2e-3f);
    }
    EXPECT_EQ(all.back().tag, "Far");

    // Taking the nearest away uncovers the next one.
    near->setActive(false);
    EXPECT_EQ(firstHit(s, ray), slanted);
}

TEST(Raycast, MaxDistanceLimitsTheRay) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* first = addMeshNode(s, "first", cubeMesh(), {{0, 0, 10}});  // front face at 9.5
    addMeshNode(s, "second", cubeMesh(), {{0, 0, 20}});
    const Ray ray = rayAlong({0.1f, 0.2f, 0}, kForward);
    // Limits just either side of a front face, 9.5 and 19.5, show that the cut is made at the
    // surface, not at the node's position. Zero length finds nothing, while infinity is a valid
    // length.
    const struct {
        float maxDistance;
        Node* nearest;
        size_t all;
    } cases[] = {
        {9.49f, nullptr, 0},
        {9.51f, first, 1},
        {19.51f, first, 2},
        {0.0f, nullptr, 0},
        {std::numeric_limits<float>::infinity(), first, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxDistance);
        EXPECT_EQ(firstHit(s, ray, c.maxDistance), c.nearest);
        EXPECT_EQ(Physics::raycastAll(s, ray, c.maxDistance).size(), c.all);
    }
}

TEST(Raycast, DirectionLengthDoesNotChangeDistances) {
    Harness h;
    Scene& s = h.emptyScene();
    addMeshNode(s, "cube", cubeMesh(), {{0, 0, 10}, {}, {1, 1, 3}});
    RaycastHit hit;
    // The limit and the result are world units, not multiples of the 40-long direction: depth 3
    // puts the front face at 10 - 1.5 = 8.5, within the limit of 9.
    ASSERT_TRUE(Physics::raycast(s, rayAlong({0.1f, 0.2f, 0}, {0, 0, 40}), 9.0f, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-4f);
    expectNear(hit.point, {0.1f, 0.2f, 8.5f});
}

TEST(Raycast, DegenerateRaysHitNothing) {
    Harness h;
    Scene& s = h.emptyScene();
    addMeshNode(s, "cube", cubeMesh(), {{0, 0, 10}, {}, {50, 50, 1}});
    // Spans z from -50 to 50, so a ray from z = -80 starts outside it and meets it after 30. The
    // cube's front follows at 89.5, still under 100.
    s.createNode("box")->addComponent<BoxCollider>()->size = {100, 100, 100};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        Ray ray;
        float maxDistance;
    } cases[] = {
        {"zero direction", {{0, 0, -80}, {0, 0, 0}}, 100},
        {"NaN in the direction", {{0, 0, -80}, {0, nan, 1}}, 100},
        {"infinite direction", {{0, 0, -80}, {0, 0, inf}}, 100},
        {"NaN in the origin", {{nan, 0, -80}, {0, 0, 1}}, 100},
        {"infinite origin", {{0, 0, -inf}, {0, 0, 1}}, 100},
        {"NaN length", {{0, 0, -80}, {0, 0, 1}}, nan},
        {"negative length", {{0, 0, -80}, {0, 0, 1}}, -5},
    };
    // Proves that both colliders are within reach, so the misses below come from the malformed
    // input and not from an empty path.
    const Ray sound = rayAlong({0.1f, 0.2f, -80}, kForward);
    EXPECT_EQ(Physics::raycastAll(s, sound, 100).size(), 2u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        // Fills the result with a real hit first, so the checks after it show that a failed query
        // clears old data instead of leaving it.
        ASSERT_TRUE(Physics::raycast(s, sound, 100, hit));
        EXPECT_FALSE(Physics::raycast(s, c.ray, c.maxDistance, hit));
        EXPECT_EQ(hit.collider, nullptr);
        EXPECT_EQ(hit.node, nullptr);
        EXPECT_TRUE(Physics::raycastAll(s, c.ray, c.maxDistance).empty());
    }
}

TEST(Raycast, LayerMaskSkipsOtherLayers) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* ui = addMeshNode(s, "ui model", cubeMesh(), {{0, 0, 10}});
    ui->setLayer(5);
    Node* behind = addMeshNode(s, "behind", cubeMesh(), {{0, 0, 20}});
    Node* odd = addMeshNode(s, "odd layer", cubeMesh(), {{0, 0, 5}});
    // Being nearest, this node would win under any mask that let it through. Clearing just bit 5
    // already drops it, because layer 40 has no bit of its own to match.
    odd->setLayer(40);  // outside 0..31: only the all-layers mask sees it
    const Ray ray = rayAlong({0.1f, 0.2f, 0}, kForward);
    EXPECT_EQ(firstHit(s, ray), odd);
    EXPECT_EQ(firstHit(s, ray, 100, Physics::layerBit(5)), ui);
    EXPECT_EQ(firstHit(s, ray, 100, ~Physics::layerBit(5)), behind);
    EXPECT_EQ(firstHit(s, ray, 100, 0u), nullptr);
}

}  // namespace
}  // namespace fp
