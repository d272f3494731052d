// The puzzle scene's content provides every node, path, tag and binding its components look up.
#include <gtest/gtest.h>

#include "game/GameApp.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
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
                             "Panel_Menu/Panel_Top/Btn_Collection/Img_Glow"})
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
        const char* handler;
    };
    for (const Bound& b : {Bound{"Panel_Completed/Btn_Completed", "Start_FadeOut"},
                           Bound{"Panel_Play/Panel_Position/Btn_Left", "Button_Left"},
                           Bound{"Panel_Play/Panel_Position/Btn_Right", "Button_Right"},
                           Bound{"Pop_AskQuit/Btn_Yes", "Button_Quit"}, Bound{"Pop_AskQuit/Btn_No", "Button_Close"},
                           Bound{"Panel_Play/Pop_AskExit/Btn_Yes", "Button_Exit"},
                           Bound{"Panel_Play/Pop_AskExit/Btn_No", "Button_Close"},
                           Bound{"Panel_Play/Pop_AskRestart/Btn_Yes", "Restart_Play"},
                           Bound{"Panel_Play/Pop_AskRestart/Btn_No", "Button_Close"},
                           Bound{"Panel_Menu/Panel_Top/Btn_Collection", "Button_Collection"}}) {
        SCOPED_TRACE(b.path);
        Node* n = canvasPath(b.path);
        ASSERT_NE(n, nullptr);
        auto* button = n->getComponent<Button>();
        ASSERT_NE(button, nullptr);
        bool found = false;
        for (const Binding& binding : button->onClick)
            found = found || (binding.handler && binding.handler->name == b.handler &&
                              dynamic_cast<PuzzleManager*>(binding.target) != nullptr);
        EXPECT_TRUE(found) << b.handler;
    }
}

TEST_F(PuzzleSceneContract, TheFirstFrameFindsEverythingItLooksFor) {
    h->step();
    for (const auto& line : h->logLines()) EXPECT_EQ(line.find("puzzle scene: missing"), std::string::npos) << line;
}

}  // namespace
}  // namespace fp
