/*
 * Checks when nodes and components are set up, started, updated, disabled and destroyed, and how
 * copying nodes and changing scenes fit into that order. Recorder components append labelled
 * events to one shared list, and the tests compare it with the expected sequence. Awake and enable
 * come as soon as a component becomes active in the running scene, start waits for the next step,
 * and destruction waits for the end of the current one.
 */
#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

// Kept outside the components so that their destroy events can still be read once they are gone.
std::vector<std::string> g_events;

// Writes one labelled event for each call except update, which only counts. The event list thus
// stays the same however many frames a test steps.
class Recorder : public ComponentOf<Recorder> {
public:
    explicit Recorder(std::string l = "r") : label(std::move(l)) {}
    std::string label;
    int updates = 0;
    void awake() override { g_events.push_back(label + ".awake"); }
    void onEnable() override { g_events.push_back(label + ".enable"); }
    void start() override { g_events.push_back(label + ".start"); }
    void update() override { ++updates; }
    void onDisable() override { g_events.push_back(label + ".disable"); }
    void onDestroy() override { g_events.push_back(label + ".destroy"); }
};

class LifecycleTest : public testing::Test {
protected:
    // The list is global and outlives each fixture, so leftovers from the test before must go.
    void SetUp() override { g_events.clear(); }
    Recorder* add(Node* n, const std::string& label) {
        return n->addComponent<Recorder>(label);
    }
    // A scene built off-line, then loaded, as the content loader does.
    Scene& loadBuilt(std::function<void(Scene&)> build) {
        auto scene = std::make_unique<Scene>(h.engine(), "built");
        // The tree is complete before the engine gets the scene. setScene takes over ownership, so
        // use the returned reference afterwards.
        build(*scene);
        return h.engine().setScene(std::move(scene));
    }
    Harness h;
};

TEST_F(LifecycleTest, SceneLoadSetsUpEverythingBeforeAnyStart) {
    loadBuilt([&](Scene& s) {
        add(s.createNode("a"), "a");
        Node* b = s.createNode("b");
        add(b, "b");
        Node* hidden = s.createNode("hidden", b);
        // Switched off before its Recorder is added, so the component is never active during the
        // load.
        hidden->setActive(false);
        add(hidden, "hidden");
    });
    // Parents come before children, and each component gets awake and enable as a pair, not all
    // awakes first.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
    h.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable", "a.start", "b.start"}));
    // Start and the first update fall in the same step.
    EXPECT_EQ(h.find("a")->getComponent<Recorder>()->updates, 1);

    // The hidden node is set up only when first shown, and starts before its first frame.
    g_events.clear();
    h.find("hidden")->setActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"hidden.awake", "hidden.enable"}));
    h.step();
    EXPECT_EQ(g_events.back(), "hidden.start");
}

TEST_F(LifecycleTest, HidingAParentDisablesTheSubtreeAndShowingEnablesItAgain) {
    Scene& s = h.emptyScene();
    Node* p = s.createNode("p");
    Node* c = s.createNode("c", p);
    add(p, "p");
    Recorder* rc = add(c, "c");
    h.step();
    g_events.clear();
    p->setActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
    // Hiding the parent leaves the child's own flag set. That is why showing the parent brings the
    // child back without touching it.
    EXPECT_TRUE(c->activeSelf());
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.disable", "c.disable"}));
    int updates = rc->updates;
    h.step(3);
    EXPECT_EQ(rc->updates, updates);
    g_events.clear();
    p->setActive(true);
    // Only enable comes again: awake belongs to the first time a component is shown.
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.enable", "c.enable"}));
    h.step();
    EXPECT_EQ(rc->updates, updates + 1);

    g_events.clear();
    // Switches off the component alone while its node stays active. It gets the same disable
    // event, and its count stays at updates + 1 through the next step.
    rc->setEnabled(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.disable"}));
    h.step();
    EXPECT_EQ(rc->updates, updates + 1);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Scene& s = h.emptyScene();
    Node* p = s.createNode("p");
    Node* c = s.createNode("c", p);
    add(c, "c");

    class Destroyer : public ComponentOf<Destroyer> {
    public:
        Node* target = nullptr;
        bool sawTargetAfterDestroy = false;
        void update() override {
            if (!target) return;
            // Called in the middle of a step. The node must still be found right afterwards, so
            // that components updating later in the frame do not meet a dead node.
            scene()->destroy(target);
            sawTargetAfterDestroy = scene()->find("p") == target;
            // Dropped because the node is gone once the step ends.
            target = nullptr;
        }
    };
    auto* d = s.createNode("d")->addComponent<Destroyer>();
    d->target = p;
    h.step();
    EXPECT_TRUE(d->sawTargetAfterDestroy);
    EXPECT_EQ(s.find("p"), nullptr);
    EXPECT_EQ(s.find("c"), nullptr);
    ASSERT_GE(g_events.size(), 2u);
    // Destroying the parent takes the child with it, and the child's component is disabled before
    // it is destroyed.
    EXPECT_EQ(g_events[g_events.size() - 2], "c.disable");
    EXPECT_EQ(g_events.back(), "c.destroy");
}

TEST_F(LifecycleTest, InstantiateDeepCopiesWithFieldValuesAndCloneName) {
    Scene& s = h.emptyScene();
    auto* templ = std::make_unique<Node>("Piece").release();
    // Owns the template for the whole test, as no scene does. The raw pointer above is just for
    // convenience.
    std::unique_ptr<Node> owner(templ);  // a template outside the scene
    templ->setTag("Fossil");
    templ->setLocalPosition({1, 2, 3});
    auto* r = templ->addComponent<Recorder>("copy");
    Node* child = templ->createChild("Mesh");
    child->setLayer(5);
    EXPECT_TRUE(g_events.empty());  // templates never run

    Node* parent = s.createNode("Holder");
    parent->setLocalPosition({100, 0, 0});
    Node* copy = s.instantiate(*templ, parent);
    EXPECT_EQ(copy->name(), "Piece(Clone)");
    EXPECT_EQ(copy->tag(), "Fossil");
    EXPECT_EQ(copy->parent(), parent);
    // The copy keeps its local position under the new parent: (100, 0, 0) + (1, 2, 3) = (101, 2,
    // 3).
    EXPECT_EQ(copy->position(), Vec3(101, 2, 3));
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(copy->child(0)->name(), "Mesh");
    EXPECT_EQ(copy->child(0)->layer(), 5);
    auto* rc = copy->getComponent<Recorder>();
    ASSERT_NE(rc, nullptr);
    EXPECT_NE(rc, r);
    EXPECT_EQ(rc->label, "copy");
    // Both events come from within instantiate, before any step, and carry the label copied from
    // the template.
    EXPECT_EQ(g_events, (std::vector<std::string>{"copy.awake", "copy.enable"}));
    h.step();
    EXPECT_EQ(g_events.back(), "copy.start");

    // This overload places the copy at the root. A turn of 90 degrees about y points forward along
    // x.
    Node* root = s.instantiate(*templ, Vec3(0, 0, 5), quatFromEuler({0, 90, 0}));
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_NEAR(root->forward().x, 1.0f, 1e-5f);
}

TEST_F(LifecycleTest, InstantiateRemapsReferencesIntoTheCopy) {
    class Pointer : public ComponentOf<Pointer> {
    public:
        Node* target = nullptr;
        Node* outside = nullptr;
    };
    h.engine().registry().add<Pointer>("Pointer").field("target", &Pointer::target).field("outside", &Pointer::outside);
    Scene& s = h.emptyScene();
    Node* world = s.createNode("World");
    Node* templ = s.createNode("T");
    Node* inner = s.createNode("Inner", templ);
    auto* p = templ->addComponent<Pointer>();
    // One reference leads into the tree being copied and one out of it. The first must follow the
    // copy to its own child, while the second must stay on the original node.
    p->target = inner;
    p->outside = world;
    Node* copy = s.instantiate(*templ);
    auto* pc = copy->getComponent<Pointer>();
    EXPECT_EQ(pc->target, copy->child(0));
    EXPECT_EQ(pc->outside, world);
}

TEST_F(LifecycleTest, SceneChangeTearsDownTheOldSceneAtTheEndOfTheFrame) {
    class Loader : public ComponentOf<Loader> {
    public:
        bool requested = false;
        void update() override {
            if (requested) return;
            requested = true;
            // Only files a request: this component goes on running, so "requested" is logged
            // before anything is torn down.
            engine().loadScene("next");
            g_events.push_back("requested");
        }
    };
    // Builds the requested scene in code, so the test needs no content files.
    h.engine().setSceneLoader([](Engine& e, const std::string& name, std::string&) {
        auto scene = std::make_unique<Scene>(e, name);
        scene->createNode("fresh")->addComponent<Recorder>("fresh");
        return scene;
    });
    Scene& s = h.emptyScene("old");
    s.createNode("old")->addComponent<Loader>();
    add(s.find("old"), "old");
    // After this step the old scene is gone, and so are s and its nodes. The checks below ask the
    // harness for the current scene instead.
    h.step();
    EXPECT_EQ(h.scene().name(), "next");
    // The old scene is fully destroyed before the new one wakes, so the two never run side by
    // side. The new scene's start waits for the following step.
    std::vector<std::string> expected = {"old.awake", "old.enable", "old.start", "requested",
                                         "old.disable", "old.destroy", "fresh.awake", "fresh.enable"};
    EXPECT_EQ(g_events, expected);
    h.step();
    EXPECT_EQ(g_events.back(), "fresh.start");
}

TEST_F(LifecycleTest, FailedSceneLoadKeepsTheCurrentScene) {
    h.emptyScene("current");
    // A failed load is reported through the return value and the log, and the running scene must
    // survive it.
    EXPECT_FALSE(h.loadScene("no_such_scene"));
    EXPECT_EQ(h.scene().name(), "current");
    EXPECT_TRUE(h.logged("no_such_scene"));
}

}  // namespace
}  // namespace fp
