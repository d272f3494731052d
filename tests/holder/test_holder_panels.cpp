// The holder panels during play: building the buttons, giving a piece back, fitting pieces.
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "HolderSceneFixture.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace fp {
namespace {

using Json = nlohmann::json;

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped. For unit quaternions it is the cosine of half the angle between them, so the limit of
// 0.99999 lets through a difference of about half a degree.
bool sameTurn(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

// A screen point on the surface of a piece: the middle of its first triangle.
Vec2 pointOnPiece(Node* piece, Camera& camera) {
    // Parts without a renderer, without a mesh or with fewer than three indices are passed over,
    // so the indices read below exist.
    for (size_t c = 0; c < piece->childCount(); ++c) {
        Node* part = piece->child(c);
        auto* renderer = part->getComponent<MeshRenderer>();
        if (!renderer || !renderer->mesh || renderer->mesh->indices.size() < 3) continue;
        const Mesh& m = *renderer->mesh;
        // The average of the three corners lies inside the triangle, so a press there meets the
        // surface, which the node's own origin need not do. It is in the part's local space and
        // has to go through transformPoint before the camera can project it.
        Vec3 middle = (m.positions[m.indices[0]] + m.positions[m.indices[1]] + m.positions[m.indices[2]]) / 3.0f;
        Vec3 s = camera.worldToScreenPoint(part->transformPoint(middle));
        return {s.x, s.y};
    }
    // With no drawable part the result is (0, 0) and not an error, so the caller has to check what
    // its press picked.
    return {0, 0};
}

TEST_F(HolderSceneTest, ThirteenPiecesFillSevenButtonsLeftAndSixRightInListOrder) {
    // Counted before the stage starts, because the expectation near the end is about the two
    // sounds added since then and not about a total.
    const size_t clicks = soundsStarted("Button");
    startStage(0);
    auto left = buttons(Left), right = buttons(Right);
    ASSERT_EQ(left.size(), 7u);
    ASSERT_EQ(right.size(), 6u);
    const auto& order = Access::buttonOrder(*pm);
    for (int k = 0; k < 13; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        // Slots run on from the left panel into the right one: slot 6 is left[6], slot 7 is
        // right[0] and slot 12 is right[5].
        Node* b = k < 7 ? left[static_cast<size_t>(k)] : right[static_cast<size_t>(k - 7)];
        EXPECT_EQ(b->name(), "Btn_" + std::to_string(k));
        // The first button of a panel sits at -70 and each further one 90 lower. Slot 6 is at
        // -610, while slot 7 starts again at -70 because the right panel counts from its own top.
        EXPECT_EQ(anchoredY(b), -70.0f - 90.0f * static_cast<float>(k < 7 ? k : k - 7));
        // The order list turns a slot into a piece number. The button is named after the slot and
        // its model after the piece, so the two numbers usually differ.
        const int p = order[static_cast<size_t>(k)];
        EXPECT_EQ(pieceOf(b), p);
        Node* model = modelOf(b);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->name(), "UIPiece_" + std::to_string(p));
        EXPECT_TRUE(model->activeSelf());
        EXPECT_EQ(model->localPosition(), Vec3(0, 0, -50));
        const float s = HolderAccess::uiScale(*holder, 0, p);
        EXPECT_EQ(model->localScale(), Vec3(s));
        // The model's parts are interface and are never picked as a loose piece or the model.
        ASSERT_GT(model->childCount(), 0u) << "the piece models are missing from the assets";
        for (size_t c = 0; c < model->childCount(); ++c) {
            EXPECT_EQ(model->child(c)->layer(), 5);
            EXPECT_EQ(model->child(c)->tag(), "UIPiece");
        }
    }
    // Each button takes 90 and the list has 60 to spare: 690 for seven buttons, 600 for six. Such
    // whole numbers are exact in a float, so plain equality works.
    EXPECT_EQ(contentHeight(Left), 7 * 90 + 60.0f);
    EXPECT_EQ(contentHeight(Right), 6 * 90 + 60.0f);
    // Both panels slid in with their own click and show the arrow of their next motion.
    EXPECT_EQ(soundsStarted("Button"), clicks + 2);
    auto arrow = [&](Panel p) { return panel(p)->findChild("Btn_Fold")->getComponent<Image>()->sprite; };
    // Checked first, because an unset sprite would equal an unset entry in spr_Arrows and the
    // comparisons below would pass on nothing.
    ASSERT_NE(arrow(Left), nullptr);
    EXPECT_EQ(arrow(Left), holder->spr_Arrows[0]);
    EXPECT_EQ(arrow(Right), holder->spr_Arrows[1]);
    auto label = [&](const char* b) { return panel(Left)->findChild(b)->getComponentInChildren<Text>()->text; };
    EXPECT_EQ(label("Btn_AllIn"), "Put All");
    EXPECT_EQ(label("Btn_AllOut"), "Eject All");
    EXPECT_EQ(h->find("UI Canvas/Panel_Play/Txt_Message")->getComponent<Text>()->text, "0% Completed.");
}

// A piece pulled out and carried back over its panel shows again in its own button.
class ReturnToPanel : public HolderSceneTest {
protected:
    // A piece has two nodes, the model in its button and the loose piece in the scene, and the
    // checks follow how visibility passes from one to the other and back. Every other button must
    // still hold its piece when this is called. A failed ASSERT leaves only this helper, so the
    // calling test goes on with its next line.
    void pullOutAndBringBack(const std::string& name) {
        SCOPED_TRACE(name);
        Node* b = button(name);
        ASSERT_NE(b, nullptr);
        const int p = pieceOf(b);
        Node* model = modelOf(b);
        pull(b, outwards(b));
        ASSERT_FALSE(model->activeSelf());
        ASSERT_TRUE(loosePiece(p)->activeSelf());
        // Taken after the pull, so that a sound made by pulling the piece out is not counted.
        const size_t clicks = soundsStarted("Button");
        // The pointer still holds the piece here. The swap back to the button's model is expected
        // from the move alone, before the release.
        h->moveTo(centreOf(b));
        EXPECT_TRUE(model->activeSelf());
        EXPECT_EQ(model->localPosition(), Vec3(0, 0, -50));
        EXPECT_FALSE(loosePiece(p)->activeSelf());
        h->release();
        EXPECT_EQ(soundsStarted("Button"), clicks + 1);
        for (Panel side : {Left, Right})
            for (Node* other : buttons(side)) {
                if (other == b) continue;
                EXPECT_TRUE(modelOf(other)->activeSelf()) << other->name();
            }
    }
};

// Btn_6 and Btn_12 are the last slots of the panels with seven and six buttons, Btn_0 and Btn_7
// the first ones, so both ends of both lists are tried.
TEST_F(ReturnToPanel, TheLastSlotOfEachPanelTakesItsOwnPieceBack) {
    startStage(0);
    pullOutAndBringBack("Btn_6");
    pullOutAndBringBack("Btn_12");
    pullOutAndBringBack("Btn_0");
    pullOutAndBringBack("Btn_7");
}

TEST_F(ReturnToPanel, FittingTheTopLeftPieceMovesTheLeftButtonsUpAndKeepsTheRightOnes) {
    startStage(0);
    auto left = buttons(Left), right = buttons(Right);
    std::vector<float> rightPlaces;
    // The heights are kept as numbers, since the nodes themselves would only tell where they are
    // now.
    for (Node* b : right) rightPlaces.push_back(anchoredY(b));

    const int p = fitPieceOf(left[0]);
    ASSERT_TRUE(isFitted(p));
    h->step();  // the fitted piece's button is gone at the end of the frame
    auto leftNow = buttons(Left);
    ASSERT_EQ(leftNow.size(), 6u);
    for (size_t i = 0; i < leftNow.size(); ++i) {
        // The same nodes must have moved up, not new ones been made: the old left[1] goes from
        // -160 to -70. Starting at i + 1 also keeps clear of left[0], whose node is gone by now.
        EXPECT_EQ(leftNow[i], left[i + 1]);
        EXPECT_EQ(anchoredY(leftNow[i]), -70.0f - 90.0f * static_cast<float>(i));
    }
    auto rightNow = buttons(Right);
    ASSERT_EQ(rightNow.size(), 6u);
    for (size_t i = 0; i < rightNow.size(); ++i) EXPECT_EQ(anchoredY(rightNow[i]), rightPlaces[i]);
    // After the renumbering every button still finds its own piece.
    pullOutAndBringBack("Btn_1");
    // Buttons keep the names they were built with. With Btn_0 gone, Btn_1 and Btn_6 are the ends
    // of the left list, and Btn_7 and Btn_12 are still those of the right.
    pullOutAndBringBack("Btn_6");
    pullOutAndBringBack("Btn_7");
    pullOutAndBringBack("Btn_12");
}

TEST_F(ReturnToPanel, FittingTheLastButtonOfAPanelMovesNoOtherButton) {
    startStage(0);
    auto left = buttons(Left);
    std::vector<float> places;
    for (Node* b : left) places.push_back(anchoredY(b));
    fitPieceOf(left.back());
    h->step();
    auto now = buttons(Left);
    ASSERT_EQ(now.size(), 6u);
    // There are seven remembered places for six buttons; the last one belonged to the fitted piece
    // and is not read.
    for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(anchoredY(now[i]), places[i]);
    pullOutAndBringBack("Btn_5");
}

TEST_F(HolderSceneTest, AFortyEightPieceStageHasTwentyFourButtonsAndA2220HighListPerPanel) {
    startStage(16);
    EXPECT_EQ(buttons(Left).size(), 24u);
    EXPECT_EQ(buttons(Right).size(), 24u);
    // 24 * 90 + 60 = 2220, the same rule as for the small stage.
    EXPECT_EQ(contentHeight(Left), 2220.0f);
    EXPECT_EQ(contentHeight(Right), 2220.0f);
}

TEST_F(HolderSceneTest, AListShrinksWithEachFitButKeepsItsHeightBelowSixButtons) {
    startStage(0);
    // The height follows the larger of the button count and six. Five buttons would need 5 * 90 +
    // 60 = 510, but the list stays at 600.
    const float expected[] = {600, 600, 600};  // 6 left, then 5 and 4 keep the height of 6
    for (float height : expected) {
        // The buttons are fetched again on each pass, because the one fitted before is removed
        // during the step.
        fitPieceOf(buttons(Left)[0]);
        h->step();
        EXPECT_EQ(contentHeight(Left), height) << buttons(Left).size() << " buttons left";
    }
    EXPECT_EQ(contentHeight(Right), 6 * 90 + 60.0f);
}

TEST_F(ReturnToPanel, APieceBroughtBackAfterTheModelTurnedShowsTurnedAtOnce) {
    startStage(0);
    Node* b = buttons(Left)[2];
    const int p = pieceOf(b);
    Node* model = modelOf(b);
    // Out onto the play area, high up at the left where no part of the skeleton lies.
    pull(b, outwards(b));
    // Releasing here leaves the piece loose, so its button's model stays hidden while the skeleton
    // is turned.
    h->moveTo({330, 600});
    h->release();
    ASSERT_TRUE(loosePiece(p)->activeSelf());

    // Turn the skeleton by dragging it.
    Node* puzzle = Access::model(*pm);
    const Quat before = puzzle->localRotation();
    // The drag starts where the first of the puzzle's places appears on screen, so that the
    // pointer takes hold of the skeleton.
    Vec3 place = Camera::main(h->scene())->worldToScreenPoint(Access::places(*pm)[0].Tr->position());
    h->drag({place.x, place.y}, {place.x + 150, place.y + 40}, 5);
    // If the drag missed, both rotations would still be the old ones and the comparisons below
    // would pass without proving anything.
    ASSERT_FALSE(sameTurn(puzzle->localRotation(), before)) << "the drag did not turn the model";
    EXPECT_TRUE(sameTurn(model->localRotation(), puzzle->localRotation())) << "hidden models turn too";

    // Pick the loose piece up again and bring it over its panel.
    h->press(pointOnPiece(loosePiece(p), *Camera::main(h->scene())));
    // Guards the last part of the test: with a missed press, moving over the button would carry no
    // piece.
    ASSERT_TRUE(Access::isPiece(*pm) && Access::selected(*pm) == p) << "the loose piece was not picked";
    h->moveTo(centreOf(b));
    EXPECT_TRUE(model->activeSelf());
    EXPECT_TRUE(sameTurn(model->localRotation(), puzzle->localRotation()));
    EXPECT_EQ(model->localPosition(), Vec3(0, 0, -50));
    h->release();
}

TEST_F(HolderSceneTest, TheFoldTabSlidesItsPanelOutAndBackAndStaysWithinReach) {
    startStage(0);
    Node* tab = panel(Left)->findChild("Btn_Fold");
    Image* arrow = tab->getComponent<Image>();
    const float width = panel(Left)->getComponent<RectTransform>()->rect().width;
    const size_t clicks = soundsStarted("Button");
    h->click(centreOf(tab));
    EXPECT_EQ(soundsStarted("Button"), clicks + 1);
    // At rest the panel's x is 0, and the left one leaves towards negative values. Being below 0
    // right after the click shows that the slide has begun.
    EXPECT_LT(panelX(Left), 0.0f);
    h->click(centreOf(tab));  // while it moves: ignored, silently
    EXPECT_EQ(soundsStarted("Button"), clicks + 1);
    h->stepSeconds(1.0f);
    EXPECT_EQ(panelX(Left), -width);
    EXPECT_EQ(arrow->sprite, holder->spr_Arrows[1]);
    // Measured again after the slide, since the tab travels with its panel and its old centre no
    // longer hits it.
    const Vec2 tabAt = centreOf(tab);
    EXPECT_GT(tabAt.x, 0.0f);  // the tab stays on screen
    h->click(tabAt);
    h->stepSeconds(1.0f);
    EXPECT_EQ(panelX(Left), 0.0f);
    EXPECT_EQ(arrow->sprite, holder->spr_Arrows[0]);
    // Two of the three clicks count, one out and one back; the click during the slide adds
    // nothing.
    EXPECT_EQ(soundsStarted("Button"), clicks + 2);
    EXPECT_EQ(panelX(Right), 0.0f);
}

TEST_F(HolderSceneTest, TheEndOfPutAllShowsEveryEmptyButtonsModelAgainWithoutASound) {
    startStage(0);
    std::vector<Node*> emptied = {buttons(Left)[1], buttons(Right)[3]};
    for (Node* b : emptied) {
        pull(b, outwards(b));
        h->moveTo({640, 560});
        h->release();
        ASSERT_FALSE(modelOf(b)->activeSelf());
    }
    // Taken after both pieces were dropped. Bringing a piece back by hand makes a click, so a
    // total unchanged from here on shows that this way of refilling the buttons is silent.
    const size_t clicks = soundsStarted("Button");
    holder->Activate_UIBones();  // as the put-all move does when it ends
    h->step();
    for (Panel side : {Left, Right})
        for (Node* b : buttons(side)) {
            EXPECT_TRUE(modelOf(b)->activeSelf()) << b->name();
            EXPECT_EQ(modelOf(b)->localPosition(), Vec3(0, 0, -50)) << b->name();
        }
    EXPECT_EQ(soundsStarted("Button"), clicks);
}

TEST_F(HolderSceneTest, LeavingTheStageTakesEveryButtonAway) {
    startStage(0);
    pm->Start_FadeOut();
    h->stepSeconds(1.0f);
    ASSERT_EQ(PuzzleManager::puzzleState, State::Menu);
    EXPECT_TRUE(buttons(Left).empty());
    EXPECT_TRUE(buttons(Right).empty());
}

// On a slow device the buttons of a big stage are still being made when the child already
// leaves it: hiding the play panel takes the half-built panels with it, and the next stage
// starts from empty lists.
class SlowDevice : public HolderSceneTest {
protected:
    // At 0.1 seconds a frame, one second is only about ten frames, so a build that adds its
    // buttons frame by frame is still unfinished when the stage is left.
    float frameTime() const override { return 0.1f; }
};

TEST_F(SlowDevice, LeavingWhileTheButtonsAreBeingMadeLeavesNoneBehind) {
    PuzzleManager::m_Index = 4;
    pm->Button_Start(2);  // Hard Tyrannosaurus, 48 pieces
    // The wait ends at the first frame in Play but gives up after 20 frames, so a stage that does
    // not start fails the next check instead of hanging the test.
    for (int frame = 0; frame < 20 && PuzzleManager::puzzleState != State::Play; ++frame) h->step();
    ASSERT_EQ(PuzzleManager::puzzleState, State::Play);
    h->stepSeconds(1.0f);  // the fade-in
    h->key(Key::Escape);   // the exit question
    h->stepSeconds(0.6f);
    Node* yes = h->find("UI Canvas/Panel_Play/Pop_AskExit/Btn_Yes");
    ASSERT_TRUE(yes->activeInHierarchy());
    h->click(centreOf(yes));
    // Counted while the stage is being left. More than 0 shows that the build had begun and fewer
    // than 48 that it was cut off; outside these bounds the test would say nothing about a
    // half-built panel.
    const size_t made = buttons(Left).size() + buttons(Right).size();
    ASSERT_GT(made, 0u);
    ASSERT_LT(made, 48u) << "the build finished before the stage was left";
    h->stepSeconds(1.0f);
    ASSERT_EQ(PuzzleManager::puzzleState, State::Menu);
    EXPECT_TRUE(buttons(Left).empty());
    EXPECT_TRUE(buttons(Right).empty());
    // Gives a build that had survived the exit time to add more buttons, which a check right after
    // the fade could miss.
    h->stepSeconds(2.0f);
    EXPECT_TRUE(buttons(Left).empty() && buttons(Right).empty()) << "the cut-off build went on";

    // Leftovers from the cut-off build would show here as more than seven and six buttons.
    startStage(0);
    EXPECT_EQ(buttons(Left).size(), 7u);
    EXPECT_EQ(buttons(Right).size(), 6u);
}

TEST_F(HolderSceneTest, ASecondBuildReplacesOneStillRunning) {
    PuzzleManager::m_Index = 4;
    pm->Button_Start(2);
    // Stops as soon as the left panel has five buttons. The two checks after it make sure that the
    // build has begun but has not yet filled that panel.
    for (int frame = 0; frame < 60 && buttons(Left).size() < 5; ++frame) h->step();
    ASSERT_GE(buttons(Left).size(), 5u);
    ASSERT_LT(buttons(Left).size(), 24u);
    // A copy, so Set_Bones is handed a list separate from the one the manager holds.
    std::vector<int32_t> order = Access::buttonOrder(*pm);
    holder->Set_Bones(order);  // as a restart of the stage does
    h->stepSeconds(3.0f);
    auto left = buttons(Left), right = buttons(Right);
    ASSERT_EQ(left.size(), 24u);
    ASSERT_EQ(right.size(), 24u);
    // A set drops duplicates, so 48 entries from 48 buttons mean that no piece was given two
    // buttons, as could happen if both builds had gone on side by side.
    std::set<int> pieces;
    for (size_t j = 0; j < 24; ++j) {
        EXPECT_EQ(left[j]->name(), "Btn_" + std::to_string(j));
        EXPECT_EQ(right[j]->name(), "Btn_" + std::to_string(24 + j));
        EXPECT_EQ(anchoredY(left[j]), -70.0f - 90.0f * static_cast<float>(j));
        pieces.insert(pieceOf(left[j]));
        pieces.insert(pieceOf(right[j]));
    }
    EXPECT_EQ(pieces.size(), 48u);
}

TEST_F(HolderSceneTest, AWholeHardStageIsPlayedByPullingEveryPieceOutOfItsButton) {
    startStage(16);
    const int n = 48;
    for (int fitted = 0; fitted < n; ++fitted) {
        SCOPED_TRACE("fit " + std::to_string(fitted + 1));
        // Chosen anew for each fit: the left list is played until it is empty, then the right one.
        Panel side = buttons(Left).empty() ? Right : Left;
        const size_t before = buttons(side).size();
        ASSERT_GT(before, 0u);
        const int p = fitPieceOf(buttons(side)[0]);
        ASSERT_TRUE(isFitted(p)) << "piece " << p;
        h->step();
        EXPECT_EQ(buttons(side).size(), before - 1);
        // The count starts at 0, so this is the 24th fit, the one that takes the last button of
        // the left panel.
        if (fitted == 23) {
            // The emptied left panel slides out of view.
            h->stepSeconds(0.9f);
            // The panel has moved out by its full width without a click on its tab, and the right
            // one has stayed in place.
            EXPECT_EQ(panelX(Left), -panel(Left)->getComponent<RectTransform>()->rect().width);
            EXPECT_EQ(panelX(Right), 0.0f);
        }
    }
    // The result state is there one step after the last fit, while the saved completion is looked
    // at only after a further 1.5 seconds.
    EXPECT_EQ(PuzzleManager::puzzleState, State::Result);
    h->stepSeconds(1.5f);
    EXPECT_EQ(PuzzleManager::savedGame.Completed[16], 1);
    EXPECT_FALSE(panel(Left)->activeInHierarchy());
}

TEST_F(HolderSceneTest, EachFitCountsThePercentageUpOneByOneInTheChosenLanguage) {
    struct Case {
        int language;
        const char* suffix;
        Vec3 aura;
    };
    for (const Case& c : {Case{0, "% Completed.", {-70, -18, -30}}, Case{1, "% 완성", {-25, -18, -30}}}) {
        SCOPED_TRACE(c.suffix);
        PuzzleManager::m_Language = c.language;
        startStage(0);
        Text* message = h->find("UI Canvas/Panel_Play/Txt_Message")->getComponent<Text>();
        Node* aura = h->find("UI Canvas/Panel_Play/Txt_Message")->child(0);
        EXPECT_FALSE(aura->activeSelf());
        fitPieceOf(buttons(Left)[0]);
        // Begins with the text as it stands right after the fit, which already reads 1 %. The loop
        // then adds a text only when it changes, so a skipped or repeated number would show up in
        // the list.
        std::vector<std::string> shown{message->text};
        EXPECT_TRUE(aura->activeSelf());
        EXPECT_EQ(aura->localPosition(), c.aura);
        for (int frame = 0; frame < 150; ++frame) {
            h->step();
            if (message->text != shown.back()) shown.push_back(message->text);
        }
        // 1 of 13 pieces is 7 %, counted up a step every 0.25 seconds.
        ASSERT_EQ(shown.size(), 7u);
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], std::to_string(i + 1) + c.suffix);
        EXPECT_FALSE(aura->activeSelf());
        // Leaves the stage so that the second language starts it afresh, with the aura hidden and
        // no piece fitted.
        pm->Start_FadeOut();
        h->stepSeconds(1.0f);
    }
}

// The button scales follow the generated piece models; three rows are fixed by the design.
TEST_F(HolderSceneTest, UIScaleTablesMatchTheGeneratedPieceModels) {
    const std::vector<int> triceratopsEasy = {40, 40, 30, 25, 35, 35, 35, 30, 60, 30, 30, 40, 40};
    const std::vector<int> apatosaurusNormal = {30, 30, 30, 30, 22, 25, 25, 25, 60, 60, 20, 20,
                                                20, 20, 20, 18, 25, 22, 22, 18, 18, 17, 20};
    std::vector<int> tyrannosaurusHard;
    // The row is written as runs of a value and how often it repeats: 4 + 4 + 12 + 8 + 5 + 15 = 48
    // entries, one per piece. The order of the runs matters, because the position in the row is
    // the piece number.
    for (auto [value, times] : std::initializer_list<std::pair<int, int>>{{90, 4}, {40, 4}, {60, 12}, {40, 8}, {60, 5}, {40, 15}})
        tyrannosaurusHard.insert(tyrannosaurusHard.end(), static_cast<size_t>(times), value);
    struct Fixed {
        int stage;
        // Only a reference, so the three vectors above have to outlive the loop.
        const std::vector<int>& row;
    };
    for (const Fixed& f : {Fixed{0, triceratopsEasy}, Fixed{7, apatosaurusNormal}, Fixed{16, tyrannosaurusHard}}) {
        // The loop below runs over the row, so without this check a row that is too short would
        // leave pieces uncompared.
        ASSERT_EQ(static_cast<int>(f.row.size()), kPiecesPerStage[static_cast<size_t>(f.stage)]);
        for (size_t p = 0; p < f.row.size(); ++p)
            EXPECT_EQ(HolderAccess::uiScale(*holder, f.stage, static_cast<int>(p)), static_cast<float>(f.row[p]))
                << "stage " << f.stage << " piece " << p;
    }

    std::ifstream file(std::string(FP_ASSETS_DIR) + "/ui_scales.json");
    // The skip ends the test here, but the three fixed rows have been compared by then and need no
    // file.
    if (!file) GTEST_SKIP() << "no generated scale table in the assets folder";
    Json table = Json::parse(file);
    const char* keys[] = {"easy", "normal", "hard"};
    for (int stage = 0; stage < kStageCount; ++stage) {
        // The quotient picks the difficulty and the remainder the dinosaur within it, so stage 0
        // is the first row under "easy". A missing key or a short row makes at() throw, which
        // fails the test.
        const Json& row = table.at(keys[stage / kDinosaurCount]).at(static_cast<size_t>(stage % kDinosaurCount));
        for (int p = 0; p < kPiecesPerStage[static_cast<size_t>(stage)]; ++p) {
            const float s = HolderAccess::uiScale(*holder, stage, p);
            EXPECT_EQ(s, row.at(static_cast<size_t>(p)).get<float>()) << "stage " << stage << " piece " << p;
            // Both limits are allowed values; the fixed hard row, for one, contains 90.
            EXPECT_TRUE(s >= 10 && s <= 90) << "stage " << stage << " piece " << p;
        }
    }
}

}  // namespace
}  // namespace fp
