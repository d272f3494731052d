/*
 * Generates the meshes that window tests draw and puts ready-made pieces into their scenes. The
 * square and the ball are built on the CPU with the same winding, and their bounds are computed
 * last, once the positions are final. The skinning helpers take such a mesh and tie every vertex
 * to a single joint. The wall and its balls go through the fixture's addMesh, so a window must be
 * open and its scene set before they are added.
 */
#include "WindowFixture.h"

#include <cmath>

namespace fp::test {

std::shared_ptr<Mesh> squareMesh(float size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "square";
    float h = size * 0.5f;
    // Bottom left, top left, top right, bottom right: clockwise from the front.
    mesh->positions = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
    mesh->normals.assign(4, Vec3(0, 0, -1));
    mesh->uvs = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    mesh->recalculateBounds();
    return mesh;
}

// Lays out rings + 1 rows of segments + 1 vertices; the last column repeats the first one's
// positions. The default 16 by 24 gives 17 * 25 = 425 vertices and 16 * 24 * 6 = 2304 indices.
std::shared_ptr<Mesh> ballMesh(float radius, int rings, int segments) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "ball";
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            mesh->positions.push_back(n * radius);
            mesh->normals.push_back(n);
        }
    }
    auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            mesh->indices.insert(mesh->indices.end(), {a, b, c, a, c, d});
        }
    // Whichever way these turn, keep the front facing outwards (clockwise seen from outside).
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        Vec3 p0 = mesh->positions[mesh->indices[t]], p1 = mesh->positions[mesh->indices[t + 1]],
             p2 = mesh->positions[mesh->indices[t + 2]];
        // The ball is centred on the origin, so the sum of the corners points outwards. A face
        // normal against it means the triangle is turned inwards, and swapping two indices
        // reverses it.
        if (glm::dot(glm::cross(p1 - p0, p2 - p0), p0 + p1 + p2) < 0) std::swap(mesh->indices[t + 1], mesh->indices[t + 2]);
    }
    mesh->recalculateBounds();
    return mesh;
}

SkinnedMeshRenderer* addSkinnedSquare(Node& body, Node& joint, float size, const Material& look) {
    return addSkinnedMesh(body, joint, squareMesh(size), look);
}

SkinnedMeshRenderer* addSkinnedMesh(Node& body, Node& joint, std::shared_ptr<Mesh> mesh, const Material& look) {
    // Writes into the mesh passed in, so anyone else holding it sees the change. Each vertex gives
    // its full weight to joint 0, the only entry in the joints list below.
    mesh->joints.assign(mesh->positions.size(), glm::u16vec4(0, 0, 0, 0));
    mesh->weights.assign(mesh->positions.size(), Vec4(1, 0, 0, 0));
    auto* skin = body.addComponent<SkinnedMeshRenderer>();
    skin->mesh = mesh;
    skin->setMaterial(look);
    skin->joints = {&joint};
    skin->inverseBindMatrices = {Mat4(1.0f)};
    return skin;
}

WindowTest::ManyPlaces WindowTest::addWallAndManyPlaces() {
    addMesh("Wall", squareMesh(600), {0, 0, 400}, unlit({0.9f, 0.8f, 0.6f, 1}));
    const auto ball = ballMesh(40, 60, 80);
    ManyPlaces places;
    for (int i = 0; i < 6; ++i) {
        // Runs from (-100, 0, 250) to (100, 20, 300). Centres 40 apart with a radius of 40 make
        // neighbours overlap, and the farthest ball ends at z = 340, short of the wall at 400.
        const Vec3 at(-100.0f + 40.0f * static_cast<float>(i), 20.0f * static_cast<float>(i % 2),
                      250.0f + 10.0f * static_cast<float>(i));
        places.nodes.push_back(addMesh("Place " + std::to_string(i), ball, at,
                                       unlit({0.8f, 0.6f, 0.5f, 0.9f}, BlendMode::Transparent)));
        places.triangles += static_cast<long>(ball->triangleCount());
    }
    return places;
}

}  // namespace fp::test
