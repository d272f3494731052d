/*
 * Builds scenes from JSON and checks the resulting node trees, component fields, references and
 * handler bindings, or the error text when the content is wrong. Two small component types are
 * registered with the engine first, because the loader finds types, fields and handlers by their
 * registered names. Most tests parse text directly; the prefab and include tests write files into
 * a content folder and load scenes by name. References are followed to the actual objects, so a
 * copy pointing into the wrong tree is noticed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/ContentLibrary.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

// A target for the loader with fields of many kinds: numbers, text, vectors, node references, a
// growing list and a fixed array. The handlers leave a mark in pressed, so a test can tell which
// one ran.
class Mover : public ComponentOf<Mover> {
public:
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    Vec3 direction{0, 0, 0};
    Color tint;
    Node* target = nullptr;
    std::vector<Node*> targets;
    std::array<int, 3> triple{};
    // Not registered, so content cannot set it. -1 means no handler has run, and Button_Stop's 100
    // differs from the arguments the tests pass.
    int pressed = -1;
    void Button_Go(int arg) { pressed = arg; }
    void Button_Stop() { pressed = 100; }
};

// Holds the other side of a connection: bindings that call handlers on other components, and a
// reference to a component rather than to a node.
class Clicker : public ComponentOf<Clicker> {
public:
    std::vector<Binding> onClick;
    Mover* mover = nullptr;
    void click() {
        // Bindings run in list order; an empty list does nothing.
        for (auto& b : onClick) b.invoke();
    }
};

// The strings given here are the keys used in the JSON, so renaming one breaks the scene texts in
// these tests. Button_Go takes an argument and Button_Stop does not, which lets the loader check
// "arg" against the handler.
void registerTestTypes(Engine& e) {
    e.registry()
        .add<Mover>("Mover")
        .field("speed", &Mover::speed)
        .field("count", &Mover::count)
        .field("flag", &Mover::flag)
        .field("label", &Mover::label)
        .field("direction", &Mover::direction)
        .field("tint", &Mover::tint)
        .field("target", &Mover::target)
        .field("targets", &Mover::targets)
        .field("triple", &Mover::triple)
        .handler("Button_Go", &Mover::Button_Go)
        .handler("Button_Stop", &Mover::Button_Stop);
    e.registry().add<Clicker>("Clicker").field("onClick", &Clicker::onClick).field("mover", &Clicker::mover);
}

class ContentTest : public testing::Test {
protected:
    ContentTest() : h(options()) {}
    // Static, so the constructor can call it while the harness member is still being built.
    static HarnessOptions options() {
        HarnessOptions o;
        o.setup = registerTestTypes;
        return o;
    }
    // Clears the old message first. The path is a label for error messages, as the content comes
    // from the text argument. A null result means failure, with the reason in error.
    std::unique_ptr<Scene> parse(const std::string& text) {
        error.clear();
        return ContentLibrary::sceneFromText(h.engine(), "scenes/test.json", text, error);
    }
    Harness h;
    std::string error;
};

TEST_F(ContentTest, BuildsNodesComponentsReferencesAndBindings) {
    auto scene = parse(R"({"nodes": [
      {"name": "Root", "tag": "Holder", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
       "components": [{"type": "Mover", "speed": 2.5, "count": 3, "flag": true, "label": "hi",
                       "direction": [0, 1, 0], "tint": [1, 0, 0, 0.5], "target": {"node": "Root/Child"},
                       "targets": [{"node": "."}, {"node": "./Child"}], "triple": [1, 2, 3]}],
       "children": [{"name": "Child", "active": false}]},
      {"name": "Button", "components": [{"type": "Clicker",
          "onClick": [{"node": "Root", "component": "Mover", "handler": "Button_Go", "arg": 2},
                      {"node": "Root", "component": "Mover", "handler": "Button_Stop"}],
          "mover": {"node": "Root"}}]}
    ]})");
    ASSERT_TRUE(scene) << error;
    // The engine takes over the scene here; the returned reference is used from now on, since the
    // unique_ptr has been moved from.
    Scene& s = h.engine().setScene(std::move(scene));
    Node* root = s.find("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag(), "Holder");
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(root->localPosition(), Vec3(1, 2, 3));
    // A turn of 90 degrees about the y axis makes the node face along positive x. The tolerance
    // covers rounding in the rotation.
    EXPECT_NEAR(root->forward().x, 1.0f, 1e-5f);
    // A single number in the content stands for the same scale on all three axes.
    EXPECT_EQ(root->localScale(), Vec3(2));
    EXPECT_FALSE(s.find("Child")->activeSelf());
    auto* m = root->getComponent<Mover>();
    EXPECT_EQ(m->speed, 2.5f);
    EXPECT_EQ(m->count, 3);
    EXPECT_TRUE(m->flag);
    EXPECT_EQ(m->label, "hi");
    EXPECT_EQ(m->tint, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(m->target, s.find("Child"));
    // "." is the node that holds the component and "./Child" a path below it, while "Root/Child"
    // above is a path from the scene's root. The list keeps the order of the text.
    EXPECT_EQ(m->targets, (std::vector<Node*>{root, s.find("Child")}));
    EXPECT_EQ(m->triple, (std::array<int, 3>{1, 2, 3}));
    auto* c = s.find("Button")->getComponent<Clicker>();
    // The text names only a node; the type of the field decides which of its components is stored.
    EXPECT_EQ(c->mover, m);
    // The two bindings are invoked separately, so the argument 2 and the argument-free handler can
    // be told apart through pressed.
    c->onClick[0].invoke();
    EXPECT_EQ(m->pressed, 2);
    c->onClick[1].invoke();
    EXPECT_EQ(m->pressed, 100);
}

TEST_F(ContentTest, ErrorsNameTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* expected;  // fragments of the message
    };
    const Case cases[] = {
        {R"({"nodes": [{"name": "A", "components": [{"type": "Nope"}]}]})", "\"A\" > components[0]: unknown component type \"Nope\""},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Mover", "sped": 1}]}]})", "Mover has no field \"sped\""},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Mover", "speed": "fast"}]}]})", "field speed: expected a number"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Mover", "count": 1.5}]}]})", "field count: expected a whole number"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Mover", "triple": [1, 2]}]}]})", "expected a list of 3"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Mover", "target": {"node": "A/Gone"}}]}]})", "field target: no node \"A/Gone\""},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Clicker", "mover": {"node": "A"}}]}]})", "node \"A\" has no"},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Clicker", "onClick": [{"node": "A", "component": "Mover", "handler": "Fly"}]}]}]})", "Mover has no handler \"Fly\""},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Mover"}, {"type": "Clicker", "onClick": [{"node": "A", "component": "Mover", "handler": "Button_Go"}]}]}]})", "needs an \"arg\""},
        {R"({"nodes": [{"name": "A", "components": [{"type": "Mover"}, {"type": "Clicker", "onClick": [{"node": "A", "component": "Mover", "handler": "Button_Stop", "arg": 1}]}]}]})", "takes no \"arg\""},
        {R"({"nodes": [{"name": "A", "colour": 1}]})", "unknown node setting \"colour\""},
        {R"({"nodes": [{"tag": "x"}]})", "a node needs a \"name\""},
        {R"({"nodes": [{"name": "A", "position": [1, 2]}]})", "\"position\" must be three numbers"},
        {R"({"nodes": [{"name": "A", "layer": 40}]})", "\"layer\" must be a whole number 0..31"},
        {R"({"nodes": [{"name": "A", "prefab": "Missing"}]})", "prefab \"Missing\""},
        {R"({"nodes": [{"name": "A",]})", "scenes/test.json: not valid JSON at line 1"},
        {"{\"nodes\": [\n{\"name\": \"A\"}\n", "not valid JSON at line 3"},
        {R"({"things": []})", "a scene needs \"nodes\""},
        {R"([1, 2])", "a scene needs \"nodes\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(parse(c.text));
        // The file name is required in addition to the case's own fragment, so an author can tell
        // which content to open.
        EXPECT_NE(error.find("scenes/test.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(ContentTest, DeepNestingIsRefusedNotACrash) {
    std::string text = R"({"nodes": [)";
    // Each round opens one object and one list, and the second loop closes them with "]}" the same
    // number of times. The text is therefore valid JSON, and its depth of 200 nodes is the only
    // reason to refuse it.
    for (int i = 0; i < 200; ++i) text += R"({"name": "n", "children": [)";
    text += R"({"name": "leaf"})";
    for (int i = 0; i < 200; ++i) text += "]}";
    text += "]}";
    EXPECT_FALSE(parse(text));
    // Only the start of the message is printed, since a place named through 200 levels could be
    // very long.
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error.substr(0, 200);
}

TEST_F(ContentTest, PrefabsFromTheContentFolderAreCopiedWithTheirOwnReferences) {
    namespace fs = std::filesystem;
    // The content goes into the harness's data folder, and the library is pointed there once the
    // files have been written.
    fs::path dir = fs::path(h.dataDir()) / "content";
    fs::create_directories(dir / "prefabs");
    fs::create_directories(dir / "scenes");
    // The badge refers to its own child by name. Two copies in one scene then contain two nodes
    // called Glow, so a lookup across the whole scene could give both copies the same one.
    std::ofstream(dir / "prefabs" / "Badge.json") << R"({"root": {"name": "Badge", "components": [
        {"type": "Mover", "target": {"node": "Glow"}}], "children": [{"name": "Glow"}]}})";
    std::ofstream(dir / "scenes" / "menu.json") << R"({"nodes": [
        {"name": "First", "prefab": "Badge", "position": [1, 0, 0]},
        {"name": "Second", "prefab": "Badge"}]})";
    // A prefab whose root asks for the same prefab again; expanding it without a check would never
    // end. Its presence must not keep the menu scene from loading.
    std::ofstream(dir / "prefabs" / "Loop.json") << R"({"root": {"name": "L", "prefab": "Loop"}})";
    std::ofstream(dir / "scenes" / "loop.json") << R"({"nodes": [{"name": "x", "prefab": "Loop"}]})";
    ContentLibrary::install(h.engine(), dir.string());

    ASSERT_TRUE(h.loadScene("menu")) << h.lastError();
    Node* first = h.find("First");
    Node* second = h.find("Second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->localPosition(), Vec3(1, 0, 0));
    // Compared with the Glow under the same copy, since the name alone would not reveal a
    // reference into the other copy.
    EXPECT_EQ(first->getComponent<Mover>()->target, first->findChild("Glow"));
    EXPECT_EQ(second->getComponent<Mover>()->target, second->findChild("Glow"));

    EXPECT_FALSE(h.loadScene("loop"));
    EXPECT_NE(h.lastError().find("contains itself"), std::string::npos) << h.lastError();
    EXPECT_FALSE(h.loadScene("../menu"));
}

}  // namespace
}  // namespace fp

namespace fp {
namespace {

TEST_F(ContentTest, IncludedPartsResolveReferencesAcrossTheScene) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(h.dataDir()) / "content";
    fs::create_directories(dir / "scenes" / "parts" / "menu");
    // The part refers to Manager, which it does not contain. Such a reference can be resolved only
    // against the scene that includes the part.
    std::ofstream(dir / "scenes" / "parts" / "menu" / "Panel.json") << R"({"name": "Panel", "children": [
        {"name": "Btn", "components": [{"type": "Clicker",
          "onClick": [{"node": "Manager", "component": "Mover", "handler": "Button_Go", "arg": 1}]}]}]})";
    // The smallest possible cycle: the part consists of nothing but an include of itself.
    std::ofstream(dir / "scenes" / "parts" / "menu" / "Self.json") << R"({"include": "menu/Self"})";
    // The settings beside "include" override those of the part, so its root is called Panel_Menu
    // here and starts inactive.
    std::ofstream(dir / "scenes" / "game.json") << R"({"nodes": [
        {"name": "Manager", "components": [{"type": "Mover"}]},
        {"include": "menu/Panel", "name": "Panel_Menu", "active": false}]})";
    std::ofstream(dir / "scenes" / "selfish.json") << R"({"nodes": [{"include": "menu/Self"}]})";
    ContentLibrary::install(h.engine(), dir.string());

    ASSERT_TRUE(h.loadScene("game")) << h.lastError();
    Node* panel = h.find("Panel_Menu");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->activeSelf());
    // click() is called directly, so the button's binding can be tried although the panel around
    // it is inactive. Reaching Manager shows that the reference crossed from the part into the
    // scene.
    panel->find("Btn")->getComponent<Clicker>()->click();
    EXPECT_EQ(h.find("Manager")->getComponent<Mover>()->pressed, 1);

    EXPECT_FALSE(h.loadScene("selfish"));
    EXPECT_NE(h.lastError().find("includes itself"), std::string::npos) << h.lastError();
}

}  // namespace
}  // namespace fp
