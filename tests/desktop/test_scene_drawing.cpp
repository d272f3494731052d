// What a person sees of 3D scenes: translucent things blend with what is behind them, in the
// right order; outlined pieces have their outline; skinned meshes follow their joints; cameras
// clear, cull and stack in depth order; many small meshes draw in few calls and each keeps its
// own place and colour.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/glrender/GpuGeometry.h"
#include "platform/glrender/MeshLod.h"
#include "platform/render/GpuPreload.h"
#include "platform/render/OutlineHighlight.h"
#include "platform/render/ParticleEmitter.h"

namespace fp::test {
namespace {

const Color kBlue{0, 0, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

using SceneDrawing = WindowTest;

// A second camera, drawn after the world's, that clears depth alone and draws layer 5 (the UI's).
Camera* addUiLayerCamera(Scene& scene) {
    auto* ui = scene.createNode("UI Camera")->addComponent<Camera>();
    ui->depth = 1;
    ui->clearFlags = Camera::ClearFlags::DepthOnly;
    ui->cullingMask = 1u << 5;
    ui->nearClip = 1;
    return ui;
}

TEST_F(SceneDrawing, TranslucentSquareBlendsWithTheBackgroundByItsAlpha) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    auto* square = addMesh("Glass", squareMesh(100), {0, 0, 300}, unlit(kRed, BlendMode::Transparent))
                       ->getComponent<MeshRenderer>();
    const Vec2 centre = screenOf(*camera, {0, 0, 300});
    const Vec2 outside = screenOf(*camera, {80, 0, 300});
    struct Case {
        float alpha;
        Rgb expected;
    };
    for (const Case& c : {Case{0.0f, {0, 0, 255}}, Case{0.5f, {128, 0, 127}}, Case{1.0f, {255, 0, 0}}}) {
        square->material().color.a = c.alpha;
        Frame frame = drawFrame();
        EXPECT_COLOR(frame.at(centre), c.expected) << "alpha " << c.alpha;
        EXPECT_COLOR(frame.at(outside), Rgb({0, 0, 255})) << "alpha " << c.alpha;
    }
}

TEST_F(SceneDrawing, TranslucentMeshesAreDrawnBackToFrontWhateverTheirOrderInTheScene) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    // The near one comes first in the hierarchy; drawn in that order the far one would cover it.
    addMesh("Near", squareMesh(60), {0, 0, 200}, unlit({0, 1, 0, 0.5f}, BlendMode::Transparent));
    addMesh("Far", squareMesh(200), {0, 0, 400}, unlit({1, 0, 0, 0.5f}, BlendMode::Transparent));
    Frame frame = drawFrame();
    // Far red over blue, then near green over that.
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 0, 200})), Rgb({64, 128, 64}));
    EXPECT_COLOR(frame.at(screenOf(*camera, {80, 0, 400})), Rgb({128, 0, 127}));
}

TEST_F(SceneDrawing, OpaqueMeshesHideWhatIsBehindThemAndTranslucentOnesDoNotHideThem) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    addMesh("Behind", squareMesh(300), {0, 0, 400}, unlit(kRed));
    addMesh("Glass in front", squareMesh(100), {0, 0, 200}, unlit({0, 1, 0, 0.5f}, BlendMode::Transparent));
    addMesh("Wall in front", squareMesh(40), {0, 0, 150}, unlit(kGreen));
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 0, 150})), Rgb({0, 255, 0}));
    EXPECT_COLOR(frame.at(screenOf(*camera, {35, 35, 200})), Rgb({128, 128, 0}));
}

TEST_F(SceneDrawing, LitMeshIsBrighterFacingTheSunAndItsRimLightsUpTheSilhouette) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(Color::black());
    Material bone;
    bone.color = {0.8f, 0.8f, 0.8f, 1};
    bone.rim = 0.6f;
    addMesh("Bone", ballMesh(60, 32, 48), {0, 0, 300}, bone);
    Frame frame = drawFrame();
    // The sun comes from the upper left, in front.
    auto brightness = [&](const Vec3& world) {
        Rgb c = frame.at(screenOf(*camera, world));
        return c.r + c.g + c.b;
    };
    EXPECT_GT(brightness({-30, 30, 260}), brightness({30, -30, 260}) + 60);
    const Rgb centre = frame.at(screenOf(*camera, {0, 0, 240}));
    EXPECT_GT(centre.r, 40) << "ambient light reaches the whole surface";
    // Near the edge, turned away from the viewer, the rim light adds to what the sun gives.
    const int edge = brightness({58.5f, -10, 300});
    EXPECT_GT(edge, brightness({25, -10, 245}));
}

// Walking right from a ball's centre: past the ball's own colour, how many pixels of `ring`.
int ringWidthRightOf(const Frame& frame, Vec2 centre, const Rgb& inside, const Rgb& ring) {
    int x = static_cast<int>(centre.x), y = static_cast<int>(centre.y);
    while (x < frame.width && near(frame.at(x, y), inside, 12)) ++x;
    while (x < frame.width && !near(frame.at(x, y), inside, 12) && !near(frame.at(x, y), ring, 40)) ++x;  // the edge
    int width = 0;
    while (x < frame.width && near(frame.at(x, y), ring, 40)) ++x, ++width;
    return width;
}

TEST_F(SceneDrawing, OutlinedPieceHasItsOutlineAndOthersHaveNone) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    Node* outlined = addMesh("Hinted", ballMesh(40), {-80, 0, 300}, unlit({0.5f, 0.5f, 0.5f, 0.3f}, BlendMode::Transparent));
    addMesh("Plain", ballMesh(40), {80, 0, 300}, unlit({0.5f, 0.5f, 0.5f, 1}));
    auto* outline = outlined->addComponent<OutlineHighlight>();
    outline->color = {1, 1, 0, 1};
    outline->width = 6;
    const Rgb yellow{255, 255, 0}, glass{38, 38, 217}, grey{128, 128, 128};
    const Vec2 hinted = screenOf(*camera, {-80, 0, 300}), plain = screenOf(*camera, {80, 0, 300});

    Frame frame = drawFrame();
    // Inside, the translucent piece still shows what is behind it: the outline is only around.
    EXPECT_COLOR(frame.at(hinted), glass);
    EXPECT_NEAR(ringWidthRightOf(frame, hinted, glass, yellow), 6, 2);
    EXPECT_EQ(ringWidthRightOf(frame, plain, grey, yellow), 0);

    outline->width = 12;
    frame = drawFrame();
    EXPECT_NEAR(ringWidthRightOf(frame, hinted, glass, yellow), 12, 2);

    outline->setEnabled(false);
    frame = drawFrame();
    EXPECT_EQ(frame.count(yellow, 40), 0);
}

TEST_F(SceneDrawing, SkinnedMeshFollowsItsJointOnTheGpu) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    Node* body = scene->createNode("Dino");
    body->setLocalPosition({0, 0, 300});
    Node* tail = body->createChild("Tail");
    addSkinnedSquare(*body, *tail, 40, unlit(kRed));

    tail->setLocalPosition({100, 50, 0});
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*camera, {100, 50, 300})), Rgb({255, 0, 0}));
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 0, 300})), Rgb({0, 0, 255}));

    tail->setLocalPosition({-100, 0, 0});
    frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*camera, {-100, 0, 300})), Rgb({255, 0, 0}));
    EXPECT_COLOR(frame.at(screenOf(*camera, {100, 50, 300})), Rgb({0, 0, 255}));
}

TEST_F(SceneDrawing, SkinnedMeshWithJointsItDoesNotHaveIsDrawnUnbentAndSaidOnce) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    Node* body = scene->createNode("Dino");
    body->setLocalPosition({0, 0, 300});
    auto mesh = squareMesh(40);
    mesh->joints.assign(4, glm::u16vec4(7, 0, 0, 0));  // the renderer has one joint only
    mesh->weights.assign(4, Vec4(1, 0, 0, 0));
    auto* skin = body->addComponent<SkinnedMeshRenderer>();
    skin->mesh = mesh;
    skin->setMaterial(unlit(kRed));
    skin->joints = {body->createChild("Root")};
    Frame frame = drawFrame(2);
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 0, 300})), Rgb({255, 0, 0}));
    int said = 0;
    for (const auto& line : harness->logLines()) said += line.find("drawn unbent") != std::string::npos ? 1 : 0;
    EXPECT_EQ(said, 1);
}

TEST_F(SceneDrawing, ManySmallMeshesTakeFewDrawCallsAndEachKeepsItsPlaceAndColour) {
    SKIP_WITHOUT_WINDOW();
    app->renderer().options().keepStillBackdrop = false;  // the pieces are drawn each frame, not copied in
    Camera* camera = addCamera(Color::black());
    auto mesh = squareMesh(16);
    std::vector<std::pair<Vec3, Rgb>> expected;
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 13; ++col) {
            Vec3 at{-240.0f + 40.0f * static_cast<float>(col), -130.0f + 24.0f * static_cast<float>(row), 300};
            Color c{static_cast<float>(col) / 12.0f, static_cast<float>(row) / 11.0f, 0.5f, 1};
            // Every third one turned, so its world matrix is more than a shift.
            Node* n = addMesh("Piece", mesh, at, unlit(c));
            if ((row + col) % 3 == 0) n->setLocalEulerAngles({0, 0, 45});
            expected.emplace_back(at, rgb(c));
        }
    Frame frame = drawFrame();
    for (const auto& [at, color] : expected) EXPECT_COLOR(frame.at(screenOf(*camera, at)), color) << at.x << ", " << at.y;
    const RenderStats& stats = app->lastStats();
    EXPECT_EQ(stats.meshesDrawn, 156);
    EXPECT_LE(stats.drawCalls, 4);

    // Next frame the merged buffers are found again: nothing new goes to the GPU.
    scene->find("Piece")->setLocalPosition({0, 150, 300});
    frame = drawFrame();
    EXPECT_EQ(app->lastStats().uploads, 0);
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 150, 300})), expected.front().second);
}

TEST(MeshLod, ClusteredBallKeepsItsShapeWithFarFewerTriangles) {
    auto ball = ballMesh(50, 32, 48);
    for (int cells : {8, 6}) {
        auto coarse = clusterVertices(*ball, cells);
        EXPECT_EQ(whyMeshIsUndrawable(*coarse), "") << cells;
        EXPECT_LT(coarse->triangleCount(), ball->triangleCount() / 2) << cells;
        const float cell = 100.0f / static_cast<float>(cells);
        for (size_t i = 0; i < coarse->positions.size(); ++i) {
            EXPECT_NEAR(glm::length(coarse->positions[i]), 50.0f, cell) << cells;
            EXPECT_NEAR(glm::length(coarse->normals[i]), 1.0f, 1e-3f);
            EXPECT_GT(glm::dot(coarse->normals[i], glm::normalize(coarse->positions[i])), 0.8f) << "still points outwards";
        }
    }
}

TEST(MeshLod, BrokenPositionsDoNotBreakTheCopy) {
    auto ball = ballMesh(10, 8, 8);
    ball->positions[3] = Vec3(NAN, INFINITY, -INFINITY);
    auto coarse = clusterVertices(*ball, 8);
    EXPECT_LE(coarse->positions.size(), ball->positions.size());
    for (uint32_t i : coarse->indices) EXPECT_LT(i, coarse->positions.size());
}

TEST(MeshLod, LevelFollowsTheSizeOnScreen) {
    const auto& cells = MeshLodCache::kLevelCells;
    const float perCell = MeshLodCache::kPixelsPerCell;
    EXPECT_EQ(MeshLodCache::levelFor(static_cast<float>(cells[0]) * perCell * 1.1f), -1) << "big: all of it";
    for (size_t level = 0; level < cells.size(); ++level)
        EXPECT_EQ(MeshLodCache::levelFor(static_cast<float>(cells[level]) * perCell), static_cast<int>(level));
    EXPECT_EQ(MeshLodCache::levelFor(1.0f), static_cast<int>(cells.size()) - 1);
    for (float nonsense : {0.0f, -5.0f, NAN}) EXPECT_EQ(MeshLodCache::levelFor(nonsense), -1);
}

TEST_F(SceneDrawing, SmallFarMeshesDrawFewerTrianglesAndStillCoverTheirPlace) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    Node* ball = addMesh("Skull", ballMesh(10, 40, 64), {0, 0, 60}, unlit(kRed));
    drawFrame();
    const long near = app->lastStats().triangles;
    ball->setLocalPosition({0, 0, 600});
    Frame frame = drawFrame();
    const long far = app->lastStats().triangles;
    EXPECT_LT(far, near / 3);
    // About twenty pixels across: the disc is all there.
    const float radius = screenOf(*camera, {10, 0, 600}).x - screenOf(*camera, {0, 0, 600}).x;
    const float disc = 3.14159f * radius * radius;
    EXPECT_NEAR(static_cast<float>(frame.count({255, 0, 0}, 60)), disc, disc * 0.2f);
}

TEST_F(SceneDrawing, APieceChangingItsDetailKeepsItsMergedBufferAndItsPlace) {
    SKIP_WITHOUT_WINDOW();
    app->renderer().options().keepStillBackdrop = false;  // the balls are drawn each frame, not copied in
    Camera* camera = addCamera(kBlue);
    const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    std::vector<Node*> balls;
    for (int i = 0; i < 3; ++i)
        balls.push_back(addMesh("Ball", ballMesh(20, 24, 32), {-60.0f + 60.0f * static_cast<float>(i), 0, 200}, unlit(colors[i])));
    drawFrame();
    ASSERT_EQ(app->lastStats().batches, 1);
    balls[1]->setLocalPosition({0, 0, 700});  // far away: coarser
    Frame frame = drawFrame();
    EXPECT_EQ(app->lastStats().uploads, 0) << "only its part of the merged buffer is rewritten";
    EXPECT_EQ(app->lastStats().batches, 1);
    EXPECT_COLOR(frame.at(screenOf(*camera, {-60, 0, 200})), rgb(colors[0]));
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 0, 700})), rgb(colors[1]));
    EXPECT_COLOR(frame.at(screenOf(*camera, {60, 0, 200})), rgb(colors[2]));
    balls[1]->setLocalPosition({0, 0, 200});
    frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 15, 200})), rgb(colors[1]));
}

TEST_F(SceneDrawing, DamagedMeshesAndPicturesAreLeftOutOrDrawnWhiteAndTheRestIsDrawn) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    struct Damage {
        const char* name;
        void (*apply)(Mesh&);
    };
    const Damage damages[] = {
        {"index past the vertices", [](Mesh& m) { m.indices[2] = 99; }},
        {"a triangle cut short", [](Mesh& m) { m.indices.pop_back(); }},
        {"too few normals", [](Mesh& m) { m.normals.pop_back(); }},
        {"weights without joints", [](Mesh& m) { m.weights.assign(m.positions.size(), Vec4(1, 0, 0, 0)); }},
        {"no vertices", [](Mesh& m) { m.positions.clear(); }},
    };
    float x = -250;
    for (const Damage& d : damages) {
        auto mesh = squareMesh(30);
        d.apply(*mesh);
        mesh->name = d.name;
        addMesh(d.name, mesh, {x, 0, 300}, unlit(kRed));
        x += 60;
    }
    auto picture = std::make_shared<Texture>();
    picture->name = "short picture";
    picture->width = picture->height = 4;
    picture->rgba.assign(10, 0);
    Material pictured = unlit(Color::white());
    pictured.texture = picture;
    addMesh("Pictured", squareMesh(30), {0, 100, 300}, pictured);
    addMesh("Good", squareMesh(30), {250, 0, 300}, unlit(kGreen));

    Frame frame = drawFrame(2);
    for (float at = -250; at < x; at += 60) EXPECT_COLOR(frame.at(screenOf(*camera, {at, 0, 300})), Rgb({0, 0, 255}));
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 100, 300})), Rgb({255, 255, 255}));
    EXPECT_COLOR(frame.at(screenOf(*camera, {250, 0, 300})), Rgb({0, 255, 0}));
    for (const Damage& d : damages) EXPECT_TRUE(harness->logged(std::string("\"") + d.name + "\" is not drawn")) << d.name;
    EXPECT_TRUE(harness->logged("\"short picture\" is drawn white"));
}

TEST_F(SceneDrawing, ChangingAMeshVersionUploadsItAgain) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    auto mesh = squareMesh(40);
    addMesh("Morph", mesh, {0, 0, 300}, unlit(kRed));
    drawFrame();
    for (Vec3& p : mesh->positions) p.x += 100;
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 0, 300})), Rgb({255, 0, 0})) << "the old copy until told";
    ++mesh->version;
    frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*camera, {100, 0, 300})), Rgb({255, 0, 0}));
    EXPECT_COLOR(frame.at(screenOf(*camera, {0, 0, 300})), Rgb({0, 0, 255}));
}

TEST_F(SceneDrawing, CamerasClearAndDrawTheirLayersInDepthOrder) {
    SKIP_WITHOUT_WINDOW();
    Camera* main = addCamera(kBlue);
    main->cullingMask = ~(1u << 5);
    Camera* ui = addUiLayerCamera(*scene);
    // A 3D model on the UI layer behind a world wall: the UI camera draws it over the world.
    addMesh("Wall", squareMesh(60), {0, 0, 100}, unlit(kGreen));
    Node* model = addMesh("Button model", squareMesh(40), {0, 0, 300}, unlit(kRed));
    model->setLayer(5);
    const Vec3 onWall{20, 20, 100}, besideWall{45, 45, 100};
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*main, {0, 0, 300})), Rgb({255, 0, 0}));
    EXPECT_COLOR(frame.at(screenOf(*main, onWall)), Rgb({0, 255, 0}));
    EXPECT_COLOR(frame.at(screenOf(*main, besideWall)), Rgb({0, 0, 255}));
    EXPECT_EQ(app->lastStats().cameras, 2);

    // The UI camera on its own does not draw the world's layers.
    main->setEnabled(false);
    ui->clearFlags = Camera::ClearFlags::SolidColor;
    ui->backgroundColor = Color::black();
    frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*main, {0, 0, 300})), Rgb({255, 0, 0}));
    EXPECT_COLOR(frame.at(screenOf(*main, onWall)), Rgb({0, 0, 0}));

    // A camera that clears nothing draws over the last one's picture.
    main->setEnabled(true);
    main->clearFlags = Camera::ClearFlags::Nothing;
    main->depth = 2;
    frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*main, onWall)), Rgb({0, 255, 0}));
    EXPECT_COLOR(frame.at(screenOf(*main, besideWall)), Rgb({0, 0, 0}));
}

// A later camera that clears depth alone and draws nothing that tests it may skip that clear;
// a translucent model or sparks of its own still test depth, and still come over the world.
TEST_F(SceneDrawing, ALaterCamerasTranslucentModelsAndSparksComeOverTheWorld) {
    SKIP_WITHOUT_WINDOW();
    Camera* main = addCamera(kBlue);
    main->cullingMask = ~(1u << 5);
    addUiLayerCamera(*scene);
    addMesh("Wall", squareMesh(200), {0, 0, 100}, unlit(kGreen));
    Node* glass = addMesh("Glass", squareMesh(40), {0, 0, 300}, unlit({1, 0, 0, 1}, BlendMode::Transparent));
    glass->setLayer(5);
    Node* sparksNode = scene->createNode("Sparks");
    sparksNode->setLayer(5);
    sparksNode->setLocalPosition({0, 0, 300});
    auto* sparks = sparksNode->addComponent<ParticleEmitter>();
    sparks->burstCount = 30;
    sparks->startSpeed = 0;
    sparks->startSize = sparks->endSize = 60;
    sparks->lifetime = 10;
    sparks->startColor = sparks->endColor = {1, 0, 0, 1};
    for (bool withGlass : {true, false}) {
        glass->setActive(withGlass);
        sparksNode->setActive(!withGlass);
        Frame frame = drawFrame(1);
        EXPECT_EQ(frame.at(screenOf(*main, {0, 0, 300})).r, 255) << (withGlass ? "the glass" : "the sparks");
    }
}

TEST_F(SceneDrawing, HiddenNodesAndDisabledRenderersAreNotDrawn) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    Node* parent = scene->createNode("Panel");
    addMesh("Under hidden", squareMesh(40), {-100, 0, 300}, unlit(kRed), parent);
    Node* off = addMesh("Disabled", squareMesh(40), {100, 0, 300}, unlit(kRed));
    parent->setActive(false);
    off->getComponent<MeshRenderer>()->setEnabled(false);
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOf(*camera, {-100, 0, 300})), Rgb({0, 0, 255}));
    EXPECT_COLOR(frame.at(screenOf(*camera, {100, 0, 300})), Rgb({0, 0, 255}));
}

TEST_F(SceneDrawing, ParticleBurstLightsUpAroundItsEmitter) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(Color::black());
    Node* n = scene->createNode("Sparks");
    n->setLocalPosition({0, 0, 300});
    auto* sparks = n->addComponent<ParticleEmitter>();
    sparks->burstCount = 30;
    sparks->startSpeed = 0;
    sparks->startSize = 60;
    sparks->endSize = 60;
    sparks->lifetime = 10;
    sparks->startColor = {1, 0.5f, 0, 1};
    sparks->endColor = {1, 0.5f, 0, 1};
    app->runFrame();
    EXPECT_EQ(app->lastStats().particles, 30);
    Frame frame = drawFrame(1);
    const Rgb centre = frame.at(screenOf(*camera, {0, 0, 300}));
    EXPECT_EQ(centre.r, 255) << "thirty additive sparks saturate red";
    EXPECT_GT(centre.g, 100);
    EXPECT_COLOR(frame.at(screenOf(*camera, {60, 60, 300})), Rgb({0, 0, 0}));
}

// Meshes the game hands over ahead of time are copied to the GPU in the frames before the one
// that shows them; one let go meanwhile is skipped.
TEST_F(SceneDrawing, MeshesHandedOverAheadAreOnTheGpuBeforeTheFrameThatShowsThem) {
    SKIP_WITHOUT_WINDOW();
    Camera* camera = addCamera(kBlue);
    std::vector<std::shared_ptr<Mesh>> meshes = {squareMesh(40), squareMesh(50), squareMesh(60)};
    GpuPreload& preload = GpuPreload::of(engine());
    for (const auto& mesh : meshes) preload.add(mesh);
    preload.add(squareMesh(70));  // gone before the renderer comes to it
    // Stats read straight after each frame: reading a frame back draws it once more. A frame
    // takes its share of the work (a slow build may need more than one).
    int uploads = 0;
    for (int frame = 0; frame < 30 && (frame == 0 || preload.waiting() > 0); ++frame) {
        app->runFrame();
        uploads += app->lastStats().uploads;
    }
    EXPECT_EQ(uploads, 3);
    EXPECT_EQ(preload.waiting(), 0u);

    // Looks that never share a draw call, so no merged buffer is made either.
    Material plain = unlit(kRed), twoSided = unlit(kGreen), rimmed = unlit({1, 1, 0, 1});
    twoSided.doubleSided = true;
    rimmed.rim = 0.5f;
    const Material* looks[] = {&plain, &twoSided, &rimmed};
    std::vector<Vec3> places;
    for (size_t i = 0; i < meshes.size(); ++i) {
        places.push_back({-120.0f + 120.0f * static_cast<float>(i), 0, 300});
        addMesh("Piece", meshes[i], places.back(), *looks[i]);
    }
    app->runFrame();
    EXPECT_EQ(app->lastStats().uploads, 0);
    EXPECT_EQ(app->lastStats().meshesDrawn, 3);
    Frame frame = drawFrame(0);
    for (size_t i = 0; i < places.size(); ++i)
        EXPECT_COLOR(frame.at(screenOf(*camera, places[i])), rgb(looks[i]->color)) << i;
}

// A detailed mesh handed over ahead has its coarser copies made and on the GPU too: the frame
// that first shows it small makes and copies nothing.
TEST_F(SceneDrawing, AMeshHandedOverAheadIsDrawnSmallWithoutMakingItsCopyInThatFrame) {
    SKIP_WITHOUT_WINDOW();
    addCamera(kBlue);
    auto skull = ballMesh(10, 40, 64);
    GpuPreload::of(engine()).add(skull);
    for (int i = 0; i < 10; ++i) app->runFrame();  // a frame's share of the work at a time
    addMesh("Skull", skull, {0, 0, 600}, unlit(kRed));
    app->runFrame();
    EXPECT_EQ(app->lastStats().uploads, 0);
    EXPECT_LT(app->lastStats().triangles, static_cast<long>(skull->indices.size() / 3) / 3) << "drawn whole";
}

}  // namespace
}  // namespace fp::test
