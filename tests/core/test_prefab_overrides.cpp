// Prefab copies that change what is inside them, prefabs that refer to the scene they are placed
// in, and layers by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/ContentLibrary.h"
#include "platform/content/Layers.h"
#include "platform/headless/Harness.h"

namespace fp {
namespace {

// Has a text, a number and a node reference, so overrides and references can be tried on each kind
// of field.
class Label : public ComponentOf<Label> {
public:
    std::string text;
    float size = 0;
    Node* target = nullptr;
};

// Plays both ends of a click. On a card's button, onClick holds the bindings and click() invokes
// them; on the Manager node, Button_Go receives the call and stores its argument.
class Presser : public ComponentOf<Presser> {
public:
    std::vector<Binding> onClick;
    // Means not pressed, a value that no binding here passes.
    int pressed = -1;
    void Button_Go(int arg) { pressed = arg; }
    void click() {
        for (auto& b : onClick) b.invoke();
    }
};

// Content files can use only the type, field and handler names given here. Anything else, such as
// a field "colour" on a Label, is an error at load.
void registerTestTypes(Engine& e) {
    e.registry().add<Label>("Label").field("text", &Label::text).field("size", &Label::size).field("target", &Label::target);
    e.registry().add<Presser>("Presser").field("onClick", &Presser::onClick).handler("Button_Go", &Presser::Button_Go);
}

class PrefabOverrides : public testing::Test {
protected:
    PrefabOverrides() : h(options()) {
        namespace fs = std::filesystem;
        dir = fs::path(h.dataDir()) / "content";
        // Must exist before write() is called, since opening a file stream does not create
        // folders.
        fs::create_directories(dir / "prefabs");
        fs::create_directories(dir / "scenes");
        // A card: a title, a picture and a button that calls the scene's manager.
        write("prefabs/Card.json", R"({"root": {"name": "Card", "layer": "UI",
            "components": [{"type": "Label", "text": "card", "size": 1}],
            "children": [
              {"name": "Title", "components": [{"type": "Label", "text": "?", "target": {"node": "Title/Mark"}}],
               "children": [{"name": "Mark", "active": false}]},
              {"name": "Btn", "components": [{"type": "Presser",
                "onClick": [{"scene": "Manager", "component": "Presser", "handler": "Button_Go", "arg": 7}]}]}]}})");
        // A prefab that holds a card keeps the card's reference to the scene it ends up in.
        write("prefabs/Shelf.json", R"({"root": {"name": "Shelf", "children": [{"prefab": "Card", "name": "Inner"}]}})");
        // Scene files do not exist yet at this point. load() writes them later, so they are read
        // when a scene is loaded and not on installation.
        library = ContentLibrary::install(h.engine(), dir.string());
    }
    // Static because the constructor calls it to build h, before the other members exist.
    static HarnessOptions options() {
        HarnessOptions o;
        o.setup = registerTestTypes;
        return o;
    }
    // Replaces an existing file, and the temporary stream closes at once, so the text is complete
    // before anything reads it.
    void write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
    // Takes node objects separated by commas, without the brackets, and puts a Manager beside them
    // for the card's button to refer to. Returns false when the scene does not load, and
    // h.lastError() then holds the reason.
    bool load(const std::string& nodes) {
        write("scenes/test.json", "{\"nodes\": [{\"name\": \"Manager\", \"components\": [{\"type\": \"Presser\"}]}, " +
                                      nodes + "]}");
        return h.loadScene("test");
    }
    // The path must lead to an existing node, as the result of find is used straight away.
    Label* label(const std::string& path) { return h.find(path)->getComponent<Label>(); }

    // Declared first because the content folder lies in its data directory and the library is
    // installed into its engine.
    Harness h;
    std::filesystem::path dir;
    std::shared_ptr<ContentLibrary> library;
};

TEST_F(PrefabOverrides, EachCopyChangesItsOwnNodesAndFields) {
    // Paths start at the prefab's root, so "Title/Mark" here is "First/Title/Mark" in the scene,
    // and an override without a path changes the root itself. With "component" the other keys are
    // fields of that component; without it they are properties of the node.
    ASSERT_TRUE(load(R"(
        {"prefab": "Card", "name": "First", "overrides": [
            {"component": "Label", "size": 3},
            {"path": "Title", "component": "Label", "text": "Apatosaurus"},
            {"path": "Title/Mark", "active": true, "tag": "Done", "layer": 2, "position": [1, 2, 3]},
            {"path": "Btn", "component": "Presser", "enabled": false}]},
        {"prefab": "Card", "name": "Second"})"))
        << h.lastError();
    EXPECT_EQ(label("First")->size, 3.0f);
    // The override set only the size, so the text keeps the prefab's value.
    EXPECT_EQ(label("First")->text, "card");
    EXPECT_EQ(label("First/Title")->text, "Apatosaurus");
    Node* mark = h.find("First/Title/Mark");
    EXPECT_TRUE(mark->activeSelf());
    EXPECT_EQ(mark->tag(), "Done");
    EXPECT_EQ(mark->layer(), 2);
    EXPECT_EQ(mark->localPosition(), Vec3(1, 2, 3));
    EXPECT_FALSE(h.find("First/Btn")->getComponent<Presser>()->enabled());
    // The prefab's own reference still points into this copy.
    EXPECT_EQ(label("First/Title")->target, mark);

    // The other copy and the prefab itself are untouched.
    EXPECT_EQ(label("Second")->size, 1.0f);
    EXPECT_EQ(label("Second/Title")->text, "?");
    EXPECT_FALSE(h.find("Second/Title/Mark")->activeSelf());
    // The card's root names its layer "UI", which is layer 5, and this copy changes nothing.
    EXPECT_EQ(h.find("Second")->layer(), 5);
    std::string error;
    // Asks the library again, to show that the overrides went into the copy and not into the
    // prefab it hands out.
    EXPECT_EQ(library->loadPrefab(h.engine(), "Card", error)->root->findChild("Title")->getComponent<Label>()->text, "?");
}

TEST_F(PrefabOverrides, AReferenceToTheSceneIsReadForEachPlacedCopy) {
    // The shelf holds its card one level deeper, so the card's reference has to wait until the
    // shelf itself is placed in a scene.
    ASSERT_TRUE(load(R"({"prefab": "Card", "name": "A"}, {"prefab": "Card", "name": "B"}, {"prefab": "Shelf"})"))
        << h.lastError();
    auto* manager = h.find("Manager")->getComponent<Presser>();
    for (const char* button : {"A/Btn", "B/Btn", "Shelf/Inner/Btn"}) {
        SCOPED_TRACE(button);
        // All three buttons call the same manager. Without this reset, the 7 from the first click
        // would let the later ones pass.
        manager->pressed = -1;
        h.find(button)->getComponent<Presser>()->click();
        EXPECT_EQ(manager->pressed, 7);
    }
    // The prefab on its own (a template copied while the game runs) has nothing to call.
    std::string error;
    auto card = library->loadPrefab(h.engine(), "Card", error);
    ASSERT_TRUE(card) << error;
    // With no scene there is no Manager to find. The binding is left out and the prefab still
    // loads.
    EXPECT_TRUE(card->root->findChild("Btn")->getComponent<Presser>()->onClick.empty());

    // A scene without the node the prefab refers to does not load, and says where.
    write("scenes/lonely.json", R"({"nodes": [{"prefab": "Card", "name": "A"}]})");
    // Written by hand because load() would add the Manager whose absence is tested here.
    EXPECT_FALSE(h.loadScene("lonely"));
    EXPECT_NE(h.lastError().find("no node \"Manager\""), std::string::npos) << h.lastError();
}

TEST_F(PrefabOverrides, MistakesNameTheFileAndTheOverride) {
    struct Case {
        const char* node;
        const char* expected;
    };
    // Each entry breaks one rule. The "text" case is refused even though Title has a Label with
    // such a field, because without "component" the key is taken as a property of the node. The
    // index in overrides[0] counts from zero.
    const Case cases[] = {
        {R"({"prefab": "Card", "overrides": [{"path": "Nope", "active": true}]})", "overrides[0]: the prefab has no node \"Nope\""},
        {R"({"prefab": "Card", "overrides": [{"path": "Title", "component": "Nope", "text": "x"}]})", "unknown component type \"Nope\""},
        {R"({"prefab": "Card", "overrides": [{"path": "Btn", "component": "Label", "text": "x"}]})", "node \"Btn\" has no Label"},
        {R"({"prefab": "Card", "overrides": [{"path": "Title", "component": "Label", "colour": 1}]})", "Label has no field \"colour\""},
        {R"({"prefab": "Card", "overrides": [{"path": "Title", "component": "Label", "size": "big"}]})", "field size: expected a number"},
        {R"({"prefab": "Card", "overrides": [{"path": "Title", "text": "x"}]})", "a node override cannot set \"text\""},
        {R"({"prefab": "Card", "overrides": [{"layer": "Sky"}]})", "\"layer\" must be a whole number 0..31 or a layer's name"},
        {R"({"prefab": "Card", "overrides": {"path": "Title"}})", "\"overrides\" must be a list"},
        {R"({"prefab": "Card", "overrides": [3]})", "an override must be an object"},
        {R"({"name": "Plain", "overrides": []})", "\"overrides\" needs a \"prefab\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        EXPECT_FALSE(load(c.node));
        // Every case goes through the same scene file, so each message has to name it as well as
        // the mistake.
        EXPECT_NE(h.lastError().find("scenes/test.json"), std::string::npos) << h.lastError();
        EXPECT_NE(h.lastError().find(c.expected), std::string::npos) << h.lastError();
    }
    // A component named by type must be the only one of its type on its node.
    write("prefabs/Twice.json", R"({"root": {"name": "T", "components": [{"type": "Label"}, {"type": "Label"}]}})");
    // Either Label could be meant, so the override is refused and neither is picked.
    EXPECT_FALSE(load(R"({"prefab": "Twice", "overrides": [{"component": "Label", "size": 2}]})"));
    EXPECT_NE(h.lastError().find("several Label"), std::string::npos) << h.lastError();
}

TEST(Layers, AreReadByNameOrNumberAndMasksByListOrExceptions) {
    struct Case {
        const char* json;
        uint32_t mask;
    };
    // Bit n stands for layer n. 4294967263 is all 32 bits less 32, so it lacks only bit 5, the
    // same mask as everything except "UI". The mixed list gives 1 + 8 + 32 = 41.
    const Case masks[] = {
        {"32", 32u},
        {"4294967263", 0xFFFFFFDFu},
        {R"(["UI"])", 1u << 5},
        {R"(["Default", "UI", 3])", 1u | 1u << 3 | 1u << 5},
        {R"({"except": ["UI"]})", ~(1u << 5)},
        {"[]", 0u},
    };
    for (const Case& c : masks) {
        uint32_t mask = 0;
        readLayerMask(mask, Json::parse(c.json));
        EXPECT_EQ(mask, c.mask) << c.json;
    }
    // In turn: an unknown name, a negative number, one more than 32 bits can hold, exceptions not
    // given as a list, an unknown key, a bare name outside a list, and a layer past 31.
    for (const char* bad : {R"(["Sky"])", "-1", "4294967296", R"({"except": "UI"})", R"({"only": ["UI"]})", "\"UI\"", "[32]"}) {
        uint32_t mask = 7;
        EXPECT_THROW(readLayerMask(mask, Json::parse(bad)), ContentError) << bad;
    }
    EXPECT_EQ(readLayer(Json("UI")), 5);
    EXPECT_EQ(readLayer(Json("Default")), 0);
    EXPECT_EQ(readLayer(Json(31)), 31);
    // Names must match in case, so "ui" is not "UI". Numbers must be whole and within 0..31, and
    // null does not stand for a default layer.
    for (const char* bad : {"\"ui\"", "32", "-1", "1.5", "null"}) EXPECT_THROW(readLayer(Json::parse(bad)), ContentError) << bad;
}

}  // namespace
}  // namespace fp
