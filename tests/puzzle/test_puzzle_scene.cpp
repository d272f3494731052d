/*
 * Plays the puzzle scene frame by frame in a headless harness and checks what a player would see,
 * hear and find saved. The fixture supplies the harness `h`, the manager `pm` and helpers that
 * start a stage, drag a piece or return to the menu, while `Access` reads the manager's inner
 * state. A stage runs from the menu through a fade into play, then to the result and back, and the
 * tests follow that path in simulated time. Each test that starts a stage first lets the opening
 * fade run out, because a start pressed during a fade is ignored. The current index, state and
 * saved game are statics of `PuzzleManager`, shared by the manager and the assertions.
 */
#include <algorithm>
#include <filesystem>
#include <set>

#include "data/SaveFile.h"
#include "data/StoredSettings.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "PuzzleSceneFixture.h"

namespace fp {
namespace {

// The cover's alpha each time it changes, over `frames` frames.
std::vector<float> distinctAlphas(Harness& h, int frames, const std::function<float()>& alpha) {
    std::vector<float> seen;
    for (int i = 0; i < frames; ++i) {
        // Read before the step, so the value at the moment of the call comes first and the outcome
        // of the last step is not looked at. Only neighbouring repeats are dropped: 0.1, 0.1, 0.2,
        // 0.1 gives 0.1, 0.2, 0.1, which keeps a fade out and the fade in after it apart.
        float a = alpha();
        if (seen.empty() || std::abs(seen.back() - a) > 1e-4f) seen.push_back(a);
        h.step();
    }
    return seen;
}

TEST_F(PuzzleSceneTest, SceneStartShowsTheMenuAndFadesInFromBlackInNineSteps) {
    // SetUp stepped one frame: the fade-in has shown its first step.
    EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
    EXPECT_TRUE(h->find("Panel_Menu")->activeSelf());
    EXPECT_FALSE(h->find("Panel_Play")->activeSelf());
    EXPECT_FALSE(h->find("Panel_Completed")->activeSelf());
    EXPECT_TRUE(PuzzleManager::savedGame.isPlayable[0]);
    EXPECT_EQ(std::count(PuzzleManager::savedGame.isPlayable.begin(), PuzzleManager::savedGame.isPlayable.end(), true), 1);
    // Forty frames are more than the fade needs, so a stray tenth value would show up in the
    // count. The nine readings run from 1.0 down to 0.2; the cover is switched off without 0.1 or
    // 0 ever being seen between frames.
    auto alphas = distinctAlphas(*h, 40, [&] { return fadeAlpha(); });
    ASSERT_EQ(alphas.size(), 9u);
    for (size_t i = 0; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], 1.0f - 0.1f * static_cast<float>(i), 1e-5f);
    EXPECT_FALSE(h->find("Panel_Fade")->activeSelf());
    EXPECT_FALSE(Access::isFading(*pm));
}

TEST_F(PuzzleSceneTest, ALockedStageOpensNoFadeAndTurnsTheIndexBack) {
    h->stepSeconds(1.0f);
    // On a new record only stage 0 is open, as the first test checks, so this start must be
    // refused. The index has to read 4 again straight after the call, with no frame in between, or
    // the menu would go on with a stage number in place of its dinosaur.
    PuzzleManager::m_Index = 4;
    pm->Button_Start(2);
    EXPECT_EQ(PuzzleManager::m_Index, 4);
    EXPECT_FALSE(h->find("Panel_Fade")->activeSelf());
    h->stepSeconds(1.0f);
    EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
}

TEST_F(PuzzleSceneTest, APlayableStageFadesOutInNineStepsBuildsAndFadesIn) {
    h->stepSeconds(1.0f);
    PuzzleManager::m_Index = 0;
    pm->Button_Start(0);
    EXPECT_EQ(PuzzleManager::m_Index, 0);
    EXPECT_TRUE(Access::isFading(*pm));
    pm->Button_Start(0);  // a second quick press is ignored
    // No frame passes between the press and the first reading, so the 0.1 at the front also shows
    // that the press itself sets the first step of the fade. A second fade started by the extra
    // press would add or disturb values here.
    auto alphas = distinctAlphas(*h, 60, [&] { return fadeAlpha(); });
    // Up from 0.1 to 0.9 (white before the cover shows), then down again from 1.0.
    std::vector<float> expected;
    // Out: 0.1 .. 0.9 with a wait after each of the first eight; 0.9 is replaced in the same
    // frame by the fade-in's 1.0, so between frames the cover shows 0.1 .. 0.8.
    for (int i = 1; i <= 8; ++i) expected.push_back(0.1f * static_cast<float>(i));
    for (int i = 10; i >= 2; --i) expected.push_back(0.1f * static_cast<float>(i));  // in: 1.0 .. 0.2
    // Eight values out and nine in make 17. The neighbours at the turn are 0.8 and 1.0, far enough
    // apart to count as two readings.
    ASSERT_EQ(alphas.size(), expected.size()) << testing::PrintToString(alphas);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(alphas[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(PuzzleManager::puzzleState, State::Play);
    EXPECT_EQ(PuzzleManager::m_Index, 0);
    EXPECT_FALSE(h->find("Panel_Menu")->activeSelf());
    EXPECT_TRUE(h->find("Panel_Play")->activeSelf());
    EXPECT_EQ(Access::pieces(*pm).size(), 13u);
}

TEST_F(PuzzleSceneTest, EveryStageBuildsItsPiecesOnShuffledSpotsInOneCycle) {
    // All stages are opened before the wait, since on a new record the loop would get no further
    // than stage 0.
    openEveryStage();
    h->stepSeconds(1.0f);
    for (int stage = 0; stage < kStageCount; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        startStage(stage);
        ASSERT_EQ(PuzzleManager::puzzleState, State::Play);
        const int n = kPiecesPerStage[static_cast<size_t>(stage)];
        auto& pieces = Access::pieces(*pm);
        auto& places = Access::places(*pm);
        ASSERT_EQ(static_cast<int>(pieces.size()), n);
        ASSERT_EQ(static_cast<int>(places.size()), n);
        EXPECT_EQ(Access::puzzleCount(*pm), n);
        // The scale factor goes by the remainder of six, so stages 0, 6 and 12 share one even
        // though their piece counts are looked up separately.
        EXPECT_EQ(Access::scaleFactor(*pm), kScaleFactors[static_cast<size_t>(stage % 6)]);
        Node* model = Access::model(*pm);
        EXPECT_EQ(model->localPosition(), Vec3(0, 0, 300));
        EXPECT_NEAR(model->localEulerAngles().y, 90.0f, 1e-3f);
        std::set<int> spots;
        for (int k = 0; k < n; ++k) {
            const auto& piece = pieces[static_cast<size_t>(k)];
            EXPECT_EQ(piece.Obj->name(), "Piece_" + std::to_string(k));
            EXPECT_EQ(places[static_cast<size_t>(k)].Obj->name(), "Combined_" + std::to_string(k));
            EXPECT_EQ(places[static_cast<size_t>(k)].Obj->parent(), model);
            // A piece's `Id` is the spot it lies on, not its own number, and no piece may lie on
            // the spot of its own number.
            EXPECT_NE(piece.Id, k);
            EXPECT_FALSE(piece.Obj->activeSelf());
            Vec3 d = piece.Tr->localPosition() - Access::spot(piece.Id);
            EXPECT_LT(glm::length(d), 1e-3f);
            spots.insert(piece.Id);
        }
        // As many different spots as pieces means that no two pieces share one. The walk below
        // relies on this: with a shared spot it could enter a loop that never returns to piece 0.
        EXPECT_EQ(static_cast<int>(spots.size()), n);
        // Following the spots from piece 0 visits every piece before coming back.
        int k = 0, steps = 0;
        // With Ids 1, 2, 0 the walk goes 0, 1, 2, 0 and takes 3 steps, as many as there are
        // pieces. Ids 1, 0, 3, 2 would be back after 2 of 4 and fail, although no piece is on its
        // own spot there either. The bound on `steps` ends the walk if it never comes back.
        do {
            k = pieces[static_cast<size_t>(k)].Id;
            ++steps;
        } while (k != 0 && steps <= n);
        EXPECT_EQ(steps, n);
        const auto& order = Access::buttonOrder(*pm);
        ASSERT_EQ(static_cast<int>(order.size()), n);
        for (int b = 0; b < n; ++b) EXPECT_NE(order[static_cast<size_t>(b)], b) << "button " << b;
        // The button order needs to be a permutation without fixed points, but unlike the spots it
        // is not required to form a single cycle.
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), static_cast<size_t>(n));
        if (assetsPresent())
            for (auto& place : places)
                for (auto* r : place.Rends)
                    if (r) {
                EXPECT_NEAR(r->drawMaterial().color.a, 0.125f, 1e-6f);
            }
        backToMenu();
        EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
        // Piece and place names repeat from stage to stage, so a node left behind here could be
        // found by name in place of the next stage's own.
        EXPECT_EQ(h->scene().find("Piece_0"), nullptr);
        EXPECT_EQ(h->scene().find("Combined_0"), nullptr);
        // Back in the menu the index is a dinosaur again (the menu picks which one it shows).
        EXPECT_GE(PuzzleManager::m_Index, 0);
        EXPECT_LT(PuzzleManager::m_Index, kDinosaurCount);
    }
}

TEST_F(PuzzleSceneTest, SpotsAndDepthFactorsFollowTheirTables) {
    struct Spot {
        int k;
        Vec3 expected;
    };
    // The samples sit where the layout changes. Spots 0 to 6 span x from -240 to 240 in the upper
    // row, 7 to 12 lie in the lower one, and 13 starts again at the upper left. Further layouts
    // start at 23, 33 and 43, each at its own left edge.
    for (const Spot& s : {Spot{0, {-240, 120, 0}}, Spot{6, {240, 120, 0}}, Spot{7, {-240, -120, 0}},
                          Spot{12, {160, -120, 0}}, Spot{13, {-240, 120, 0}}, Spot{22, {240, -120, 0}},
                          Spot{23, {-180, 120, 0}}, Spot{32, {180, -120, 0}}, Spot{33, {-120, 120, 0}},
                          Spot{42, {120, -120, 0}}, Spot{43, {-300, 120, 0}}, Spot{47, {-300, -120, 0}}})
        EXPECT_EQ(Access::spot(s.k), s.expected) << s.k;
    struct Depth {
        float z, e;
    };
    // Most of these values fit 1 plus or minus the square of z / 200: 100 gives 1 + 0.25, and -200
    // would give 0 but is held at 0.1, as is -400. At z = 1 the square would give 1.000025, which
    // is outside the tolerance, so the factor has to stay at 1 there, while at -1 the small drop
    // must show.
    for (const Depth& d : {Depth{0, 1}, Depth{1, 1}, Depth{-1, 1 - 0.000025f}, Depth{200, 2}, Depth{-200, 0.1f},
                           Depth{100, 1.25f}, Depth{-400, 0.1f}})
        EXPECT_NEAR(Access::depthFactor(d.z), d.e, 1e-5f) << d.z;
}

TEST_F(PuzzleSceneTest, ADraggedPieceStaysInsideTheDragLimits) {
    h->stepSeconds(1.0f);
    startStage(0);
    Vec2 bound = Access::cameraBound(*pm);
    EXPECT_GT(bound.x, 250.0f);  // the screen's corner on the play area, pulled in by 0.9
    EXPECT_GT(bound.y, 140.0f);
    h->press({1260, 700});
    pm->Set_Piece(3);
    auto& piece = Access::pieces(*pm)[3];
    h->moveTo({1279, 5});  // past the right edge, under the holder panel's end
    // The limit grows with the depth factor, and the piece's depth can differ after each move, so
    // the factor is read anew before each comparison. With a bound of 260 and a factor of 1, x
    // would stop at 260 - 10 - 25 = 225.
    float e = Access::depthFactor(piece.Tr->localPosition().z);
    EXPECT_NEAR(piece.Tr->localPosition().x, e * (bound.x - 10 - 25), 1e-3f);
    h->moveTo({640, 719});  // past the upper edge
    e = Access::depthFactor(piece.Tr->localPosition().z);
    // The vertical limit adds 25 where the horizontal one takes it away: a bound of 150 at factor
    // 1 lets the piece rise to 165.
    EXPECT_NEAR(piece.Tr->localPosition().y, e * (bound.y - 10 + 25), 1e-3f);
    h->release();
    EXPECT_FALSE(Access::isHit(*pm));
    EXPECT_TRUE(piece.isEnabled);
    EXPECT_TRUE(piece.Obj->activeSelf());  // the piece stays out on the play area
}

TEST_F(PuzzleSceneTest, DraggingOnTheModelTurnsIt) {
    h->stepSeconds(1.0f);
    startStage(0);
    if (!assetsPresent()) GTEST_SKIP() << "piece models not generated";
    Node* model = Access::model(*pm);
    Quat before = model->localRotation();
    Vec2 centre = screenOf(Access::places(*pm)[0].Children[0]->position());
    h->press(centre);
    ASSERT_TRUE(Access::isHit(*pm));
    // The press must have hit the model and not a piece, otherwise the move below would drag
    // something and leave the rotation alone.
    ASSERT_FALSE(Access::isPiece(*pm));
    h->moveTo(centre + Vec2(100, 0));
    // A move of 100 to the right makes 100 * -0.5 * 0.01 = -0.5 radians, about -28.65 degrees. The
    // turn is multiplied on the left, so it goes about the play area's up axis and not the model's
    // own, which may already be tilted.
    Quat expected = angleAxis(100 * -0.5f * 57.29578f * 0.01f, Access::playArea(*pm)->up()) * before;
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(model->localRotation(), expected)), 1.0f, 1e-5f);
    h->release();
}

TEST_F(PuzzleSceneTest, TheWheelZoomsOnlyInsideItsRange) {
    h->stepSeconds(1.0f);
    startStage(0);
    Node* model = Access::model(*pm);
    h->scroll(-1);  // 1.0 - 0.1 would leave the range
    EXPECT_FLOAT_EQ(model->localScale().x, 1.0f);
    h->scroll(1);
    EXPECT_NEAR(model->localScale().x, 1.1f, 1e-5f);
    float piece = Access::pieces(*pm)[0].Tr->localScale().x;
    // A piece follows the zoom at 0.8 of the model's scale times the stage's own factor, so the
    // pieces must be rescaled together with the model.
    EXPECT_NEAR(piece, 1.1f * Access::scaleFactor(*pm) * 0.8f, 1e-4f);
    // From 1.1, thirty more steps of 0.1 would reach 4.1 without a limit. The two bounds leave
    // room for rounding in the repeated additions around 3.0.
    for (int i = 0; i < 30; ++i) h->scroll(1);
    EXPECT_LT(model->localScale().x, 3.1f);
    EXPECT_GT(model->localScale().x, 2.95f);
    pm->Init_PuzzleObject();
    EXPECT_EQ(model->localScale(), Vec3(1));
    // The reset gives the pieces the plain stage factor, without the 0.8 that a wheel step
    // applies.
    EXPECT_NEAR(Access::pieces(*pm)[0].Tr->localScale().x, Access::scaleFactor(*pm), 1e-5f);
}

TEST_F(PuzzleSceneTest, TwoFingersPinchTheModelWithoutTurningIt) {
    h->stepSeconds(1.0f);
    startStage(0);
    Node* model = Access::model(*pm);
    Quat before = model->localRotation();
    h->touchDown(1, {1200, 650});
    h->touchDown(2, {1100, 650});
    for (int i = 1; i <= 10; ++i) {
        // The first finger rests at 1200 while the second goes from 1100 to 800, so the gap widens
        // from 100 to 400 in ten moves. Each move gets its own frame, so the pinch is seen as it
        // grows and not as one jump.
        h->engine().input().touchMove(2, {1100.0f - 30.0f * static_cast<float>(i), 650});
        h->step();
    }
    EXPECT_GT(model->localScale().x, 1.0f);
    EXPECT_NEAR(std::abs(glm::dot(model->localRotation(), before)), 1.0f, 1e-6f);
    h->touchUp(2, {800, 650});
    h->touchUp(1, {1200, 650});
}

TEST_F(PuzzleSceneTest, TheModelShiftsSidewaysByFiftyUpToFiveSteps) {
    h->stepSeconds(1.0f);
    startStage(0);
    Node* model = Access::model(*pm);
    // Six presses against a limit of five: the last must change neither the counter nor the
    // position. The 0.6 seconds between them let each shift finish before the next press.
    for (int i = 0; i < 6; ++i) {
        pm->Button_Right();
        h->stepSeconds(0.6f);
    }
    EXPECT_EQ(Access::trPosition(*pm), 5);
    EXPECT_EQ(model->localPosition().x, 250.0f);
    EXPECT_EQ(h->find("UI Canvas/Panel_Play/Panel_Position/Txt_Position")->getComponent<Text>()->text, "5");
    pm->Button_Left();
    h->step();
    EXPECT_LT(model->localPosition().x, 250.0f);
    EXPECT_GE(model->localPosition().x, 240.0f);  // at most 10 units a frame
    // Going from 250 to 200 at no more than 10 units a frame takes at least five frames; the
    // second leaves ample time, and the model has to stop exactly on 200 without passing it.
    h->stepSeconds(1.0f);
    EXPECT_EQ(model->localPosition().x, 200.0f);
    EXPECT_EQ(Access::movingTr(*pm), 0);
}

TEST_F(PuzzleSceneTest, APieceFitsCloserThanTenTimesTheRootOfTheZoom) {
    h->stepSeconds(1.0f);
    startStage(0);
    struct Case {
        float scale, distance;
        bool fits;
    };
    int idx = 0;
    // The limit is 10 times the root of the scale: 10 at scale 1, and 10 * 1.5 = 15 at 2.25. A
    // distance of exactly 10.0 does not fit, so the comparison is strict.
    for (const Case& c : {Case{1.0f, 9.9f, true}, Case{1.0f, 10.0f, false}, Case{2.25f, 14.9f, true}, Case{2.25f, 15.1f, false}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " at " << c.distance);
        Node* model = Access::model(*pm);
        model->setLocalScale(Vec3(c.scale));
        pm->Set_Piece(idx);
        auto& piece = Access::pieces(*pm)[static_cast<size_t>(idx)];
        // The place is read after the model's scale is set, because places are children of the
        // model and move with it.
        piece.Tr->setPosition(Access::places(*pm)[static_cast<size_t>(idx)].Tr->position() + Vec3(c.distance, 0, 0));
        Access::checkPuzzle(*pm);
        EXPECT_EQ(piece.isSet, c.fits);
        // A piece that fitted is done, so the next case takes a new one; a piece that missed is
        // used again. The four cases therefore use pieces 0, 1, 1 and 2.
        if (c.fits) ++idx;
    }
}

TEST_F(PuzzleSceneTest, AWholeStageIsCompletedByDraggingEveryPieceToItsPlace) {
    h->stepSeconds(1.0f);
    startStage(0);
    const int n = 13;
    for (int i = 0; i < n; ++i) {
        dragPieceToItsPlace(i);
        ASSERT_TRUE(Access::pieces(*pm)[static_cast<size_t>(i)].isSet) << "piece " << i;
        // The percentage is cut off, not rounded: the first piece gives 100 / 13 = 7.69, shown as
        // 7, and the thirteenth gives exactly 100.
        EXPECT_EQ(pm->Get_Completed(), static_cast<int>(static_cast<float>(i + 1) * 100.0f / 13.0f));
        // The last piece is left out because it ends the stage: the state moves to Result and the
        // completion effect shows instead.
        if (i < n - 1) {
            EXPECT_TRUE(h->scene().find("Eff_Match")->activeSelf());
            EXPECT_EQ(PuzzleManager::puzzleState, State::Play);
        }
    }
    EXPECT_EQ(PuzzleManager::puzzleState, State::Result);
    EXPECT_TRUE(h->scene().find("Eff_Complete")->activeSelf());
    EXPECT_EQ(PuzzleManager::m_Index, 0);
    // The finished dinosaur's triangle trees were built while the stage was played: the frame it
    // shows in builds none.
    const auto finished = h->engine().service<AssetRegistry>()->get<Prefab>(PuzzleManager::str_Names[0][0]);
    ASSERT_TRUE(finished && finished->root);
    const std::vector<MeshCollider*> colliders = finished->root->getComponentsInChildren<MeshCollider>(true);
    ASSERT_FALSE(colliders.empty());
    for (MeshCollider* collider : colliders) EXPECT_TRUE(collider->hasTree()) << collider->node()->name();
    // Twelve snaps, then the sparkle of the last piece instead of a thirteenth snap.
    h->step();
    auto started = [&](const char* clip) { return mixer->eventsOf(AudioEvent::Kind::Started, clip).size(); };
    EXPECT_EQ(started("Match"), 12u);
    EXPECT_EQ(started("Sharr"), 1u);
    EXPECT_EQ(started("Complete"), 0u);
    h->stepSeconds(1.05f);
    // Recorded and saved one second after the last fit; the result screen shows.
    EXPECT_TRUE(h->logged("complete puzzle: 0"));
    EXPECT_EQ(PuzzleManager::savedGame.Completed[0], 1);
    EXPECT_TRUE(PuzzleManager::savedGame.isPlayable[1]);
    EXPECT_TRUE(PuzzleManager::savedGame.isDinosaur[0]);
    EXPECT_EQ(readNewDinoSetting(h->engine().settings()), 0);
    // Read back from disk, since the checks above only prove the record in memory.
    SaveFileRead file = readSaveFile(h->dataDir() + "/savedGame.gd");
    ASSERT_EQ(file.status, SaveFileRead::Status::Good);
    EXPECT_EQ(file.data.Completed[0], 1);
    EXPECT_TRUE(h->find("Panel_Completed")->activeSelf());
    EXPECT_FALSE(h->find("Panel_Play")->activeSelf());
    EXPECT_EQ(h->find("UI Canvas/Panel_Completed/Btn_Completed/Txt_Completed")->getComponent<Text>()->text, "OK");
    h->stepSeconds(2.0f);
    for (auto& place : Access::places(*pm)) EXPECT_FALSE(place.Obj->activeSelf());
    EXPECT_EQ(started("Complete"), 1u);  // with the finished dinosaur's own colours
    // The OK button leaves the result screen for the menu.
    h->find("UI Canvas/Panel_Completed/Btn_Completed")->getComponent<Button>()->onClick[0].invoke();
    h->stepSeconds(1.0f);
    EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
    // The manager must let go of the finished dinosaur on the way to the menu, or the pointer
    // would outlast the result screen.
    EXPECT_EQ(Access::completed(*pm), nullptr);
}

TEST_F(PuzzleSceneTest, EveryCompletionAppliesItsRowOfTheUnlockTable) {
    // `opens` lists the stages that become playable besides those already open, and `dinosaur` is
    // the one gained, with -1 for none. Finishing stage 3, for example, must leave exactly stages
    // 0, 3, 4 and 6 playable.
    struct Row {
        int stage;
        std::vector<int> opens;
        int dinosaur;
    };
    const Row rows[] = {{0, {1}, 0},      {1, {2}, -1},     {2, {3}, 2},       {3, {4, 6}, -1},  {4, {5}, -1},
                        {5, {10, 11}, -1}, {6, {7}, -1},    {7, {8}, -1},      {8, {9}, -1},     {9, {15}, 3},
                        {10, {}, 4},      {11, {12, 13}, 5}, {12, {14}, -1},   {13, {}, 1},      {14, {16}, -1},
                        {15, {17}, -1},   {16, {}, -1},     {17, {}, -1}};
    h->stepSeconds(1.0f);
    for (const Row& row : rows) {
        SCOPED_TRACE("stage " + std::to_string(row.stage));
        GameData before{};
        before.isPlayable[static_cast<size_t>(row.stage)] = true;
        before.isPlayable[0] = true;
        PuzzleManager::savedGame = before;
        // A save never holds less than the file it replaces: each row starts from its own record.
        std::filesystem::remove(h->dataDir() + "/savedGame.gd");
        // Set back to -1 so that a row that gains no dinosaur cannot read the number left by the
        // row before it.
        h->engine().settings().setInt("isNewDino", -1);
        startStage(row.stage);
        for (int i = 0; i < kPiecesPerStage[static_cast<size_t>(row.stage)]; ++i) {
            pm->Set_Piece(i);
            auto& piece = Access::pieces(*pm)[static_cast<size_t>(i)];
            // Putting the piece right on its place skips the drag, which has its own test; the fit
            // check runs as usual, and the last piece ends the stage.
            piece.Tr->setPosition(Access::places(*pm)[static_cast<size_t>(i)].Tr->position());
            Access::checkPuzzle(*pm);
        }
        ASSERT_EQ(PuzzleManager::puzzleState, State::Result);
        h->stepSeconds(1.05f);
        SaveFileRead file = readSaveFile(h->dataDir() + "/savedGame.gd");
        ASSERT_EQ(file.status, SaveFileRead::Status::Good);
        for (int s = 0; s < kStageCount; ++s) {
            bool expected = s == 0 || s == row.stage ||
                            std::find(row.opens.begin(), row.opens.end(), s) != row.opens.end();
            EXPECT_EQ(file.data.isPlayable[static_cast<size_t>(s)], expected) << "stage " << s;
        }
        EXPECT_EQ(file.data.Completed[static_cast<size_t>(row.stage)], 1);
        // With -1 in the row no `d` matches, so every flag has to be false; otherwise exactly one
        // is true.
        for (int d = 0; d < kDinosaurCount; ++d) EXPECT_EQ(file.data.isDinosaur[static_cast<size_t>(d)], d == row.dinosaur);
        EXPECT_EQ(h->engine().settings().getInt("isNewDino"), row.dinosaur);
        // After stage 9 the index reads 3, so code that needs the stage number itself has to take
        // it before this point.
        EXPECT_EQ(PuzzleManager::m_Index, row.stage % 6);  // a dinosaur index while the result shows
        backToMenu();
    }
}

TEST_F(PuzzleSceneTest, TheBackKeyAsksInPlayAndLeavesTheResultAtOnce) {
    h->stepSeconds(1.0f);
    h->key(Key::Escape);  // menu: the quit question grows to 0.9
    Node* quit = h->find("UI Canvas/Pop_AskQuit");
    EXPECT_TRUE(quit->activeSelf());
    EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::Quit);
    h->key(Key::Escape);  // still opening: ignored
    h->stepSeconds(0.5f);
    EXPECT_NEAR(quit->localScale().x, 0.9f, 1e-5f);
    EXPECT_EQ(quit->find("Txt_AskQuit")->getComponent<Text>()->text, "Do you want to quit game?");
    h->key(Key::Escape);
    h->stepSeconds(0.5f);
    EXPECT_FALSE(quit->activeSelf());
    EXPECT_EQ(PuzzleManager::popupIdx, PuzzleManager::PopupIdx::None);

    startStage(0);
    Node* exitQuestion = h->find("UI Canvas/Panel_Play/Pop_AskExit");
    // Escape and the Android back key lead to the same handling, so the test uses one in the menu
    // and the other in play.
    h->key(Key::AndroidBack);
    EXPECT_TRUE(exitQuestion->activeSelf());
    h->stepSeconds(0.5f);
    h->key(Key::AndroidBack);
    h->stepSeconds(0.5f);
    EXPECT_FALSE(exitQuestion->activeSelf());
    EXPECT_EQ(PuzzleManager::puzzleState, State::Play);

    // During a fade the back key does nothing at all.
    pm->Start_FadeOut();
    h->key(Key::Escape);
    EXPECT_FALSE(exitQuestion->activeSelf());
    h->stepSeconds(1.0f);
    EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
}

TEST_F(PuzzleSceneTest, OneFadeOutAtATime) {
    h->stepSeconds(1.0f);
    startStage(0);
    pm->Button_Exit();
    // Two frames on, the fade is still running when the second press comes. A second fade out
    // would tear the stage down twice or act on the menu that has just come back.
    h->step(2);
    pm->Button_Exit();  // a double press of Yes
    h->stepSeconds(1.5f);
    EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
    EXPECT_FALSE(h->find("Panel_Play")->activeSelf());
    EXPECT_TRUE(Access::pieces(*pm).empty());
    EXPECT_EQ(h->scene().find("Piece_0"), nullptr);
}

TEST_F(PuzzleSceneTest, LeavingTheResultWithinTheFirstSecondRecordsTheStageOnce) {
    h->stepSeconds(1.0f);
    startStage(0);
    for (int i = 0; i < 13; ++i) {
        pm->Set_Piece(i);
        Access::pieces(*pm)[static_cast<size_t>(i)].Tr->setPosition(Access::places(*pm)[static_cast<size_t>(i)].Tr->position());
        Access::checkPuzzle(*pm);
    }
    ASSERT_EQ(PuzzleManager::puzzleState, State::Result);
    // Five frames are well short of the second after which a finished stage is normally recorded,
    // so leaving now must not lose the record.
    h->step(5);
    h->key(Key::Escape);
    // Long enough for the delayed recording to come due as well: had both the early exit and the
    // delay recorded the stage, the count would be 2.
    h->stepSeconds(3.0f);
    EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
    EXPECT_FALSE(h->find("Panel_Completed")->activeSelf());
    EXPECT_TRUE(h->find("Panel_Menu")->activeSelf());
    EXPECT_EQ(PuzzleManager::savedGame.Completed[0], 1);
    EXPECT_EQ(readSaveFile(h->dataDir() + "/savedGame.gd").data.Completed[0], 1);
    // On the way to the menu the index turns from a stage into a dinosaur, so a recording that
    // read it too late could open the wrong stage.
    EXPECT_TRUE(PuzzleManager::savedGame.isPlayable[1]);  // recorded for the stage that was played
    EXPECT_GE(PuzzleManager::m_Index, 0);
    EXPECT_LT(PuzzleManager::m_Index, kDinosaurCount);
}

TEST_F(PuzzleSceneTest, RestartPutsEveryPieceBack) {
    h->stepSeconds(1.0f);
    startStage(6);  // not open: stays in the menu
    EXPECT_EQ(PuzzleManager::puzzleState, State::Menu);
    startStage(0);
    for (int i = 0; i < 3; ++i) {
        pm->Set_Piece(i);
        Access::pieces(*pm)[static_cast<size_t>(i)].Tr->setPosition(Access::places(*pm)[static_cast<size_t>(i)].Tr->position());
        Access::checkPuzzle(*pm);
    }
    pm->Restart_Play();
    // The count is of pieces still to be placed: three were fitted, so a restart has to bring it
    // from 10 back to 13.
    EXPECT_EQ(Access::puzzleCount(*pm), 13);
    EXPECT_EQ(PuzzleManager::m_Index, 0);
    for (auto& piece : Access::pieces(*pm)) {
        EXPECT_FALSE(piece.Obj->activeSelf());
        EXPECT_FALSE(piece.isSet);
    }
    for (auto& place : Access::places(*pm)) {
        EXPECT_FALSE(place.isSet);
        for (auto* r : place.Rends)
            if (r) {
                // Places return to the faint look they have at the start of a stage, an alpha of
                // one eighth, so a place filled before the restart no longer looks filled.
                EXPECT_NEAR(r->drawMaterial().color.a, 0.125f, 1e-6f);
            }
    }
}

}  // namespace
}  // namespace fp
