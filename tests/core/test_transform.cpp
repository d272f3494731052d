/*
 * Checks rotation maths and node placement against values worked out by hand. The first tests call
 * the quaternion functions directly; the others build nodes in an empty scene, set local or world
 * values and read back the other kind. No test steps a frame, so a change must show in the very
 * next read, through parents as well.
 */
#include <gtest/gtest.h>

#include "platform/core/Node.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

// Compares by component with a tolerance, since turns by 90 degrees leave small float errors where
// the exact result is 0.
void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Turning vector by euler, in degrees, must give expected.
struct EulerCase {
    Vec3 euler;
    Vec3 vector;
    Vec3 expected;
};

// Left-handed, degrees, z then x then y: a positive turn about +y takes forward (+z) to the right.
TEST(Transform, EulerAnglesTurnVectorsInZXYOrder) {
    // The single-axis cases fix the direction of turn, such as x 90 tipping forward down to -y.
    // The combined ones fix the order: with x before z, {90, 0, 90} would take (1,0,0) to (0,1,0)
    // instead of (0,0,1).
    const EulerCase cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // z first, then x: (1,0,0) -> (0,1,0) by z, then x 90 takes +y to +z.
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        // then y 90 takes +z to +x.
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        {{0, 180, 0}, {1, 0, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        expectNear(quatFromEuler(c.euler) * c.vector, c.expected);
    }
}

TEST(Transform, EulerRoundTripStaysInZeroTo360) {
    const Vec3 angles[] = {{10, 20, 30}, {-30, 200, 5}, {45, 0, 300}, {80, 170, 10}, {0, 90, 0}};
    for (const auto& e : angles) {
        // The angles themselves aren't compared, because different triples can describe one
        // rotation; they need only lie in range, so -30 may come back as 330.
        Vec3 back = eulerFromQuat(quatFromEuler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        Quat a = quatFromEuler(e), b = quatFromEuler(back);
        // A quaternion and its negative are the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Transform, WorldPlacementFollowsParents) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* parent = s.createNode("parent");
    parent->setLocalPosition({10, 0, 0});
    parent->setLocalEulerAngles({0, 90, 0});
    parent->setLocalScale({2, 2, 2});
    Node* child = s.createNode("child", parent);
    child->setLocalPosition({0, 0, 1});

    // Scale, then turn, then move: (0,0,1) becomes (0,0,2), then (2,0,0), then (12,0,0).
    expectNear(child->position(), {12, 0, 0});
    expectNear(child->forward(), {1, 0, 0});
    expectNear(child->right(), {0, 0, -1});
    expectNear(child->lossyScale(), {2, 2, 2});

    child->setPosition({10, 5, 0});
    // The way back: (10,5,0) less the parent's (10,0,0) is (0,5,0), the y turn leaves it alone,
    // and halving gives 2.5.
    expectNear(child->localPosition(), {0, 2.5f, 0});
    expectNear(parent->inverseTransformPoint(child->position()), child->localPosition());
}

TEST(Transform, RotateInWorldPremultipliesAndInSelfPostmultiplies) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* n = s.createNode("n");
    n->setLocalEulerAngles({0, 90, 0});  // forward now +x
    n->rotate({1, 0, 0}, 90, Space::World);
    // world x turn after the y turn: forward stays +x (it lies on the axis), up goes to +z.
    expectNear(n->forward(), {1, 0, 0});
    expectNear(n->up(), {0, 0, 1});

    Node* m = s.createNode("m");
    m->setLocalEulerAngles({0, 90, 0});
    // The new turn is applied before the old one: x 90 takes (0,0,1) to (0,-1,0), which the y turn
    // then leaves as it is.
    m->rotate({1, 0, 0}, 90, Space::Self);
    // own x axis is world -z: forward (+x) turns about -z... to -y.
    expectNear(m->forward(), {0, -1, 0});
}

TEST(Transform, ReparentKeepsWorldPlacementOrLocal) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* a = s.createNode("a");
    a->setLocalPosition({5, 0, 0});
    a->setLocalEulerAngles({0, 0, 90});
    a->setLocalScale({2, 1, 1});
    Node* b = s.createNode("b");
    b->setLocalPosition({1, 2, 3});
    b->setLocalEulerAngles({0, 30, 0});

    Vec3 worldPos = b->position();
    Vec3 worldForward = b->forward();
    // With true, the local values are recomputed so that b stays where it was in the world, even
    // under a turned and unevenly scaled parent.
    b->setParent(a, true);
    EXPECT_EQ(b->parent(), a);
    expectNear(b->position(), worldPos);
    expectNear(b->forward(), worldForward);

    Node* c = s.createNode("c");
    c->setLocalPosition({1, 0, 0});
    c->setParent(a, false);
    expectNear(c->localPosition(), {1, 0, 0});
    // With false the local values stay and the node moves: (1,0,0) scales to (2,0,0), turns to
    // (0,2,0) and ends at (5,2,0).
    expectNear(c->position(), a->transformPoint({1, 0, 0}));

    c->setParent(nullptr, true);
    EXPECT_EQ(c->parent(), nullptr);
    expectNear(c->position(), a->transformPoint({1, 0, 0}));
}

TEST(Transform, ReparentRefusesCycles) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* a = s.createNode("a");
    Node* b = s.createNode("b", a);
    // The call is refused and both links stay as they were; a loop would leave a walk up the
    // parents without an end.
    a->setParent(b);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* n = s.createNode("n");
    n->setLocalPosition({1, 1, 1});
    const Vec3 targets[] = {{1, 1, 10}, {-5, 1, 1}, {4, 5, 6}, {1, 10, 1}};
    for (const auto& t : targets) {
        n->lookAt(t);
        expectNear(n->forward(), glm::normalize(t - n->position()));
        // The target (1,10,1) is straight above the node, where world up no longer settles the
        // roll, so the roll checks are skipped there.
        if (std::abs(glm::normalize(t - n->position()).y) < 0.99f) {
            EXPECT_NEAR(n->right().y, 0.0f, 1e-4f);  // no roll
            EXPECT_GT(n->up().y, 0.0f);
        }
    }
}

TEST(Transform, FindBySlashPathAndName) {
    Harness h;
    Scene& s = h.emptyScene();
    Node* canvas = s.createNode("UI Canvas");
    Node* play = s.createNode("Panel_Play", canvas);
    Node* right = s.createNode("Panel_Right", play);
    Node* hint = s.createNode("Btn_Hint", right);
    hint->setActive(false);
    // The lookups find the node although it is hidden.
    EXPECT_EQ(play->find("Panel_Right/Btn_Hint"), hint);
    EXPECT_EQ(play->find("Panel_Right/Nope"), nullptr);
    EXPECT_EQ(s.find("Btn_Hint"), hint);
    EXPECT_EQ(s.findPath("UI Canvas/Panel_Play/Panel_Right"), right);
    // findChild looks at direct children, and the hint is a grandchild of this node.
    EXPECT_EQ(play->findChild("Btn_Hint"), nullptr);
    EXPECT_EQ(canvas->child(0), play);
    // An index past the last child gives nullptr.
    EXPECT_EQ(canvas->child(1), nullptr);
}

}  // namespace
}  // namespace fp
