// The frame's routines keep hierarchy order however the scene changed since the last frame:
// nodes added, moved, re-ordered, shown, hidden, components enabled, disabled or destroyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

std::vector<std::string> g_ran;

class Ticker : public ComponentOf<Ticker> {
public:
    explicit Ticker(std::string l = "t") : label(std::move(l)) {}
    std::string label;
    std::function<void(Ticker&)> onUpdate;
    void start() override { g_ran.push_back(label + ".start"); }
    void update() override {
        g_ran.push_back(label);
        if (onUpdate) onUpdate(*this);
    }
};

class UpdateOrderTest : public testing::Test {
protected:
    void SetUp() override {
        g_ran.clear();
        auto scene = std::make_unique<Scene>(h.engine(), "order");
        Scene& s = *scene;
        a = s.createNode("a");
        b = s.createNode("b");
        b1 = s.createNode("b1", b);
        b2 = s.createNode("b2", b);
        for (Node* n : {a, b, b1, b2}) n->addComponent<Ticker>(n->name());
        h.engine().setScene(std::move(scene));
        h.step();
        g_ran.clear();
    }
    std::vector<std::string> frame() {
        g_ran.clear();
        h.step();
        return g_ran;
    }
    Ticker* ticker(Node* n) { return n->getComponent<Ticker>(); }
    Harness h;
    Node *a = nullptr, *b = nullptr, *b1 = nullptr, *b2 = nullptr;
};

using Order = std::vector<std::string>;

TEST_F(UpdateOrderTest, EachChangeBetweenFramesIsFollowed) {
    struct Case {
        const char* change;
        std::function<void()> apply;
        Order expected;
    };
    std::vector<Case> cases = {
        {"nothing", [] {}, {"a", "b", "b1", "b2"}},
        {"sibling order", [&] { b2->setSiblingIndex(0); }, {"a", "b", "b2", "b1"}},
        {"hidden parent", [&] { b->setActive(false); }, {"a"}},
        {"shown again", [&] { b->setActive(true); }, {"a", "b", "b2", "b1"}},
        {"component disabled", [&] { ticker(a)->setEnabled(false); }, {"b", "b2", "b1"}},
        {"component enabled", [&] { ticker(a)->setEnabled(true); }, {"a", "b", "b2", "b1"}},
        {"moved under another", [&] { a->setParent(b2); }, {"b", "b2", "a", "b1"}},
        {"new node", [&] { h.engine().scene()->createNode("c", b1)->addComponent<Ticker>("c"); },
         {"b", "b2", "a", "b1", "c.start", "c"}},
        {"component destroyed", [&] { h.engine().scene()->destroy(ticker(b2)); }, {"b", "a", "b1", "c"}},
        {"node destroyed", [&] { h.engine().scene()->destroy(b1); }, {"b", "a"}},
    };
    for (const Case& c : cases) {
        c.apply();
        Order ran = frame();
        // Starts run before the frame's updates; compare them apart from the updates.
        Order starts, updates;
        for (const std::string& r : ran) (r.find(".start") != std::string::npos ? starts : updates).push_back(r);
        Order expectedStarts, expectedUpdates;
        for (const std::string& e : c.expected)
            (e.find(".start") != std::string::npos ? expectedStarts : expectedUpdates).push_back(e);
        EXPECT_EQ(updates, expectedUpdates) << c.change;
        EXPECT_EQ(starts, expectedStarts) << c.change;
    }
}

TEST_F(UpdateOrderTest, ChangesMadeByAnUpdateTakeEffectAsBefore) {
    // a hides b during its update: b's subtree is skipped this very frame; a node added by an
    // update starts and runs from the next frame.
    ticker(a)->onUpdate = [&](Ticker& self) {
        b->setActive(false);
        self.onUpdate = nullptr;
        self.node()->scene()->createNode("late")->addComponent<Ticker>("late");
    };
    EXPECT_EQ(frame(), (Order{"a"}));
    EXPECT_EQ(frame(), (Order{"late.start", "a", "late"}));
    b->setActive(true);
    EXPECT_EQ(frame(), (Order{"a", "b", "b1", "b2", "late"}));
}

TEST_F(UpdateOrderTest, AComponentShownLaterStartsBeforeItsFirstUpdate) {
    Node* hidden = h.engine().scene()->createNode("hidden", b);
    hidden->setActive(false);
    hidden->addComponent<Ticker>("hidden");
    EXPECT_EQ(frame(), (Order{"a", "b", "b1", "b2"}));
    EXPECT_EQ(frame(), (Order{"a", "b", "b1", "b2"}));
    hidden->setActive(true);
    EXPECT_EQ(frame(), (Order{"hidden.start", "a", "b", "b1", "b2", "hidden"}));
}

// Only a start of its own: left out of the frame's updates, never out of the starts.
class StartOnly : public ComponentOf<StartOnly> {
public:
    void start() override { g_ran.push_back("startOnly.start"); }
};

// The update comes from a class between the leaf and Component.
class UpdatingBase : public Component {
public:
    void update() override { g_ran.push_back("inherited"); }
};
class InheritsItsUpdate : public ComponentOf<InheritsItsUpdate, UpdatingBase> {};

TEST_F(UpdateOrderTest, OnlyComponentsWithAnUpdateAreUpdatedAndEveryOneStarts) {
    Node* c = h.engine().scene()->createNode("c");
    c->addComponent<StartOnly>();
    c->addComponent<InheritsItsUpdate>();
    EXPECT_EQ(frame(), (Order{"startOnly.start", "a", "b", "b1", "b2", "inherited"}));
    EXPECT_EQ(frame(), (Order{"a", "b", "b1", "b2", "inherited"}));
}

}  // namespace
}  // namespace fp
