// The park's island and props and the puzzle's dig site, loaded by the game's model loader:
// the terrain answers taps (tagged collider), the dinosaur's meadow is flat and faces up, props
// keep out of the dinosaur's way, and the backdrop stays behind the skeleton.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "ArtAssets.h"
#include "platform/assets/ModelLoader.h"
#include "platform/core/Assets.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

namespace {

using namespace art_assets;

std::shared_ptr<fp::Prefab> loadModel(const std::string& path) {
    std::string error;
    auto prefab = fp::loadModelFile(assetFile(path), error);
    EXPECT_TRUE(prefab && prefab->root) << path << ": " << error;
    return prefab;
}

// Each drawn mesh with its vertices in the model's space.
void forEachWorldMesh(fp::Node& root, const std::function<void(fp::Node&, const std::vector<fp::Vec3>&, const fp::Mesh&)>& visit) {
    root.visit([&](fp::Node& n) {
        auto* renderer = n.getComponent<fp::MeshRenderer>();
        if (renderer && renderer->mesh) {
            std::vector<fp::Vec3> world;
            for (const auto& p : renderer->mesh->positions) world.push_back(n.transformPoint(p));
            visit(n, world, *renderer->mesh);
        }
        return true;
    });
}

// Where the park puts the played dinosaur (its meadow's middle).
const fp::Vec3 kDinosaurSpawn(0, 0, 10);

TEST(GeneratedPark, TerrainHasATaggedColliderOverAFlatUpFacingMeadow) {
    auto terrain = loadModel("Models/Park/Terrain.glb");
    ASSERT_TRUE(terrain);
    int tagged = 0;
    float highest = -1e9f, lowest = 1e9f;
    forEachWorldMesh(*terrain->root, [&](fp::Node& node, const std::vector<fp::Vec3>& world, const fp::Mesh& mesh) {
        if (!node.compareTag("Terrain")) return;
        ++tagged;
        auto* collider = node.getComponent<fp::MeshCollider>();
        ASSERT_TRUE(collider && collider->mesh) << "the terrain needs a mesh collider for taps";
        EXPECT_GT(collider->hittableTriangles(), 1000u);
        for (const auto& p : world) {
            highest = std::max(highest, p.y);
            lowest = std::min(lowest, p.y);
            float dx = p.x - kDinosaurSpawn.x, dz = p.z - kDinosaurSpawn.z;
            // The dinosaur walks on the flat ground plane; the meadow must not bury or lift it.
            if (dx * dx + dz * dz < 18 * 18) {
                EXPECT_LT(std::abs(p.y), 0.3f) << "at " << p.x << ", " << p.z;
            }
        }
        size_t up = 0, triangles = mesh.indices.size() / 3;
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const fp::Vec3 &a = world[mesh.indices[t]], &b = world[mesh.indices[t + 1]], &c = world[mesh.indices[t + 2]];
            up += glm::cross(b - a, c - a).y > 0;  // out of the front face
        }
        EXPECT_GT(up, triangles * 99 / 100) << "the ground faces down: it would be culled from above";
    });
    EXPECT_EQ(tagged, 1);
    EXPECT_GT(highest, 1.5f) << "no hills around the meadow";
    EXPECT_LT(lowest, -1.0f) << "the island does not slope into the sea";
    fp::Node* sea = terrain->root->findInSubtree("Sea");
    ASSERT_TRUE(sea);
    EXPECT_FALSE(sea->getComponent<fp::MeshCollider>()) << "taps on the sea must not count as ground";
}

TEST(GeneratedPark, PropsOfEveryKindStandAwayFromTheDinosaursMeadow) {
    auto props = loadModel("Models/Park/Props.glb");
    ASSERT_TRUE(props);
    std::map<std::string, int> kinds;
    for (size_t i = 0; i < props->root->childCount(); ++i) {
        fp::Node* prop = props->root->child(i);
        std::string name = prop->name();
        kinds[name.substr(0, name.find('_'))]++;
        fp::Vec3 at = prop->position();
        float dx = at.x - kDinosaurSpawn.x, dz = at.z - kDinosaurSpawn.z;
        EXPECT_GT(std::sqrt(dx * dx + dz * dz), 12.0f) << name << " stands where the dinosaur appears";
        EXPECT_GT(prop->childCount(), 0u) << name << " has no parts";
    }
    for (const char* kind : {"Tree", "Palm", "Rock", "Fern"}) EXPECT_GT(kinds[kind], 0) << "no " << kind;
    for (const char* single : {"Models/Park/Tree.glb", "Models/Park/Palm.glb", "Models/Park/Rock.glb", "Models/Park/Fern.glb"})
        EXPECT_TRUE(loadModel(single)) << single;
}

// The puzzle camera sits at the origin looking along +z; the skeleton and the loose pieces
// fill x +-310, y +-173 at depth 300. Whatever of the backdrop is nearer than the skeleton's
// back must stay below that view.
TEST(GeneratedPark, DigSiteStaysBehindAndBelowThePlayArea) {
    auto dig = loadModel("Models/Puzzle/DigSite.glb");
    ASSERT_TRUE(dig);
    size_t vertices = 0;
    float farthest = 0;
    forEachWorldMesh(*dig->root, [&](fp::Node& node, const std::vector<fp::Vec3>& world, const fp::Mesh&) {
        for (const auto& p : world) {
            ++vertices;
            farthest = std::max(farthest, p.z);
            if (p.z < 360 && std::abs(p.x) < 400) {
                EXPECT_LT(p.y, -173.0f) << node.name() << " reaches into the play area";
            }
        }
    });
    EXPECT_GT(vertices, 1000u);
    EXPECT_GT(farthest, 700.0f) << "no wall at the back";
}

// What a mesh draws at each vertex: its material's colour times the vertex colour.
std::vector<fp::Vec3> drawnColours(fp::Node& node, const fp::Mesh& mesh) {
    const fp::Color tint = node.getComponent<fp::MeshRenderer>()->drawMaterial().color;
    std::vector<fp::Vec3> out;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const fp::Vec4 c = i < mesh.colors.size() ? mesh.colors[i] : fp::Vec4(1);
        out.emplace_back(c.x * tint.r, c.y * tint.g, c.z * tint.b);
    }
    return out;
}

// How far apart two colours are whatever the light: their shares of red, green and blue.
float tintDistance(const fp::Vec3& a, const fp::Vec3& b) {
    return glm::length(a / (a.x + a.y + a.z + 1e-6f) - b / (b.x + b.y + b.z + 1e-6f));
}

// A child reaches for whatever looks like a piece. The fossils in the wall keep out of the
// part of the view the skeleton covers (x +-150, y +-120 at its depth 300, and a fifth more
// around it), and they take the rock's colours, never the pieces' own.
TEST(GeneratedPark, DigSiteFossilsKeepBesideTheSkeletonInTheRocksOwnTint) {
    auto dig = loadModel("Models/Puzzle/DigSite.glb");
    auto piece = loadModel("Fossils/Puzzle_0/Piece_0.glb");
    ASSERT_TRUE(dig && piece);
    fp::Vec3 pieceColour(-1);
    forEachWorldMesh(*piece->root, [&](fp::Node& node, const std::vector<fp::Vec3>&, const fp::Mesh& mesh) {
        pieceColour = drawnColours(node, mesh).front();
    });
    ASSERT_GE(pieceColour.x, 0.0f) << "the piece has no mesh";

    std::vector<std::pair<fp::Vec3, fp::Vec3>> wall;  // position, colour
    std::vector<std::pair<fp::Vec3, fp::Vec3>> fossils;
    forEachWorldMesh(*dig->root, [&](fp::Node& node, const std::vector<fp::Vec3>& world, const fp::Mesh& mesh) {
        auto* into = node.name() == "Wall" ? &wall : node.name() == "Fossils" ? &fossils : nullptr;
        if (!into) return;
        const std::vector<fp::Vec3> colours = drawnColours(node, mesh);
        for (size_t i = 0; i < world.size(); ++i) into->emplace_back(world[i], colours[i]);
    });
    ASSERT_FALSE(wall.empty());
    ASSERT_GT(fossils.size(), 100u) << "no fossils in the wall";

    int behindTheSkeleton = 0, piecesColour = 0, unlikeTheRock = 0;
    for (const auto& [at, colour] : fossils) {
        const float seenX = at.x * 300 / at.z, seenY = at.y * 300 / at.z;
        behindTheSkeleton += std::abs(seenX) < 180 && std::abs(seenY) < 144 ? 1 : 0;
        const float fromPieces = tintDistance(colour, pieceColour);
        piecesColour += fromPieces < 0.04f ? 1 : 0;
        const auto nearestWall = std::min_element(wall.begin(), wall.end(), [&](const auto& a, const auto& b) {
            return glm::length(a.first - at) < glm::length(b.first - at);
        });
        unlikeTheRock += tintDistance(colour, nearestWall->second) >= fromPieces ? 1 : 0;
    }
    EXPECT_EQ(behindTheSkeleton, 0) << "fossil vertices show behind the skeleton";
    EXPECT_EQ(piecesColour, 0) << "fossil vertices have the colour of the pieces " << pieceColour.x << ", "
                               << pieceColour.y << ", " << pieceColour.z;
    EXPECT_EQ(unlikeTheRock, 0) << "fossil vertices look more like a piece than like the rock around them";
}

}  // namespace
