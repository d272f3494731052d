/*
 * Checks how a camera maps between world and screen, and how a scene picks its main camera. Nearly
 * every test builds a harness of a chosen screen size, adds a camera to an empty scene and
 * compares its conversions with values worked out by hand or by a second route. Screen points have
 * their origin at the bottom left, with y upwards and the view depth in z. The later tests change
 * tags, activity and depth and look the cameras up again after each change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "platform/render/Camera.h"

namespace fp {
namespace {

using test::expectNear;

struct ScreenCase {
    int width;
    int height;
    float halfWidthAtZ300;  // of the puzzle camera's view
};
constexpr ScreenCase kScreens[] = {{1280, 720, 307.9f}, {1024, 768, 230.9f}, {2560, 1080, 410.6f}};

// The tag is what makes the camera a candidate for Camera::main, so tests that need an ineligible
// camera create the node themselves.
Camera* addCamera(Scene& scene, const char* name = "Main Camera") {
    Node* n = scene.createNode(name);
    n->setTag("MainCamera");
    return n->addComponent<Camera>();
}

// The puzzle camera: at the origin, looking along +z, 60 degrees vertically.
TEST(Camera, PuzzleCameraShowsYFromMinus173To173AtZ300OnEveryScreen) {
    // Half of the 60 degree view lies on each side of the axis, so the half height at distance 300
    // is 300 * tan(30°), about 173.2.
    const float halfHeight = 300.0f * std::tan(30.0f * kDegToRad);
    EXPECT_NEAR(halfHeight, 173.2f, 0.05f);
    for (const auto& screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
        Harness h(test::renderHarness(screen.width, screen.height));
        Camera* camera = addCamera(h.emptyScene());
        float w = static_cast<float>(screen.width), ht = static_cast<float>(screen.height);

        expectNear(camera->worldToScreenPoint({0, halfHeight, 300}), {w / 2, ht, 300}, 0.05f);
        expectNear(camera->worldToScreenPoint({0, -halfHeight, 300}), {w / 2, 0, 300}, 0.05f);
        expectNear(camera->screenToWorldPoint({w / 2, ht, 300}), {0, halfHeight, 300}, 0.01f);
        // Sideways the view follows the screen's shape.
        expectNear(camera->screenToWorldPoint({0, 0, 300}), {-screen.halfWidthAtZ300, -halfHeight, 300}, 0.1f);
    }
}

TEST(Camera, NarrowScreensWidenTheViewToKeepTheWidthOfTheMinimumAspect) {
    Harness h(test::renderHarness(1024, 768));
    Camera* camera = addCamera(h.emptyScene());
    camera->minAspect = 16.0f / 9.0f;
    // At 4:3 the tangent of the half angle grows by (16/9) / (4/3) = 1.333: 0.577 becomes 0.770,
    // whose angle is 37.6 degrees, so the full view is 75.2.
    EXPECT_NEAR(camera->effectiveFieldOfView(), 75.2f, 0.1f);
    // The right screen edge still reaches x 308 at z 300, as on a 16:9 screen.
    EXPECT_NEAR(camera->screenToWorldPoint({1024, 384, 300}).x, 308.0f, 0.2f);

    h.resize(2560, 1080);  // wider than the minimum: the vertical view is kept
    EXPECT_FLOAT_EQ(camera->effectiveFieldOfView(), 60.0f);
}

struct ProjectionCase {
    Camera::Projection projection;
    const char* name;
};

// A world point goes to the screen and comes back; the ray through its screen point passes it.
TEST(Camera, WorldToScreenToWorldRoundTripsForBothProjections) {
    const ProjectionCase projections[] = {{Camera::Projection::Perspective, "perspective"},
                                          {Camera::Projection::Orthographic, "orthographic"}};
    const Vec3 points[] = {{0, 0, 300}, {120, -80, 250}, {-300, 170, 300}, {5, 3, 12}, {-40, -60, 900}};
    for (const auto& screen : kScreens)
        for (const auto& p : projections) {
            Harness h(test::renderHarness(screen.width, screen.height));
            Camera* camera = addCamera(h.emptyScene());
            camera->projection = p.projection;
            camera->orthographicSize = 200;
            // A turned, moved camera so that the test sees more than the identity.
            camera->node()->setPosition({30, -20, -50});
            camera->node()->setEulerAngles({10, -15, 5});
            for (const Vec3& world : points) {
                SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height << " " << p.name << " "
                                                << world.x << "," << world.y << "," << world.z);
                Vec3 screenPoint = camera->worldToScreenPoint(world);
                // Screen z is the distance along the camera's forward axis, not the straight
                // distance to the point, so a point off to the side has a depth smaller than its
                // distance.
                float depth = glm::dot(world - camera->node()->position(), camera->node()->forward());
                EXPECT_NEAR(screenPoint.z, depth, 1e-2f);
                expectNear(camera->screenToWorldPoint(screenPoint), world, 2e-2f);

                Ray ray = camera->screenPointToRay(screenPoint);
                EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
                // With a direction of unit length this dot product is the distance along the ray
                // at which the point should lie. It must be positive, or the ray would run away
                // from the point.
                float along = glm::dot(world - ray.origin, ray.direction);
                EXPECT_GT(along, 0);
                expectNear(ray.getPoint(along), world, 2e-2f);
            }
        }
}

TEST(Camera, ScreenOriginIsBottomLeftAndRaysStartOnTheNearPlane) {
    Harness h(test::renderHarness());
    Camera* camera = addCamera(h.emptyScene());
    Vec3 bottomLeft = camera->screenToWorldPoint({0, 0, 10});
    EXPECT_LT(bottomLeft.x, 0);
    EXPECT_LT(bottomLeft.y, 0);
    // The middle of the default 1280 x 720 screen. With an unturned camera at the origin, the ray
    // runs straight along +z and starts at nearClip, not at the camera itself.
    Ray centre = camera->screenPointToRay({640, 360, 0});
    expectNear(centre.origin, {0, 0, camera->nearClip}, 1e-5f);
    expectNear(centre.direction, {0, 0, 1}, 1e-6f);
}

TEST(Camera, ProjectionMatrixAgreesWithScreenConversion) {
    Harness h(test::renderHarness(2560, 1080));
    Camera* camera = addCamera(h.emptyScene());
    camera->node()->setPosition({0, 50, -100});
    camera->lookAt({0, 0, 300});
    for (auto projection : {Camera::Projection::Perspective, Camera::Projection::Orthographic}) {
        camera->projection = projection;
        camera->orthographicSize = 150;
        const Vec3 world(70, -40, 280);
        Vec4 clip = camera->projectionMatrix() * camera->viewMatrix() * Vec4(world, 1);
        // Dividing by w gives the perspective foreshortening; for the orthographic matrix w is 1
        // and nothing changes.
        Vec3 ndc = Vec3(clip) / clip.w;
        Vec3 viewport = camera->worldToViewportPoint(world);
        // Normalised coordinates run from -1 to 1 and the viewport from 0 to 1, so -1 maps to 0, 0
        // to 0.5 and 1 to 1.
        EXPECT_NEAR(ndc.x * 0.5f + 0.5f, viewport.x, 1e-4f);
        EXPECT_NEAR(ndc.y * 0.5f + 0.5f, viewport.y, 1e-4f);
        // A depth strictly between -1 and 1 places the point between the near and far planes.
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

TEST(Camera, LookAtPutsTheTargetInTheMiddleOfTheScreen) {
    Harness h(test::renderHarness());
    Camera* camera = addCamera(h.emptyScene());
    camera->node()->setPosition({100, 80, -60});
    const Vec3 target(-20, 5, 300);
    camera->lookAt(target);
    Vec3 screenPoint = camera->worldToScreenPoint(target);
    EXPECT_NEAR(screenPoint.x, 640, 1e-2f);
    EXPECT_NEAR(screenPoint.y, 360, 1e-2f);
    // A centred target lies on the forward axis, so here its depth equals the full distance: the
    // offset (-120, -75, 360) is about 386.8 long.
    EXPECT_NEAR(screenPoint.z, glm::length(target - Vec3(100, 80, -60)), 1e-2f);
}

TEST(Camera, MainIsTheActiveEnabledCameraOnAMainCameraNode) {
    Harness h(test::renderHarness());
    Scene& scene = h.emptyScene();
    Node* untagged = scene.createNode("UI Camera");
    // This camera has the highest depth in the test but no MainCamera tag, so it must never become
    // the main one.
    untagged->addComponent<Camera>()->depth = 5;
    EXPECT_EQ(Camera::main(scene), nullptr);

    Camera* first = addCamera(scene, "First");
    Camera* second = addCamera(scene, "Second");
    second->depth = -1;
    // Both tagged cameras are eligible here, and the lower depth of the second does not put it
    // ahead of the first.
    EXPECT_EQ(Camera::main(scene), first);
    first->node()->setActive(false);
    EXPECT_EQ(Camera::main(scene), second);
    second->setEnabled(false);
    EXPECT_EQ(Camera::main(scene), nullptr);

    second->setEnabled(true);
    first->node()->setActive(true);
    auto ordered = Camera::allByDepth(scene);
    ASSERT_EQ(ordered.size(), 3u);
    // The order is by rising depth: -1, then the first camera's untouched default, then 5. The
    // list needs no tag, so the UI camera is in it too.
    EXPECT_EQ(ordered[0], second);
    EXPECT_EQ(ordered[1], first);
    EXPECT_EQ(ordered[2]->node()->name(), "UI Camera");
}

// Cameras are found again after each change of tags, of the hierarchy and of destruction.
TEST(Camera, MainFollowsRetaggingAndDestroyedCameras) {
    Harness h(test::renderHarness());
    Scene& scene = h.emptyScene();
    Camera* first = addCamera(scene, "First");
    Camera* other = scene.createNode("Other")->addComponent<Camera>();
    EXPECT_EQ(Camera::main(scene), first);
    first->node()->setTag("Untagged");
    other->node()->setTag("MainCamera");
    // The swapped tags must count at once, with no step in between.
    EXPECT_EQ(Camera::main(scene), other);
    scene.destroy(other->node());
    // The lookups after the destruction are made once a step has run, so the test says nothing
    // about the time before it.
    h.step();
    EXPECT_EQ(Camera::main(scene), nullptr);
    // The camera left is the first one: it lost its tag and cannot be main, but it still counts
    // here.
    ASSERT_EQ(Camera::allByDepth(scene).size(), 1u);
    Camera* added = addCamera(scene, "Added");
    EXPECT_EQ(Camera::main(scene), added);
    EXPECT_EQ(Camera::allByDepth(scene).size(), 2u);
}

TEST(Camera, CullingMaskSelectsLayers) {
    Camera camera;
    // Bit n of the mask stands for layer n, so this value lets through layer 5 alone. The mask
    // test needs neither a node nor a scene, hence the bare camera.
    camera.cullingMask = 1u << 5;
    EXPECT_TRUE(camera.drawsLayer(5));
    EXPECT_FALSE(camera.drawsLayer(0));
    EXPECT_FALSE(camera.drawsLayer(40));  // out of range, not undefined
    EXPECT_FALSE(camera.drawsLayer(-1));
}

}  // namespace
}  // namespace fp
