/*
 * Builds small meshes and places them in a scene as mesh colliders, so ray cast tests can work out
 * the expected hits by hand. quadMesh and cubeMesh supply the shapes, a Placement says where one
 * goes, and addMeshNode joins the two into a node. firstHit then reduces a ray cast to the node it
 * meets. The meshes are one unit wide and centred on the origin, so a cube placed at z = 10 has
 * its front face at 9.5.
 */
#pragma once
// Small shapes built in code for the ray cast tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless/Harness.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"

namespace fp::testing_physics {

// Two triangles in the z = 0 plane covering -0.5..0.5 in x and y; its diagonal runs along x = y.
inline std::shared_ptr<Mesh> quadMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "quad";
    mesh->positions = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
    // Both triangles share the edge from corner 0 to corner 2, which is the diagonal.
    mesh->indices = {0, 1, 2, 0, 2, 3};
    mesh->recalculateBounds();
    return mesh;
}

// The cube from -0.5 to 0.5, twelve triangles turning clockwise seen from outside.
inline std::shared_ptr<Mesh> cubeMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "cube";
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f}) {
            // The two axes that span the face, in cyclic order: for axis 1 (y) they are 2 (z) and
            // 0 (x).
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 corners[4];
            const float us[4] = {-0.5f, -0.5f, 0.5f, 0.5f}, vs[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
            for (int i = 0; i < 4; ++i) {
                corners[i][axis] = side;
                corners[i][u] = us[i];
                corners[i][v] = vs[i];
            }
            Vec3 outward(0);
            outward[axis] = side;
            // A negative product means the corners turn the wrong way for this side. Swapping 1
            // and 3 reverses the turn and keeps the diagonal from 0 to 2. For axis 0 and side 0.5
            // the cross product is (-1, 0, 0), the product is -0.5, and the corners are swapped;
            // for side -0.5 they stay.
            if (glm::dot(glm::cross(corners[1] - corners[0], corners[2] - corners[0]), outward) < 0)
                std::swap(corners[1], corners[3]);
            // Read before the corners are appended, so it is the index of this face's first one.
            // Faces share no corners, which gives 24 positions and 36 indices.
            const auto base = static_cast<uint32_t>(mesh->positions.size());
            for (const Vec3& c : corners) mesh->positions.push_back(c);
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->indices.push_back(base + i);
        }
    mesh->recalculateBounds();
    return mesh;
}

// The defaults leave a node at the origin, unturned and at full size, so {{0, 0, 10}} sets just
// the position.
struct Placement {
    Vec3 position{0, 0, 0};
    Vec3 euler{0, 0, 0};
    Vec3 scale{1, 1, 1};
};

inline void place(Node& node, const Placement& p) {
    node.setLocalPosition(p.position);
    node.setLocalEulerAngles(p.euler);
    node.setLocalScale(p.scale);
}

inline Node* addMeshNode(Scene& scene, const std::string& name, std::shared_ptr<Mesh> mesh, const Placement& p = {},
                         Node* parent = nullptr) {
    Node* node = scene.createNode(name, parent);
    place(*node, p);
    // The mesh is shared, so one mesh passed to several calls serves several colliders, and a
    // later edit reaches them all.
    node->addComponent<MeshCollider>()->mesh = std::move(mesh);
    return node;
}

inline Ray rayAlong(const Vec3& origin, const Vec3& direction) { return Ray{origin, direction}; }

// The node a ray hits first, or nullptr.
inline Node* firstHit(Scene& scene, const Ray& ray, float maxDistance = 1000.0f,
                      uint32_t mask = Physics::kAllLayers) {
    RaycastHit hit;
    // The hit is read only when the cast succeeds; a miss becomes nullptr.
    return Physics::raycast(scene, ray, maxDistance, hit, mask) ? hit.node : nullptr;
}

inline void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace fp::testing_physics
