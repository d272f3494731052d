/*
 * Tests call openTitle first, since the harness that the other helpers read through exists only
 * from then on. It sets up an engine with the game's content, a recording mixer and a chosen
 * locale, may store a language, and only then loads the scene, so the scene finds all of it in
 * place when it starts. The helpers look their nodes up by path on each call and so give the
 * current state, while stepUntil moves the game time on.
 */
#pragma once
// The title scene loaded from the game's content with its real assets, driven headless, on a
// device whose locale is given by the test.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "data/StoredSettings.h"
#include "game/GameApp.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/core/Engine.h"
#include "platform/headless/Harness.h"
#include "platform/storage/DeviceLanguage.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextOutline.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

class TitleSceneTest : public testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void TearDown() override {
        // The harness goes first, so the reset also clears whatever its teardown leaves in the
        // statics.
        h.reset();
        PuzzleManager::ResetStatics();
    }

    // `locale`: the LANG of the device; `storedLanguage`: a "Language" stored by an earlier run.
    void openTitle(const std::string& locale = "en_US.UTF-8", std::optional<int> storedLanguage = std::nullopt,
                   float frameTime = kFrame) {
        // Statics outlive an engine, and a test may open the title several times in a loop; each
        // opening has to start from the same state.
        PuzzleManager::ResetStatics();
        HarnessOptions options;
        options.frameTime = frameTime;
        // The locale is captured by value, so the callback holds its own copy.
        options.setup = [this, locale](Engine& e) {
            configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR);
            mixer = HeadlessMixer::install(e);
            const std::map<std::string, std::string> env = {{"LANG", locale}};
            // The lookup owns a copy of the map, so the pointers it returns stay valid as long as
            // it does. Names other than LANG give null, which keeps the test machine's own locale
            // out of the result.
            DeviceLanguage::install(e, systemLanguage([env](const char* name) -> const char* {
                                        auto it = env.find(name);
                                        return it == env.end() ? nullptr : it->second.c_str();
                                    }));
        };
        h = std::make_unique<Harness>(options);
        // Stored before the scene loads, as its start reads the key. Without a stored value the
        // scene sees a first start.
        if (storedLanguage) h->engine().settings().setInt(kLanguageKey, *storedLanguage);
        ASSERT_TRUE(h->loadScene("scTitle")) << h->lastError();
        ASSERT_NE(h->find("UI Canvas/TitleManager"), nullptr);
    }

    bool onTitle() { return h->engine().scene()->name() == "scTitle"; }
    Node* titleNode(const std::string& path) { return h->find("UI Canvas/TitleManager/" + path); }
    // The panel hangs directly under the canvas, not under TitleManager, so titleNode cannot reach
    // it.
    Node* fadePanel() { return h->find("UI Canvas/Panel_Fade"); }
    float fadeAlpha() { return fadePanel()->getComponent<Image>()->color.a; }
    bool fading() { return fadePanel()->activeInHierarchy(); }
    bool fireballShown() { return titleNode("Panel_Main/FireballExplode")->activeInHierarchy(); }
    Text& label() { return *titleNode("Txt_Tap")->getComponent<Text>(); }
    TextOutline& labelOutline() { return *titleNode("Txt_Tap")->getComponent<TextOutline>(); }
    Vec2 anchoredOf(const std::string& path) { return titleNode(path)->getComponent<RectTransform>()->anchoredPosition(); }
    float jawDegrees() { return titleNode("Panel_Main/Img_Jaw")->localEulerAngles().z; }
    Vec2 titleSize() {
        const Rect r = titleNode("Panel_Main/Img_Title")->getComponent<RectTransform>()->rect();
        return {r.width, r.height};
    }
    double now() { return h->engine().time().time(); }
    Vec2 screenMiddle() {
        return {static_cast<float>(h->engine().screen().width) / 2, static_cast<float>(h->engine().screen().height) / 2};
    }
    // Steps until the game time has reached `seconds` since the scene started.
    void stepUntil(double seconds) {
        while (now() < seconds - 1e-6) h->step();
    }

    std::unique_ptr<Harness> h;
    std::shared_ptr<HeadlessMixer> mixer;
};

}  // namespace fp
