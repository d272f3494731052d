// Every scene and prefab of the game draws what it holds: each text has a font whose atlas holds
// every character of it, and each image names a picture. A text or an image that would be drawn
// blank is caught here, not by a child staring at an empty button.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameApp.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// Decodes UTF-8 into code points. A byte that cannot start a character, or a sequence cut off by
// the end of the string, yields U+FFFD and moves on by one byte, so the loop still ends and later
// characters are decoded.
std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is
        // 3 and 11110xxx is 4. Other bytes, such as a stray continuation byte, give 0.
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte, and each further byte adds six bits.
        // For C3 A9, n is 2, C3 & 1F is 3, and (3 << 6) | 29 gives E9, which is é.
        uint32_t cp = n == 1 ? c : c & (0x7Fu >> n);
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The names come without ".json", the form in which loadScene and loadPrefab take them below.
// Subfolders are not searched, and the order is whatever the file system gives.
std::vector<std::string> contentNames(const char* folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(FP_CONTENT_DIR) / folder))
        if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    return names;
}

std::string pathOf(const Node& n) {
    std::string path = n.name();
    for (const Node* p = n.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// Every text and image below `node`, shown or hidden.
void checkDrawables(const Node& node, const std::string& file) {
    const std::string where = file + ": " + pathOf(node);
    if (const auto* text = node.getComponent<Text>()) {
        // The character check is in the else branch because it dereferences the font.
        if (!text->font || !text->font->atlas) {
            ADD_FAILURE() << where << ": a text without a drawable font";
        } else {
            for (uint32_t cp : codePoints(text->text))
                if (cp != '\n' && cp != ' ' && !text->font->find(cp))
                    ADD_FAILURE() << where << ": the font has no U+" << std::hex << cp << " of \"" << text->text << "\"";
        }
    }
    if (const auto* image = node.getComponent<Image>(); image && !image->sprite)
        ADD_FAILURE() << where << ": an image without a picture";
    // Failures above do not stop the walk, so one run reports every faulty node below this one.
    for (size_t i = 0; i < node.childCount(); ++i) checkDrawables(*node.child(i), file);
}

class SceneDrawables : public testing::Test {
protected:
    void SetUp() override {
        // Statics outlive a fixture, so they are reset both before and after a test.
        PuzzleManager::ResetStatics();
        HarnessOptions options;
        options.setup = [](Engine& e) { configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR); };
        h = std::make_unique<Harness>(options);
    }
    void TearDown() override { PuzzleManager::ResetStatics(); }
    std::unique_ptr<Harness> h;
};

TEST_F(SceneDrawables, EveryTextHasItsCharactersAndEveryImageAPictureInEveryScene) {
    const auto scenes = contentNames("scenes");
    // Without this, an empty folder would pass with nothing checked.
    ASSERT_FALSE(scenes.empty());
    for (const std::string& name : scenes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(h->loadScene(name)) << h->lastError();
        for (size_t i = 0; i < h->scene().rootCount(); ++i) checkDrawables(*h->scene().root(i), "scenes/" + name + ".json");
    }
}

TEST_F(SceneDrawables, EveryTextHasItsCharactersAndEveryImageAPictureInEveryPrefab) {
    auto* library = h->engine().service<ContentLibrary>();
    ASSERT_NE(library, nullptr);
    for (const std::string& name : contentNames("prefabs")) {
        SCOPED_TRACE(name);
        std::string error;
        auto prefab = library->loadPrefab(h->engine(), name, error);
        ASSERT_TRUE(prefab && prefab->root) << error;
        checkDrawables(*prefab->root, "prefabs/" + name + ".json");
    }
}

}  // namespace
}  // namespace fp
