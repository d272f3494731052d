/*
 * Times ray casts against a field of moving mesh colliders, and the building of one collider's
 * triangle tree. PuzzleField sets up the scene, the resting places and a fixed set of rays once;
 * each timed pass then calls moveEverything() and casts every ray, so the cost of moving the nodes
 * is part of the figure. Positions, shapes and rays all come from formulas on the index, which
 * makes runs comparable. The harness is never stepped: nodes are moved directly between casts.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/Harness.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"

namespace fp {
namespace {

// A lumpy ball of about `rings * segments * 2` triangles, standing in for a fossil piece.
std::shared_ptr<Mesh> lumpyBall(int rings, int segments, float lumpiness) {
    // Both counts must be at least 1, since they are divisors below. With 20 rings and 25 segments
    // this gives 21 * 26 = 546 points and 20 * 25 * 2 = 1,000 triangles.
    auto mesh = std::make_shared<Mesh>();
    for (int r = 0; r <= rings; ++r) {
        float theta = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
        // Runs to segments inclusive, so the last point of a row repeats the first one's place.
        // The index code can then use s + 1 without wrapping round.
        for (int s = 0; s <= segments; ++s) {
            float phi = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
            float radius = 0.5f + lumpiness * std::sin(theta * 5.0f) * std::cos(phi * 3.0f);
            mesh->positions.push_back(
                {radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta) * 1.6f,
                 radius * std::sin(theta) * std::sin(phi)});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // Corners of one grid cell: a and d on this row, b and c on the next. With 25 segments
            // a row is 26 points, so r = 1, s = 2 gives a = 28, b = 54, c = 55, d = 29. At the two
            // poles a whole row falls on practically one point, so one triangle of each cell there
            // has next to no area.
            uint32_t a = r * row + s, b = a + row, c = b + 1, d = a + 1;
            mesh->indices.insert(mesh->indices.end(), {a, b, c, a, c, d});
        }
    mesh->recalculateBounds();
    return mesh;
}

// The puzzle's layout: a turning model at z 300 carrying 200 pieces of ~1,000 triangles
// spread like the loose pieces, each piece also drifting a little every frame. Ten rays a
// frame from the camera at the origin, as many fingers and repeated tests would cast.
struct PuzzleField {
    // Declaration order matters here: scene refers into harness and model is created from scene,
    // and members are initialised from top to bottom.
    Harness harness;
    Scene& scene = harness.emptyScene("bench");
    Node* model = scene.createNode("PuzzleObject");
    std::vector<Node*> pieces;
    std::vector<Vec3> homes;
    std::vector<Ray> rays;
    float time = 0;

    PuzzleField() {
        model->setLocalPosition({0, 0, 300});
        for (int i = 0; i < 200; ++i) {
            Node* piece = scene.createNode("Piece_" + std::to_string(i), model);
            const float fi = static_cast<float>(i);
            // Scatters the pieces over x -240 to 240, y -120 to 120 and z -30 to 30 around the
            // model. Piece 10, for example: 370 - 240 = 130, 530 mod 240 - 120 = -70, 170 mod 60 -
            // 30 = 20.
            Vec3 home{std::fmod(fi * 37.0f, 480.0f) - 240.0f, std::fmod(fi * 53.0f, 240.0f) - 120.0f,
                      std::fmod(fi * 17.0f, 60.0f) - 30.0f};
            piece->setLocalPosition(home);
            piece->setLocalEulerAngles({fi * 7.0f, fi * 13.0f, 0});
            piece->setLocalScale({18.0f + std::fmod(fi, 5.0f), 14.0f, 22.0f});
            piece->setTag("Fossil");
            // Each piece gets a mesh of its own, with a lumpiness from 0.04 to 0.052, so no two
            // colliders share mesh data.
            piece->addComponent<MeshCollider>()->mesh = lumpyBall(20, 25, 0.04f + 0.002f * std::fmod(fi, 7.0f));
            pieces.push_back(piece);
            homes.push_back(home);
        }
        for (int r = 0; r < 10; ++r) {
            const float fr = static_cast<float>(r);
            // Targets lie on the plane z = 300 within the spread of the pieces. None is farther
            // than about 395 from the origin, so the casts' range of 500 reaches past that plane.
            Vec3 target{std::sin(fr * 2.1f) * 230.0f, std::cos(fr * 1.3f) * 115.0f, 300.0f};
            rays.push_back({{0, 0, 0}, glm::normalize(target)});
        }
    }

    // Advances by a fixed 1/60 whatever the real time taken. Offsets are added to homes rather
    // than to the current position, so a piece circles its resting place at radius 3 and can't
    // wander off over many iterations.
    void moveEverything() {
        time += 1.0f / 60.0f;
        model->setLocalEulerAngles({0, std::sin(time) * 40.0f, 0});
        for (size_t i = 0; i < pieces.size(); ++i) {
            const float phase = time * 2.0f + static_cast<float>(i);
            pieces[i]->setLocalPosition(homes[i] + Vec3(std::sin(phase) * 3.0f, std::cos(phase) * 3.0f, 0));
        }
    }
};

void BM_TenRaysAmong200MovingMeshColliders(benchmark::State& state) {
    PuzzleField field;
    int hits = 0;
    for (auto _ : state) {
        field.moveEverything();
        for (const Ray& ray : field.rays) {
            RaycastHit hit;
            // Counts rays that hit something, so a frame adds at most 10.
            if (Physics::raycast(field.scene, ray, 500.0f, hit)) ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    // The pose changes with every iteration, so this is an average over the motion and can shift
    // slightly with the iteration count.
    state.counters["hits/frame"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
    // Piece 0 stands for all 200, as they are built with the same rings and segments.
    state.counters["triangles"] = static_cast<double>(field.pieces.size() * field.pieces[0]->getComponent<MeshCollider>()->hittableTriangles());
}
BENCHMARK(BM_TenRaysAmong200MovingMeshColliders)->Unit(benchmark::kMicrosecond);

void BM_TenRaycastAllAmong200MovingMeshColliders(benchmark::State& state) {
    PuzzleField field;
    size_t hits = 0;
    for (auto _ : state) {
        field.moveEverything();
        // Adds up all the results of each ray, so unlike the single-hit benchmark a frame can
        // count more than 10.
        for (const Ray& ray : field.rays) hits += Physics::raycastAll(field.scene, ray, 500.0f).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits/frame"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TenRaycastAllAmong200MovingMeshColliders)->Unit(benchmark::kMicrosecond);

// The first ray after a mesh changes pays for its triangle tree.
void BM_TriangleTreeOfAThousandTriangles(benchmark::State& state) {
    Harness harness;
    Scene& scene = harness.emptyScene("bench");
    Node* node = scene.createNode("piece");
    auto* collider = node->addComponent<MeshCollider>();
    collider->mesh = lumpyBall(20, 25, 0.05f);
    for (auto _ : state) {
        // Marks the mesh as changed although its points stay the same; otherwise later iterations
        // could reuse the tree from the first. Asking for the triangle count then takes the place
        // of a ray.
        ++collider->mesh->version;
        benchmark::DoNotOptimize(collider->hittableTriangles());
    }
}
BENCHMARK(BM_TriangleTreeOfAThousandTriangles)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fp
