// The puzzle scene's content provides every node, path, tag and binding its components look up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameApp.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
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

TEST_F(PuzzleSceneContract, EveryLookedUpNodeIsThere) {
    for (const char* name : {"PuzzleManager", "PuzzleObject", "PuzzlePanel", "UI Canvas"})
        EXPECT_NE(h->scene().find(name), nullptr) << name;
    for (const char* path : {"Panel_Menu", "Panel_Completed", "Panel_Play", "Panel_Fade", "Pop_AskQuit",
                             "Panel_Play/Panel_Position/Txt_Position", "Panel_Play/Panel_Right/Btn_Hint",
                             "Panel_Play/Pop_HintGuide", "Panel_Play/Pop_AskRestart", "Panel_Play/Pop_AskExit",
                             "Panel_Completed/Btn_Completed/Txt_Completed", "Panel_Play/Panel_Left/Viewport/Content",
                             "Panel_Play/Panel_Right/Viewport/Content", "Panel_Play/Panel_Left/Btn_Fold",
                             "Panel_Play/Panel_Right/Btn_Fold", "Panel_Play/Panel_Right/Pop_Menu",
                             "Panel_Play/Panel_Left/Btn_AllIn", "Panel_Play/Panel_Left/Btn_AllOut",
                             "Panel_Play/Txt_Message", "Panel_Menu/Panel_Top/Btn_Lang",
                             "Panel_Menu/Panel_Top/Btn_Collection/Img_Glow", "Panel_Play/Pop_HintGuide/Txt_HintGuide",
                             "Panel_Play/Panel_Left/Btn_ScrollUp", "Panel_Play/Panel_Left/Btn_ScrollDown",
                             "Panel_Play/Panel_Right/Btn_ScrollUp", "Panel_Play/Panel_Right/Btn_ScrollDown",
                             "Panel_Play/Panel_Right/Btn_Menu", "Panel_Play/Txt_Message/Aura"})
        EXPECT_NE(canvasPath(path), nullptr) << path;
    for (const char* popup : {"Pop_AskQuit", "Panel_Play/Pop_AskExit", "Panel_Play/Pop_AskRestart"})
        for (const char* child : {"Btn_Yes/Txt_Yes", "Btn_No/Txt_No"})
            EXPECT_NE(canvasPath(popup) ? canvasPath(popup)->find(child) : nullptr, nullptr) << popup << "/" << child;
    EXPECT_NE(canvasPath("Pop_AskQuit/Txt_AskQuit"), nullptr);
    EXPECT_NE(canvasPath("Panel_Play/Pop_AskExit/Txt_AskExit"), nullptr);
    EXPECT_NE(canvasPath("Panel_Play/Pop_AskRestart/Txt_AskRestart"), nullptr);
    EXPECT_NE(canvasPath("Panel_Play/Panel_Position/Txt_Position")->getComponent<Text>(), nullptr);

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

}  // namespace
}  // namespace fp
