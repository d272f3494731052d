// The puzzle scene's content provides every node, path, tag and binding its components look up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/Autoplay.h"
#include "game/GameApp.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/ScrollRect.h"
#include "puzzle/BtnHintCtrl.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

class PuzzleSceneContract : public testing::Test {
protected:
    void SetUp() override {
        PuzzleManager::ResetStatics();
        HarnessOptions options;
        options.setup = [](Engine& e) { configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR); };
        h = std::make_unique<Harness>(options);
        ASSERT_TRUE(h->loadScene("scPuzzle")) << h->lastError();
    }
    void TearDown() override { PuzzleManager::ResetStatics(); }
    Node* canvasPath(const std::string& path) { return h->find("UI Canvas/" + path); }
    std::unique_ptr<Harness> h;
};

TEST_F(PuzzleSceneContract, TheSceneIsPlacedAndTaggedAsItsComponentsExpect) {
    Node* model = h->scene().find("PuzzleObject");
    ASSERT_GE(model->childCount(), 2u);
    EXPECT_NE(model->child(0)->getComponent<ParticleEmitter>(), nullptr);  // the completion effect
    EXPECT_NE(model->child(1)->getComponent<ParticleEmitter>(), nullptr);  // the match effect
    EXPECT_NE(h->scene().find("PuzzlePanel")->find("Fiery"), nullptr);
    EXPECT_EQ(model->localPosition(), Vec3(0, 0, 300));
    EXPECT_EQ(h->scene().find("PuzzlePanel")->localPosition(), Vec3(0, 0, 300));

    Camera* camera = Camera::main(h->scene());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->node()->position(), Vec3(0));
    EXPECT_EQ(camera->fieldOfView, 60.0f);
    EXPECT_FALSE(camera->drawsLayer(5));

    for (const char* tagged : {"Panel_Play/Panel_Left", "Panel_Play/Panel_Right", "Panel_Play/Panel_Left/Viewport/Content"})
        EXPECT_EQ(canvasPath(tagged)->tag(), "Holder") << tagged;

    // The in-play menu and everything on it keep it open when tapped.
    Node* menu = canvasPath("Panel_Play/Panel_Right/Pop_Menu");
    EXPECT_EQ(menu->tag(), "UIPopup");
    for (const char* item : {"Btn_Reset", "Btn_Restart", "Btn_Exit"}) {
        SCOPED_TRACE(item);
        Node* button = menu->findChild(item);
        ASSERT_NE(button, nullptr);
        EXPECT_NE(menu->find(std::string(item) + "/Txt_" + (item + 4)), nullptr);
        EXPECT_EQ(button->tag(), "UIPopup");
        for (size_t i = 0; i < button->childCount(); ++i) EXPECT_EQ(button->child(i)->tag(), "UIPopup");
    }
    // The hint button slides by its own component; its star effect is its first child.
    Node* hint = canvasPath("Panel_Play/Panel_Right/Btn_Hint");
    EXPECT_NE(hint->getComponent<BtnHintCtrl>(), nullptr);
    ASSERT_GT(hint->childCount(), 0u);
    EXPECT_EQ(hint->child(0)->name(), "Eff_Stars");
    // The lists scroll by their buttons only, not under a finger that pulls a piece out.
    for (const char* list : {"Panel_Play/Panel_Left", "Panel_Play/Panel_Right"})
        EXPECT_FALSE(canvasPath(list)->getComponent<ScrollRect>()->draggable) << list;
}

TEST_F(PuzzleSceneContract, TheFadeCoverIsOpaqueBlackAtLoad) {
    Node* fade = canvasPath("Panel_Fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->activeSelf());
    auto* image = fade->getComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color, Color(0, 0, 0, 1));
    EXPECT_EQ(fade->parent()->child(fade->parent()->childCount() - 1), fade);  // drawn over everything
}

TEST_F(PuzzleSceneContract, ControlsAreBoundToTheirHandlers) {
    struct Bound {
        const char* path;
        std::vector<std::string> calls;  // component.handler, in order
    };
    const Bound bound[] = {
        {"Panel_Completed/Btn_Completed", {"PuzzleManager.Start_FadeOut"}},
        {"Panel_Play/Panel_Position/Btn_Left", {"PuzzleManager.Button_Left"}},
        {"Panel_Play/Panel_Position/Btn_Right", {"PuzzleManager.Button_Right"}},
        {"Pop_AskQuit/Btn_Yes", {"PuzzleManager.Button_Quit"}},
        {"Pop_AskQuit/Btn_No", {"PuzzleManager.Button_Close"}},
        {"Panel_Play/Pop_AskExit/Btn_Yes", {"PuzzleManager.Button_Exit"}},
        {"Panel_Play/Pop_AskExit/Btn_No", {"PuzzleManager.Button_Close"}},
        // Both halves of a restart: the puzzle's pieces and the panels' buttons.
        {"Panel_Play/Pop_AskRestart/Btn_Yes",
         {"PuzzleManager.Restart_Play", "UIHolderCtrl.Restart_Play", "PuzzleManager.Button_Close"}},
        {"Panel_Play/Pop_AskRestart/Btn_No", {"PuzzleManager.Button_Close"}},
        {"Panel_Play/Pop_HintGuide/Btn_Close", {"PuzzleManager.Button_Close"}},
        {"Panel_Play/Panel_Right/Btn_Hint", {"PuzzleManager.Button_Hint"}},
        {"Panel_Play/Panel_Left/Btn_Fold", {"UIHolderCtrl.Button_Fold 0"}},
        {"Panel_Play/Panel_Right/Btn_Fold", {"UIHolderCtrl.Button_Fold 1"}},
        {"Panel_Play/Panel_Left/Btn_ScrollUp", {"UIHolderCtrl.Button_ScrollUp 0"}},
        {"Panel_Play/Panel_Left/Btn_ScrollDown", {"UIHolderCtrl.Button_ScrollDown 0"}},
        {"Panel_Play/Panel_Right/Btn_ScrollUp", {"UIHolderCtrl.Button_ScrollUp 1"}},
        {"Panel_Play/Panel_Right/Btn_ScrollDown", {"UIHolderCtrl.Button_ScrollDown 1"}},
        {"Panel_Play/Panel_Left/Btn_AllIn", {"UIHolderCtrl.Button_AllIn"}},
        {"Panel_Play/Panel_Left/Btn_AllOut", {"UIHolderCtrl.Button_AllOut"}},
        {"Panel_Play/Panel_Right/Btn_Menu", {"UIHolderCtrl.Button_Menu"}},
        {"Panel_Play/Panel_Right/Pop_Menu/Btn_Reset", {"PuzzleManager.Init_PuzzleObject", "UIHolderCtrl.Button_Menu"}},
        {"Panel_Play/Panel_Right/Pop_Menu/Btn_Restart", {"UIHolderCtrl.Button_Menu", "PuzzleManager.Popup_AskRestart"}},
        {"Panel_Play/Panel_Right/Pop_Menu/Btn_Exit", {"UIHolderCtrl.Button_Menu", "PuzzleManager.Popup_AskExit"}},
        {"Panel_Menu/Panel_Top/Btn_Collection", {"PuzzleManager.Button_Collection"}},
        {"Panel_Menu/Panel_Top/Btn_Sound", {"UIMenuCtrl.Button_Sound"}},
    };
    for (const Bound& b : bound) {
        SCOPED_TRACE(b.path);
        Node* n = canvasPath(b.path);
        ASSERT_NE(n, nullptr);
        auto* button = n->getComponent<Button>();
        ASSERT_NE(button, nullptr);
        std::vector<std::string> calls;
        for (const Binding& binding : button->onClick) {
            ASSERT_TRUE(binding.target && binding.handler);
            std::string call = h->engine().registry().nameOf(*binding.target) + "." + binding.handler->name;
            if (binding.hasArgument) call += " " + std::to_string(binding.argument);
            calls.push_back(call);
        }
        EXPECT_EQ(calls, b.calls);
    }
}

TEST_F(PuzzleSceneContract, TheFirstFrameFindsEverythingItLooksFor) {
    h->step();
    for (const auto& line : h->logLines()) EXPECT_EQ(line.find("puzzle scene: missing"), std::string::npos) << line;
}

// ---- Every node the components look for is there ---------------------------------------------
// The components look their nodes up by name and path as the scene runs. Rather than a second
// list of those paths, the test watches every lookup (Node::find and findChild) while a player
// goes through the menu, two stages (one with a hint) to their result screens and back, the quit
// question, and the in-play menu's restart and exit questions, and fails on any that finds
// nothing, and on the components' own "missing" lines for what they find by name in the scene.

std::vector<std::string> g_lookupMisses;
bool g_watchingLookups = false;

void recordLookupMiss(const Node& under, std::string_view nameOrPath) {
    if (g_watchingLookups) g_lookupMisses.push_back(under.path() + " > " + std::string(nameOrPath));
}

// Misses that are no fault: the menu looks for a stage's "new" badge before adding one, and the
// cursor ring takes a camera of its own where it has one, else its canvas's.
bool isOptionalLookup(const std::string& miss) {
    for (const char* optional : {" > GlowEffect", " > UI Camera"})
        if (miss.ends_with(optional)) return true;
    return false;
}

// A copy of the game's content folder in which `file` lacks the node at `path` (from the file's
// top: a scene's root node first; inside a prefab's or a part's own node).
std::string copyOfContentWithout(const std::string& file, const std::string& path) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/fp-contract-XXXXXX";
    if (!::mkdtemp(pattern)) return {};
    const std::string dir = pattern;
    fs::copy(FP_CONTENT_DIR, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ifstream in(dir + "/" + file);
    Json top = Json::parse(in, nullptr, false);
    Json* children = top.contains("nodes") ? &top["nodes"] : &(top.contains("root") ? top["root"] : top)["children"];
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/') && children) {
        auto it = std::find_if(children->begin(), children->end(), [&](const Json& n) { return n.value("name", "") == part; });
        if (it == children->end()) return dir;  // the test then fails: nothing was taken out
        if (parts.peek() == EOF) {
            children->erase(it);
            break;
        }
        children = it->contains("children") ? &(*it)["children"] : nullptr;
    }
    std::ofstream(dir + "/" + file) << top.dump(1);
    return dir;
}

class PuzzleScenePlayedThrough : public testing::Test {
protected:
    void SetUp() override {
        PuzzleManager::ResetStatics();
        g_lookupMisses.clear();
        Node::setLookupMissObserver(recordLookupMiss);
        g_watchingLookups = true;
    }
    void TearDown() override {
        g_watchingLookups = false;
        Node::setLookupMissObserver(nullptr);
        h.reset();
        PuzzleManager::ResetStatics();
    }
    // Loads the puzzle scene from `contentDir` and plays it through as a player does.
    void playThrough(const std::string& contentDir) {
        HarnessOptions options;
        options.setup = [contentDir](Engine& e) { configureGameEngine(e, contentDir, FP_ASSETS_DIR); };
        h = std::make_unique<Harness>(options);
        ASSERT_TRUE(h->loadScene("scPuzzle")) << h->lastError();
        h->stepSeconds(1.5f);
        playStages({0, 1});
        // The quit question, answered no.
        h->key(Key::Escape);
        h->stepSeconds(1.0f);
        tap("UI Canvas/Pop_AskQuit/Btn_No");
        // A stage left through the in-play menu: restart asked and refused, then exit.
        tap("UI Canvas/Panel_Menu/Panel_Dinos/Panel_Select_" + std::to_string(PuzzleManager::m_Index) + "/Btn_Easy");
        h->stepSeconds(3.0f);
        tap("UI Canvas/Panel_Play/Panel_Right/Btn_Menu");
        tap("UI Canvas/Panel_Play/Panel_Right/Pop_Menu/Btn_Restart");
        tap("UI Canvas/Panel_Play/Pop_AskRestart/Btn_No");
        tap("UI Canvas/Panel_Play/Panel_Right/Btn_Menu");
        tap("UI Canvas/Panel_Play/Panel_Right/Pop_Menu/Btn_Exit");
        tap("UI Canvas/Panel_Play/Pop_AskExit/Btn_Yes");
        h->stepSeconds(1.5f);
        g_watchingLookups = false;
    }
    // The stages played by their own input: the autoplay looks at the scene between frames, so
    // its own lookups are not watched.
    void playStages(std::vector<int> stages) {
        std::ostringstream out;
        Autoplay autoplay(h->engine(), std::move(stages), out);
        for (int frame = 0; frame < 60 * 300 && !autoplay.finished(); ++frame) {
            h->step();
            g_watchingLookups = false;
            autoplay.afterFrame();
            g_watchingLookups = true;
        }
        ASSERT_TRUE(autoplay.succeeded()) << out.str();
    }
    void tap(const std::string& path) {
        g_watchingLookups = false;
        Node* control = h->find(path);
        g_watchingLookups = true;
        ASSERT_NE(control, nullptr) << path;
        ASSERT_TRUE(control->activeInHierarchy()) << path;
        h->click(screenCenterOf(*control));
        h->stepSeconds(1.0f);
    }
    std::vector<std::string> faults() const {
        std::vector<std::string> found;
        for (const std::string& miss : g_lookupMisses)
            if (!isOptionalLookup(miss)) found.push_back("looked for " + miss);
        for (const std::string& line : h->logLines())
            if (line.find(": missing") != std::string::npos || line.find(" needs the ") != std::string::npos ||
                line.find(": no ") != std::string::npos)
                found.push_back("logged " + line);
        return found;
    }
    std::unique_ptr<Harness> h;
};

TEST_F(PuzzleScenePlayedThrough, FindsEveryNodeItLooksFor) {
    playThrough(FP_CONTENT_DIR);
    EXPECT_EQ(faults(), std::vector<std::string>{});
    EXPECT_EQ(PuzzleManager::puzzleState, PuzzleManager::PuzzleState::Menu);
}

// The watch itself: a scene that lacks a node some component looks for fails it, whichever
// component and whichever moment of play.
TEST_F(PuzzleScenePlayedThrough, NamesANodeThatIsTakenOutOfTheScene) {
    struct Case {
        const char* file;  // below content/
        const char* path;  // of the node taken out, from the file's top node
        const char* named;  // in the fault
    };
    const Case cases[] = {
        {"prefabs/StageCard.json", "Btn_Hard/Img_Locked", "Img_Locked"},              // the menu's marks
        {"scenes/scPuzzle.json", "UI Canvas/Panel_Completed/Btn_Completed/Txt_Completed", "Txt_Completed"},
        {"scenes/parts/puzzle/Panel_Play.json", "Pop_AskExit/Btn_Yes/Txt_Yes", "Txt_Yes"},  // a question's labels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string dir = copyOfContentWithout(c.file, c.path);
        g_lookupMisses.clear();
        g_watchingLookups = true;
        playThrough(dir);
        const std::vector<std::string> found = faults();
        EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                [&](const std::string& f) { return f.find(c.named) != std::string::npos; }))
            << testing::PrintToString(found);
        h.reset();
        std::filesystem::remove_all(dir);
    }
}


// ---- The scene files load the same trees as the reference ------------------------------------
// tests/puzzle/scene_trees.txt holds the trees that the game's scene and prefab files loaded as
// they stood at commit d62024d, before they were rewritten for people to edit (prefab copies
// for the carousel cards, compact arrays, layer names): every node with its settings and every
// component with each field as the registry reads it back, assets by path. A change to the content that changes what loads shows here as
// a changed line. After a deliberate change, write the file anew with
// FP_WRITE_SCENE_TREES=1 and review its diff.

// Remembers the path each asset was loaded by, to name assets in the dump.
class AssetPathRecorder : public AssetProvider {
public:
    explicit AssetPathRecorder(AssetProvider* inner) : m_inner(inner) {}  // the engine keeps it
    std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) override {
        auto asset = m_inner ? m_inner->load(type, path, error) : nullptr;
        if (asset) paths[reinterpret_cast<uintptr_t>(asset.get())] = path;
        return asset;
    }
    std::map<uintptr_t, std::string> paths;

private:
    AssetProvider* m_inner;
};

std::vector<std::string> contentFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(FP_CONTENT_DIR) + "/" + folder))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SceneTrees : public testing::Test {
protected:
    void SetUp() override {
        PuzzleManager::ResetStatics();
        HarnessOptions options;
        options.setup = [this](Engine& e) {
            configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR);
            recorder = std::make_shared<AssetPathRecorder>(e.service<AssetProvider>());
            e.setService<AssetProvider>(recorder);
        };
        h = std::make_unique<Harness>(options);
        library = h->engine().service<ContentLibrary>();
    }
    void TearDown() override { PuzzleManager::ResetStatics(); }

    // Every scene and prefab file, in one text.
    std::string dumpAll() {
        std::string out;
        // A prefab that does not load has no section: the comparison names it when the
        // reference has one.
        for (const std::string& name : contentFiles("prefabs")) {
            std::string error;
            if (auto prefab = library->loadPrefab(h->engine(), name, error))
                recorder->paths[reinterpret_cast<uintptr_t>(prefab.get())] = "prefab " + name;
        }
        for (const std::string& name : contentFiles("scenes")) {
            std::string error;
            auto scene = library->loadScene(h->engine(), name, error);
            EXPECT_TRUE(scene) << error;
            if (!scene) continue;
            out += "== scenes/" + name + "\n";
            m_modelParts.clear();  // numbered within each file, so that a new file shifts no other
            for (size_t i = 0; i < scene->rootCount(); ++i) dumpNode(*scene->root(i), 0, out);
        }
        for (const std::string& name : contentFiles("prefabs")) {
            std::string error;
            auto prefab = library->loadPrefab(h->engine(), name, error);
            if (!prefab) continue;
            out += "== prefabs/" + name + "\n";
            m_modelParts.clear();
            dumpNode(*prefab->root, 0, out);
        }
        return out;
    }

    void dumpNode(const Node& node, int depth, std::string& out) {
        const std::string indent(static_cast<size_t>(depth) * 2, ' ');
        const Quat& q = node.localRotation();
        Json settings = {{"active", node.activeSelf()},
                         {"tag", node.tag()},
                         {"layer", node.layer()},
                         {"position", show::value(node.localPosition(), h->engine().registry())},
                         {"rotation", {q.x, q.y, q.z, q.w}},
                         {"scale", show::value(node.localScale(), h->engine().registry())}};
        out += indent + node.name() + " " + settings.dump() + "\n";
        for (const auto& component : node.components()) {
            const ComponentType* type = h->engine().registry().typeOf(*component);
            Json fields = {{"enabled", component->enabled()}};
            if (type)
                for (const FieldInfo& f : type->fields) fields[f.name] = nameAssets(f.show(*component, h->engine().registry()));
            out += indent + "  + " + h->engine().registry().nameOf(*component) + " " + fields.dump() + "\n";
        }
        for (size_t i = 0; i < node.childCount(); ++i) dumpNode(*node.child(i), depth + 1, out);
    }

    // Assets by the path they were loaded by; the meshes and materials inside a model, which no
    // path names, by the order they first show in the file's dump.
    Json nameAssets(Json shown) {
        if (shown.is_object() && shown.size() == 1 && shown.contains("asset")) {
            const auto address = shown["asset"].get<uintptr_t>();
            auto it = recorder->paths.find(address);
            if (it != recorder->paths.end()) return it->second;
            auto part = m_modelParts.emplace(address, "model part " + std::to_string(m_modelParts.size())).first;
            return part->second;
        }
        if (shown.is_array() || shown.is_object())
            for (auto& item : shown) item = nameAssets(item);
        return shown;
    }

    std::map<uintptr_t, std::string> m_modelParts;
    std::unique_ptr<Harness> h;
    std::shared_ptr<AssetPathRecorder> recorder;
    ContentLibrary* library = nullptr;
};

const std::string kSceneTreesFile = std::filesystem::path(__FILE__).parent_path().string() + "/scene_trees.txt";

// "== scenes/name" -> its lines.
std::map<std::string, std::vector<std::string>> sectionsOf(std::istream& in) {
    std::map<std::string, std::vector<std::string>> sections;
    std::vector<std::string>* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("== ", 0) == 0)
            current = &sections[line.substr(3)];
        else if (current)
            current->push_back(line);
    }
    return sections;
}

TEST_F(SceneTrees, EverySceneAndPrefabFileLoadsTheTreeOfTheReference) {
    const std::string trees = dumpAll();
    if (std::getenv("FP_WRITE_SCENE_TREES")) std::ofstream(kSceneTreesFile) << trees;
    std::ifstream in(kSceneTreesFile);
    ASSERT_TRUE(in) << kSceneTreesFile;
    const auto reference = sectionsOf(in);
    std::istringstream now(trees);
    const auto loaded = sectionsOf(now);
    ASSERT_FALSE(reference.empty());
    // Files added since the reference was taken have no section in it; every file it has must
    // load line for line the same, so that a difference names its place.
    for (const auto& [file, expected] : reference) {
        SCOPED_TRACE(file);
        auto it = loaded.find(file);
        ASSERT_NE(it, loaded.end()) << "no longer loads";
        const std::vector<std::string>& actual = it->second;
        for (const std::string& line : expected)
            EXPECT_EQ(line.find("(not shown)"), std::string::npos) << "a field that the dump cannot compare: " << line;
        int differences = 0;
        for (size_t i = 0; i < std::max(expected.size(), actual.size()) && differences < 10; ++i) {
            const std::string e = i < expected.size() ? expected[i] : "(end)";
            const std::string a = i < actual.size() ? actual[i] : "(end)";
            if (e == a) continue;
            ADD_FAILURE() << "line " << i + 1 << "\n  reference: " << e << "\n  loaded:    " << a;
            ++differences;
        }
    }
}

}  // namespace
}  // namespace fp
