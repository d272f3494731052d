/*
 * Checks the triangle search behind mesh raycasts against a plain loop over the triangles, on
 * random soup and on a regular height field, then sends axis-parallel rays into a smaller field.
 * One generator is passed by reference through shape building and ray making, so the order and
 * number of draws decide every later shape and ray.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "PhysicsFixture.h"

namespace fp {
namespace {

using namespace testing_physics;

// A small fixed-sequence generator, so every standard library gives the same shapes.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : m_state(seed) {}
    float next(float lo, float hi) {
        // Unsigned arithmetic wraps at 32 bits by definition, which the sequence relies on.
        // Dropping the low 8 bits, the least random ones in such a generator, leaves 24, which a
        // float holds exactly; dividing by 2^24 gives a fraction from 0 up to but not including 1.
        m_state = m_state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(m_state >> 8) / 16777216.0f;
    }
    // Braces fix the order of the three draws as x, y, z; in a parenthesised call, compilers could
    // order them differently and the shapes would vary.
    Vec3 inBox(float half) { return {next(-half, half), next(-half, half), next(-half, half)}; }

private:
    uint32_t m_state;
};

// Overlapping triangles of all sizes and slants: rays meet several, so the search order matters.
std::shared_ptr<Mesh> triangleSoup(int count, Lcg& rng) {
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < count; ++i) {
        Vec3 centre = rng.inBox(20);
        float size = rng.next(0.2f, 6.0f);
        for (int k = 0; k < 3; ++k) {
            mesh->positions.push_back(centre + rng.inBox(size));
            // Corners are not shared: each triangle owns three new positions, so the indices
            // simply count up.
            mesh->indices.push_back(static_cast<uint32_t>(mesh->positions.size() - 1));
        }
    }
    return mesh;
}

// A bumpy height field, like a park terrain: long thin runs of triangles side by side.
std::shared_ptr<Mesh> bumpyGround(int cells) {
    auto mesh = std::make_shared<Mesh>();
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float fx = static_cast<float>(x), fz = static_cast<float>(z);
            mesh->positions.push_back({fx - cells / 2.0f, std::sin(fx * 0.7f) * std::cos(fz * 0.4f) * 2.0f,
                                       fz - cells / 2.0f});
        }
    const auto row = static_cast<uint32_t>(cells + 1);
    for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z)
        for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x) {
            // Positions were stored with x running fastest. For 20 cells a row holds 21, so the
            // cell at x = 2, z = 1 has a = 23, b = 44, c = 45, d = 24. Both triangles are wound to
            // face up.
            uint32_t a = z * row + x, b = a + row, c = b + 1, d = a + 1;
            mesh->indices.insert(mesh->indices.end(), {a, b, c, a, c, d});
        }
    return mesh;
}

// Every triangle tried in turn, both faces: what the tree must agree with.
bool nearestByTryingAll(const Mesh& mesh, const Ray& ray, float maxDistance, float& nearest) {
    bool found = false;
    // Serves as both length limit and best so far, so one comparison below covers the two.
    nearest = maxDistance;
    // Adding to i, rather than subtracting from size(), keeps an empty mesh from wrapping around
    // to a huge count.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vec3& a = mesh.positions[mesh.indices[i]];
        Vec3 e1 = mesh.positions[mesh.indices[i + 1]] - a;
        Vec3 e2 = mesh.positions[mesh.indices[i + 2]] - a;
        Vec3 p = glm::cross(ray.direction, e2);
        double det = glm::dot(e1, p);
        // Near zero means the ray runs along the triangle's plane or the triangle has no area.
        // Taking the absolute value keeps both faces.
        if (std::abs(det) < 1e-12) continue;
        Vec3 s = ray.origin - a;
        double u = glm::dot(s, p) / det;
        Vec3 q = glm::cross(s, e1);
        double v = glm::dot(ray.direction, q) / det;
        double t = glm::dot(e2, q) / det;
        // u and v place the hit within the triangle; t is a world distance only because the
        // callers' directions have unit length.
        if (u < 0 || v < 0 || u + v > 1 || t < 0 || t > nearest) continue;
        nearest = static_cast<float>(t);
        found = true;
    }
    return found;
}

void expectTreeAgreesWithTryingAll(const std::shared_ptr<Mesh>& mesh, Lcg& rng, int rays, float spread) {
    Harness h;
    Scene& s = h.emptyScene();
    // Added without a placement, so world and mesh coordinates coincide and the loop can use the
    // raw positions.
    addMeshNode(s, "shape", mesh);
    int hits = 0;
    for (int i = 0; i < rays; ++i) {
        // Braces again fix the draw order: origin first, then direction.
        Ray ray{rng.inBox(spread), glm::normalize(rng.inBox(1.0f))};
        const float maxDistance = rng.next(5.0f, 80.0f);
        float expected;
        bool expectHit = nearestByTryingAll(*mesh, ray, maxDistance, expected);
        RaycastHit hit;
        bool gotHit = Physics::raycast(s, ray, maxDistance, hit);
        SCOPED_TRACE(testing::Message() << "ray " << i);
        ASSERT_EQ(gotHit, expectHit);
        if (gotHit) {
            ++hits;
            EXPECT_NEAR(hit.distance, expected, 1e-3f);
        }
    }
    // The comparison means little unless plenty of rays actually hit.
    EXPECT_GT(hits, rays / 4);
}

TEST(TriangleTree, FindsTheSameNearestHitAsTryingEveryTriangle) {
    Lcg rng(7);
    {
        SCOPED_TRACE("triangle soup");
        expectTreeAgreesWithTryingAll(triangleSoup(1500, rng), rng, 400, 30);
    }
    {
        SCOPED_TRACE("bumpy ground");
        auto ground = bumpyGround(40);
        expectTreeAgreesWithTryingAll(ground, rng, 400, 12);
    }
}

TEST(TriangleTree, RaysStraightDownTheAxesOfAGridStillHit) {
    // Rays parallel to two axes give the box tests zero direction components.
    Harness h;
    Scene& s = h.emptyScene();
    addMeshNode(s, "ground", bumpyGround(20));
    // The field spans -10 to 10, so these rays all land on it. Heights stay within 2 of zero,
    // putting hits 8 to 12 below the start, inside the limit of 20.
    for (float x = -9.3f; x < 9.5f; x += 1.7f)
        for (float z = -9.1f; z < 9.5f; z += 2.3f) {
            SCOPED_TRACE(testing::Message() << x << ", " << z);
            RaycastHit hit;
            ASSERT_TRUE(Physics::raycast(s, {{x, 10, z}, {0, -1, 0}}, 20, hit));
            EXPECT_NEAR(hit.point.y, 10 - hit.distance, 1e-4f);
            EXPECT_GT(hit.normal.y, 0.0f);
        }
}

}  // namespace
}  // namespace fp
