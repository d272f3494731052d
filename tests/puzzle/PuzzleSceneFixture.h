#pragma once
// The puzzle scene loaded from the game's content with its real assets, driven headless.
#include <gtest/gtest.h>

#include <memory>

#include "game/GameApp.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/core/Engine.h"
#include "platform/headless/Harness.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleManagerTestAccess.h"

namespace fp {

class PuzzleSceneTest : public testing::Test {
protected:
    using Access = PuzzleManagerTestAccess;
    using State = PuzzleManager::PuzzleState;

    void SetUp() override {
        PuzzleManager::ResetStatics();
        HarnessOptions options;
        options.setup = [this](Engine& e) {
            configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR);
            mixer = HeadlessMixer::install(e);
        };
        h = std::make_unique<Harness>(options);
        ASSERT_TRUE(h->loadScene("scPuzzle")) << h->lastError();
        pm = h->component<PuzzleManager>("PuzzleManager");
        ASSERT_NE(pm, nullptr);
        h->step();
    }
    void TearDown() override {
        h.reset();
        PuzzleManager::ResetStatics();
    }

    void openEveryStage() { PuzzleManager::savedGame.isPlayable.fill(true); }
    // As a difficulty button of the menu does it.
    void startStage(int stage) {
        PuzzleManager::m_Index = stage % kDinosaurCount;
        pm->Button_Start(stage / kDinosaurCount);
        h->stepSeconds(1.0f);
    }
    void backToMenu() {
        pm->Start_FadeOut();
        h->stepSeconds(1.0f);
    }
    bool assetsPresent() const { return !Access::places(*pm).empty() && Access::places(*pm)[0].ChildCount > 0; }
    Camera& camera() { return *Camera::main(h->scene()); }
    Vec2 screenOf(const Vec3& world) {
        Vec3 s = camera().worldToScreenPoint(world);
        return {s.x, s.y};
    }
    float fadeAlpha() { return h->find("Panel_Fade")->getComponent<Image>()->color.a; }

    // Hands piece `idx` to the pointer as its button does, then drags it onto its place.
    void dragPieceToItsPlace(int idx) {
        h->press({1260, 700});  // a corner where nothing can be picked
        pm->Set_Piece(idx);
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto& piece = Access::pieces(*pm)[static_cast<size_t>(idx)];
            if (piece.isSet) break;
            float e = Access::depthFactor(piece.Tr->localPosition().z);
            Vec3 target = Access::places(*pm)[static_cast<size_t>(idx)].Tr->position() - e * Vec3(-25, 25, 0);
            h->moveTo(screenOf(target));
        }
        h->release();
    }

    std::unique_ptr<Harness> h;
    std::shared_ptr<HeadlessMixer> mixer;
    PuzzleManager* pm = nullptr;
};

}  // namespace fp
