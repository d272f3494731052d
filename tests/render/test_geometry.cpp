/*
 * Checks planes, boxes and meshes against values small enough to work out by hand. The ray tests
 * run a table of named cases through one loop, and SCOPED_TRACE puts the case's name into a
 * failure message. The tests share no state and need neither a scene nor a window.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/render/Geometry.h"
#include "platform/render/Mesh.h"

namespace fp {
namespace {

using test::expectNear;

// The expected enter counts for misses too: negative when the plane lies behind the ray, 0 when
// the ray is parallel.
struct PlaneRayCase {
    const char* name;
    Ray ray;
    bool hits;
    float enter;
};

// The drag plane of the puzzle: z = 300, facing the camera.
TEST(Plane, RaycastCountsOnlyHitsInFrontOfTheRay) {
    const Plane plane(Vec3(0, 0, -1), Vec3(0, 0, 300));
    // The slanted ray has direction (0.6, 0, 0.8), so it reaches z = 300 after 300 / 0.8 = 375
    // units.
    const PlaneRayCase cases[] = {
        {"straight ahead", {{0, 0, 0}, {0, 0, 1}}, true, 300},
        {"slanted", {{0, 0, 0}, glm::normalize(Vec3(3, 0, 4))}, true, 375},
        {"from behind the plane", {{0, 0, 400}, {0, 0, -1}}, true, 100},
        {"pointing away", {{0, 0, 0}, {0, 0, -1}}, false, -300},
        {"plane behind the origin", {{0, 0, 500}, {0, 0, 1}}, false, -200},
        {"parallel", {{0, 0, 0}, {1, 0, 0}}, false, 0},
        {"parallel in the plane", {{0, 0, 300}, {0, 1, 0}}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects this value, so a raycast that leaves enter unwritten on a miss fails.
        float enter = 12345;
        EXPECT_EQ(plane.raycast(c.ray, enter), c.hits);
        EXPECT_NEAR(enter, c.enter, 1e-3f);
    }
}

TEST(Plane, ConstructorsNormaliseAndAgree) {
    // With the normal scaled to (0, 0, -1), minus its dot product with the point gives distance
    // 300; the 7 and 8 lie within the plane and drop out. At z = 310 the signed distance is -310 +
    // 300 = -10.
    Plane throughPoint(Vec3(0, 0, -5), Vec3(7, 8, 300));
    Plane byDistance(Vec3(0, 0, -2), 300);
    expectNear(throughPoint.normal, {0, 0, -1}, 1e-6f);
    EXPECT_NEAR(throughPoint.distance, byDistance.distance, 1e-4f);
    EXPECT_NEAR(throughPoint.getDistanceToPoint({0, 0, 0}), 300, 1e-3f);
    EXPECT_NEAR(throughPoint.getDistanceToPoint({0, 0, 310}), -10, 1e-3f);
}

TEST(Bounds, TransformedEnclosesTheTurnedScaledMovedBox) {
    Bounds box{{-1, -2, -3}, {1, 2, 3}};
    // Read from the right: scale, turn, move. Moving first would swing the offset of 10 round with
    // the turn.
    Mat4 m = glm::translate(Mat4(1), Vec3(10, 0, 0)) * glm::mat4_cast(angleAxis(90, {0, 1, 0})) *
             glm::scale(Mat4(1), Vec3(2, 1, 1));
    Bounds out = box.transformed(m);
    // x extent 2*1 turns into z, z extent 3 into x.
    expectNear(out.min, {7, -2, -2}, 1e-4f);
    expectNear(out.max, {13, 2, 2}, 1e-4f);

    // The corner (1, -1) turns to (1.414, 0) while (-1, -1) and (1, 1) land on x = 0, so turning
    // just min and max would lose the width.
    Mat4 turn45 = glm::mat4_cast(angleAxis(45, {0, 0, 1}));
    Bounds square = Bounds{{-1, -1, 0}, {1, 1, 0}}.transformed(turn45);
    EXPECT_NEAR(square.max.x, std::sqrt(2.0f), 1e-4f);
}

TEST(Bounds, RayIntersectionWithinReach) {
    // The faces belong to the box: the ray along x = 10 still hits.
    const Bounds box{{-10, -10, 290}, {10, 10, 310}};
    struct Case {
        const char* name;
        Ray ray;
        float maxDistance;
        bool hits;
        float distance;
    } cases[] = {
        {"ahead", {{0, 0, 0}, {0, 0, 1}}, 1000, true, 290},
        {"too short", {{0, 0, 0}, {0, 0, 1}}, 200, false, 0},
        {"beside", {{0, 20, 0}, {0, 0, 1}}, 1000, false, 0},
        {"behind", {{0, 0, 400}, {0, 0, 1}}, 1000, false, 0},
        {"from inside", {{0, 0, 300}, {1, 0, 0}}, 1000, true, 0},
        {"grazing an edge", {{10, 0, 0}, {0, 0, 1}}, 1000, true, 290},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float distance = -1;
        ASSERT_EQ(box.intersects(c.ray, c.maxDistance, distance), c.hits);
        if (c.hits) {
            EXPECT_NEAR(distance, c.distance, 1e-3f);
        }
    }
}

TEST(Mesh, NormalsPointOutOfClockwiseFrontFacesAndBoundsFollowPositions) {
    Mesh mesh;
    // Seen from the camera (looking along +z) this triangle turns clockwise: its front faces -z.
    mesh.positions = {{0, 0, 5}, {0, 1, 5}, {1, 0, 5}};
    mesh.indices = {0, 1, 2, 0, 1, 7};  // a damaged second triangle is skipped
    // The edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1).
    mesh.recalculateNormals();
    ASSERT_EQ(mesh.normals.size(), 3u);
    for (const Vec3& n : mesh.normals) expectNear(n, {0, 0, -1}, 1e-6f);

    mesh.recalculateBounds();
    expectNear(mesh.bounds.min, {0, 0, 5}, 0);
    expectNear(mesh.bounds.max, {1, 1, 5}, 0);
    // Without positions the box must shrink to zero size, not keep its old extent.
    mesh.positions.clear();
    mesh.recalculateBounds();
    expectNear(mesh.bounds.size(), {0, 0, 0}, 0);
}

}  // namespace
}  // namespace fp
