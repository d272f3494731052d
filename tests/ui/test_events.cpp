/*
 * Drives mouse and touch input through the UI event system and checks which element receives what.
 * UiEvents adds recorders, which write to one shared log, while buttons report through the
 * fixture's list of clicks. TwoButtons starts with two buttons already on the canvas. The tests
 * cover click rules, front-to-back order under a point, drags against taps inside a list, several
 * fingers at once, and elements or scenes that go away during a press. New elements are usually
 * stepped through a frame before their screen positions are used.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace fp {
namespace {

using uitest::centred;
using uitest::RectPlacement;
using uitest::UiTest;

// Writes every event it gets as "name:event:pointer".
class Recorder : public ComponentOf<Recorder>, public PointerDownHandler, public PointerUpHandler, public DragHandler {
public:
    // Not owned. While it is null events are not logged, but drags are still collected.
    std::vector<std::string>* log = nullptr;
    // Copies, so a test can compare positions and deltas after the gesture is over.
    std::vector<PointerEventData> drags;

    void onPointerDown(PointerEventData& d) override { add("down", d); }
    void onPointerUp(PointerEventData& d) override { add("up", d); }
    void onBeginDrag(PointerEventData& d) override { add("begin", d); }
    void onDrag(PointerEventData& d) override {
        add("drag", d);
        drags.push_back(d);
    }
    void onEndDrag(PointerEventData& d) override { add("end", d); }

private:
    // For example, a mouse press on "Piece" gives "Piece:down:-1", and a touch with id 2 on "Kept"
    // gives "Kept:down:2".
    void add(const char* what, const PointerEventData& d) {
        if (log) log->push_back(node()->name() + ":" + what + ":" + std::to_string(d.pointerId));
    }
};

class UiEvents : public UiTest {
protected:
    Recorder* addRecorder(Node* parent, const std::string& name, const RectPlacement& place) {
        // The recorder only handles events; the image beside it on the same node is what the
        // pointer hits.
        auto* r = addImage(parent, name, place)->addComponent<Recorder>();
        // All recorders share this log, so it also shows the order of events between different
        // elements.
        r->log = &log;
        return r;
    }
    std::vector<std::string> log;
};

// Two buttons side by side: A centred at (440, 360), B at (840, 360) on a 1280x720 screen.
class TwoButtons : public UiEvents {
protected:
    TwoButtons() {
        // The buttons cover x from 360 to 520 and from 760 to 920, both with y from 320 to 400.
        // The gestures below rely on the gap between them.
        addButton(nullptr, "A", centred({-200, 0}, {160, 80}));
        addButton(nullptr, "B", centred({200, 0}, {160, 80}));
    }
};

// One row of the table below: a press, the moves in order, the release, and the clicks each button
// should have counted by then.
struct Gesture {
    const char* name;
    Vec2 press;
    std::vector<Vec2> moves;
    Vec2 release;
    int clicksA;
    int clicksB;
};

TEST_F(TwoButtons, AButtonClicksWhenTheReleaseIsOverTheButtonThatTookThePress) {
    const Vec2 a{440, 360}, b{840, 360}, empty{640, 600};
    // Only the place of the release counts, not the path to it: "leave and come back" passes over
    // B and still clicks A. Nothing around these buttons handles drags, so even a long move does
    // not cancel the press.
    const Gesture gestures[] = {
        {"tap", a, {}, a, 1, 0},
        {"wobble within the button", a, {a + Vec2(6, 4), a + Vec2(-30, 10)}, a + Vec2(-30, 10), 1, 0},
        {"press one, release on the other", a, {b}, b, 0, 0},
        {"press beside, release on it", empty, {a}, a, 0, 0},
        {"leave and come back", a, {empty, b, a}, a, 1, 0},
        {"release off every button", b, {empty}, empty, 0, 0},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        // The list is shared by all rows, so clicks of the previous gesture must not be counted
        // again.
        clicks.clear();
        h.press(g.press);
        for (Vec2 m : g.moves) h.moveTo(m);
        EXPECT_TRUE(clicks.empty()) << "clicked before the release";
        h.release(g.release);
        EXPECT_EQ(clicksOf("A"), g.clicksA);
        EXPECT_EQ(clicksOf("B"), g.clicksB);
        // No press may be left over, whether the gesture clicked or not, or it would leak into the
        // next row.
        EXPECT_EQ(events().pressedPointerCount(), 0u);
    }
}

TEST_F(TwoButtons, AButtonClicksOnlyWhilePressable) {
    auto* a = h.component<Button>("A");
    a->interactable = false;
    h.click({440, 360});
    EXPECT_EQ(clicksOf("A"), 0);
    a->interactable = true;
    h.click({440, 360});
    EXPECT_EQ(clicksOf("A"), 1);

    // Made unpressable between press and release.
    h.press({440, 360});
    // The press is taken while the button is still interactable, so the checks after the release
    // show that the state is looked at again then: no click, yet the pressed state is cleared.
    EXPECT_TRUE(a->isPressed());
    a->interactable = false;
    h.release();
    EXPECT_EQ(clicksOf("A"), 1);
    EXPECT_FALSE(a->isPressed());
    // Restored so that the next click can fail only because the component is disabled.
    a->interactable = true;

    a->setEnabled(false);
    h.click({440, 360});
    EXPECT_EQ(clicksOf("A"), 1);
    a->setEnabled(true);

    // A button without anything that takes rays cannot be pressed at all.
    h.find("A")->getComponent<Image>()->raycastTarget = false;
    h.click({440, 360});
    EXPECT_EQ(clicksOf("A"), 1);
}

TEST_F(UiEvents, TheFrontMostElementTakesThePressAndLaterSiblingsAreInFront) {
    addImage(nullptr, "Panel", centred({0, 0}, {600, 400}));
    Node* panel = h.find("Panel");
    addButton(panel, "Back", centred({-40, 0}, {200, 100}));
    addButton(panel, "Front", centred({40, 0}, {200, 100}));
    Node* label = addRect(h.find("Front"), "Label", centred({50, 0}, {60, 40}));
    label->addComponent<Text>()->text = "Go";
    // Back spans x 500 to 700, Front 580 to 780 and the label 700 to 760. So 640 is on both
    // buttons, 520 on Back alone, and 730 on the label and Front but past Back.
    const Vec2 overlap{640, 360}, backOnly{520, 360}, labelPoint{730, 360};

    EXPECT_EQ(namesUnder(labelPoint), (std::vector<std::string>{"Label", "Front", "Panel"}));
    EXPECT_EQ(namesUnder(overlap), (std::vector<std::string>{"Front", "Back", "Panel"}));
    EXPECT_EQ(namesUnder(backOnly), (std::vector<std::string>{"Back", "Panel"}));
    h.click(labelPoint);  // the text has no handler: its button takes the press
    h.click(overlap);
    h.click(backOnly);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Front", "Front", "Back"}));

    // Moving a node in the hierarchy moves it in the draw order.
    h.find("Back")->setSiblingIndex(1);
    EXPECT_EQ(namesUnder(overlap), (std::vector<std::string>{"Back", "Front", "Panel"}));
    clicks.clear();
    h.click(overlap);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Back"}));

    // What is hidden or takes no rays is not under the pointer.
    h.find("Back")->setActive(false);
    label->getComponent<Text>()->raycastTarget = false;
    EXPECT_EQ(namesUnder(labelPoint), (std::vector<std::string>{"Front", "Panel"}));
}

TEST_F(UiEvents, ThreeDModelsOnTheUiLayerAreHitInTheirButtonsPlace) {
    Button* button = addButton(nullptr, "Btn_0", centred({0, 0}, {140, 80}));
    Node* model = scene.createNode("UIPiece_0", button->node());
    model->setLocalPosition({0, 0, -50});
    Node* bone = scene.createNode("bone", model);
    // The layer is set on the bone itself, since that is the node with the collider.
    bone->setLayer(kUiLayer);
    bone->addComponent<BoxCollider>()->size = {40, 40, 40};
    // A model on another layer is not part of the UI.
    Node* other = scene.createNode("scenery", button->node());
    other->addComponent<BoxCollider>()->size = {100, 100, 100};
    addImage(nullptr, "Cover", centred({300, 0}, {100, 100}));  // beside the button, later sibling
    h.step();

    std::vector<UiHit> hits = events().raycastAll({640, 360});
    // The bone and the button. The scenery's larger collider also covers this point, so a third
    // hit would mean that layers are ignored.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].node, bone);
    EXPECT_NE(hits[0].collider, nullptr);
    EXPECT_EQ(hits[0].camera, camera);
    EXPECT_EQ(hits[1].node, button->node());
    // The bone comes first but has no handler, so the press goes up through its parents to the
    // button.
    h.click({640, 360});
    EXPECT_EQ(clicksOf("Btn_0"), 1);

    // Outside the model but on the button: the button alone.
    EXPECT_EQ(namesUnder({700, 360}), (std::vector<std::string>{"Btn_0"}));
}

TEST_F(UiEvents, ALaterCanvasOrAHigherSortingOrderIsInFront) {
    addButton(nullptr, "Under", centred({0, 0}, {200, 200}));
    Node* second = scene.createNode("Popup Canvas");
    auto* popupCanvas = second->addComponent<Canvas>();
    popupCanvas->camera = camera;
    addButton(second, "Over", centred({0, 0}, {100, 100}));
    h.step();
    // Neither canvas has had its sorting order set here, so the one made later is in front.
    EXPECT_EQ(namesUnder({640, 360}), (std::vector<std::string>{"Over", "Under"}));
    canvas->sortingOrder = 1;
    EXPECT_EQ(namesUnder({640, 360}), (std::vector<std::string>{"Under", "Over"}));
}

// The canvases under the pointer are kept between pointer frames: a canvas made, shown,
// hidden or destroyed since counts at once.
TEST_F(UiEvents, ACanvasMadeHiddenShownOrDestroyedCountsAtOnce) {
    addButton(nullptr, "Under", centred({0, 0}, {200, 200}));
    const Vec2 middle{640, 360};
    // Asked before the popup exists, so that what is kept from this query would be out of date
    // afterwards.
    EXPECT_EQ(namesUnder(middle), (std::vector<std::string>{"Under"}));
    Node* popup = scene.createNode("Popup Canvas");
    popup->addComponent<Canvas>()->camera = camera;
    addButton(popup, "Over", centred({0, 0}, {100, 100}));
    // Lays out the new canvas. The changes further down are queried without another step, so they
    // may not depend on a frame passing.
    h.step();
    EXPECT_EQ(namesUnder(middle), (std::vector<std::string>{"Over", "Under"}));
    popup->setActive(false);
    EXPECT_EQ(namesUnder(middle), (std::vector<std::string>{"Under"}));
    popup->setActive(true);
    EXPECT_EQ(namesUnder(middle), (std::vector<std::string>{"Over", "Under"}));
    scene.destroy(popup);
    EXPECT_EQ(namesUnder(middle), (std::vector<std::string>{"Under"}));
}

TEST_F(UiEvents, ADragOnAButtonInAListScrollsTheListAndDoesNotClick) {
    ScrollRect* list = addScrollView("List", {200, 300}, 900);
    Node* content = list->content->node();
    // Anchored to the top centre of the content and 10 below its top edge, so it is visible while
    // the list is at its start.
    Button* button = addButton(content, "Btn_0", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {140, 80}});
    h.step();
    ASSERT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f);
    const Vec2 onButton = screenCenterOf(*button->node());

    // Up by 50 pixels in steps of 10: the drag starts at the first step (10 pixels, the
    // threshold) and the list follows the pointer from there.
    h.drag(onButton, onButton + Vec2(0, 50), 5);
    EXPECT_EQ(clicksOf("Btn_0"), 0);
    EXPECT_FALSE(button->isPressed());
    EXPECT_NEAR(list->content->anchoredPosition().y, 40, 1e-3f);
    // Content of 900 in a view of 300 leaves 600 to scroll, and 40 of that is used.
    EXPECT_NEAR(list->verticalNormalizedPosition(), 1.0f - 40.0f / 600.0f, 1e-4f);

    // A wobble under the threshold is still a tap and leaves the list where it is.
    const Vec2 moved = screenCenterOf(*button->node());
    h.press(moved);
    // The distance is the root of 9 + 81, about 9.5, just under the threshold of 10.
    h.moveTo(moved + Vec2(3, 9));
    h.release(moved + Vec2(3, 9));
    EXPECT_EQ(clicksOf("Btn_0"), 1);
    EXPECT_NEAR(list->content->anchoredPosition().y, 40, 1e-3f);
}

TEST_F(UiEvents, AnElementThatHandlesDragsKeepsTheDragFromTheListAroundIt) {
    ScrollRect* list = addScrollView("List", {200, 300}, 900);
    Recorder* piece = addRecorder(list->content->node(), "Piece", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {140, 80}});
    h.step();
    const Vec2 start = screenCenterOf(*piece->node());

    h.press(start);
    h.moveTo(start + Vec2(4, 0));
    h.moveTo(start + Vec2(9, 0));  // still under the threshold
    EXPECT_EQ(log, (std::vector<std::string>{"Piece:down:-1"}));
    // 13 pixels from the press, so this one move gives both the begin and the first drag event.
    h.moveTo(start + Vec2(12, 5));
    h.moveTo(start + Vec2(12, 5));  // no movement: no drag event
    h.moveTo(start + Vec2(80, 40));
    h.release(start + Vec2(80, 40));
    // The release reports up before end, so a handler still has its drag open when up arrives.
    EXPECT_EQ(log, (std::vector<std::string>{"Piece:down:-1", "Piece:begin:-1", "Piece:drag:-1", "Piece:drag:-1",
                                             "Piece:up:-1", "Piece:end:-1"}));
    ASSERT_EQ(piece->drags.size(), 2u);
    const PointerEventData& last = piece->drags.back();
    EXPECT_EQ(last.position, start + Vec2(80, 40));
    // Measured from the previous position, not from the press: (80, 40) less (12, 5).
    EXPECT_EQ(last.delta, Vec2(68, 35));
    EXPECT_EQ(last.pressPosition, start);
    EXPECT_EQ(last.pointerPress, piece->node());
    EXPECT_EQ(last.pressEventCamera, camera);
    EXPECT_FLOAT_EQ(list->verticalNormalizedPosition(), 1.0f);  // the list never moved
}

TEST_F(TwoButtons, TwoFingersPressTwoButtonsAtOnce) {
    h.touchDown(3, {440, 360});
    h.touchDown(7, {840, 360});
    ASSERT_NE(events().pointer(3), nullptr);
    ASSERT_NE(events().pointer(7), nullptr);
    // Touches have pointers of their own and do not create a mouse pointer.
    EXPECT_EQ(events().pointer(PointerEventData::kMouse), nullptr);
    EXPECT_EQ(events().pointer(3)->pointerPress, h.find("A"));
    EXPECT_EQ(events().pointer(7)->pointerPress, h.find("B"));
    EXPECT_TRUE(h.component<Button>("A")->isPressed());
    EXPECT_TRUE(h.component<Button>("B")->isPressed());
    h.touchUp(7, {840, 360});
    h.touchUp(3, {440, 360});
    // The fingers lift in reverse order, and the clicks follow the releases, not the presses.
    EXPECT_EQ(clicks, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(events().pressedPointerCount(), 0u);
}

TEST_F(UiEvents, OneFingerScrollsAListWhileAnotherTapsAButton) {
    ScrollRect* list = addScrollView("List", {200, 300}, 900);
    addButton(nullptr, "Menu", centred({400, 0}, {100, 100}));
    h.step();
    const Vec2 onList{640, 360}, onMenu{1040, 360};
    h.touchDown(1, onList);
    // Already past the threshold, so the drag begins here. The later moves to 50 and 80 then carry
    // the list by 30 and 60.
    h.touchMove(1, onList + Vec2(0, 20));
    h.touchMove(1, onList + Vec2(0, 50));
    h.touchDown(2, onMenu);
    h.touchMove(1, onList + Vec2(0, 80));
    // A second finger on the list does not take it over.
    h.touchDown(4, onList + Vec2(0, -60));
    // Moves 80 the other way while finger 1 still holds the list. If it counted, the final
    // position would not be 60.
    h.touchMove(4, onList + Vec2(0, -140));
    h.touchUp(2, onMenu);
    h.touchUp(1, onList + Vec2(0, 80));
    h.touchUp(4, onList + Vec2(0, -140));
    EXPECT_EQ(clicksOf("Menu"), 1);
    EXPECT_NEAR(list->content->anchoredPosition().y, 60, 1e-3f);  // 80 less the 20 before the drag began
}

TEST_F(UiEvents, AnElementDestroyedWhilePressedGetsNothingMore) {
    Recorder* doomed = addRecorder(nullptr, "Doomed", centred({-200, 0}, {160, 80}));
    Recorder* kept = addRecorder(nullptr, "Kept", centred({200, 0}, {160, 80}));
    (void)kept;
    h.touchDown(1, {440, 360});
    h.touchDown(2, {840, 360});
    scene.destroy(doomed->node());
    h.step();
    // Both fingers move 60 pixels, enough to begin a drag. Kept shows that this happens, so the
    // silence of Doomed comes from its destruction.
    h.touchMove(1, {440, 420});
    h.touchMove(2, {840, 420});
    h.touchUp(1, {440, 420});
    h.touchUp(2, {840, 420});
    EXPECT_EQ(log, (std::vector<std::string>{"Doomed:down:1", "Kept:down:2", "Kept:begin:2", "Kept:drag:2", "Kept:up:2",
                                             "Kept:end:2"}));

    // A new scene while a finger is down: its release reaches nothing of the old one.
    Recorder* old = addRecorder(nullptr, "Old", centred({0, 0}, {160, 80}));
    (void)old;
    h.touchDown(5, {640, 360});
    h.emptyScene("next");
    h.touchUp(5, {640, 360});
    // The log belongs to the fixture and outlives the old scene, so an up event sent to Old would
    // show as a later entry.
    EXPECT_EQ(log.back(), "Old:down:5");
    // The pointer is let go even though its element no longer exists.
    EXPECT_EQ(events().pressedPointerCount(), 0u);
}

}  // namespace
}  // namespace fp
