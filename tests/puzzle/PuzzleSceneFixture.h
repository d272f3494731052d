#pragma once
// The puzzle scene loaded from the game's content with its real assets, driven headless.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "game/GameApp.h"
#include "holder/HolderSceneFixture.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/core/Engine.h"
#include "platform/headless/Harness.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/OutlineHighlight.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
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


// The play screen played through its panels, buttons and the play area, with the stage's aids:
// hints, "Put All" and "Eject All".
class PuzzlePlayTest : public HolderSceneTest {
protected:
    using Piece = PuzzleManagerTestAccess::Piece;
    // Over the play area, clear of the panels and of the skeleton: a piece let go here stays out.
    static constexpr Vec2 kLayDown{330, 600};

    Node* hintButton() { return playNode("Panel_Right/Btn_Hint"); }
    Node* hintGuide() { return playNode("Pop_HintGuide"); }
    float anchoredYOf(Node* n) { return n->getComponent<RectTransform>()->anchoredPosition().y; }
    void clickOn(Node* n) { tap(n); }

    Piece& place(int p) { return Access::places(*pm).at(static_cast<size_t>(p)); }
    Piece& loose(int p) { return Access::pieces(*pm).at(static_cast<size_t>(p)); }

    // Pulls the button's piece out and lets it go on the play area; returns the piece.
    int takeOut(Node* button) {
        const int p = pieceOf(button);
        pull(button, outwards(button));
        h->moveTo(kLayDown);
        h->release();
        return p;
    }
    // A screen point where a press picks loose piece p: on its mesh, not the air around it.
    std::optional<Vec2> pointOnLoosePiece(int p) {
        Camera& camera = *Camera::main(h->scene());
        for (Node* child : loose(p).Children) {
            Renderer* r = child->getComponent<Renderer>();
            if (!r) continue;
            const Bounds box = r->worldBounds();
            for (float fx : {0.5f, 0.35f, 0.65f, 0.2f, 0.8f})
                for (float fy : {0.5f, 0.35f, 0.65f, 0.2f, 0.8f}) {
                    Vec3 world = box.min + box.size() * Vec3(fx, fy, 0.5f);
                    Vec3 s = camera.worldToScreenPoint(world);
                    RaycastHit hit;
                    if (Physics::raycast(h->scene(), camera.screenPointToRay(s), 500.0f, hit) && hit.node &&
                        hit.node->parent() == loose(p).Obj)
                        return Vec2(s.x, s.y);
                }
        }
        return std::nullopt;
    }

    // Every child mesh of the place drawn in this colour.
    bool placeDrawnIn(int p, const Color& colour) {
        auto near = [](float a, float b) { return std::abs(a - b) < 1e-5f; };
        for (Renderer* r : place(p).Rends) {
            if (!r) continue;
            const Color& c = r->drawMaterial().color;
            if (!near(c.r, colour.r) || !near(c.g, colour.g) || !near(c.b, colour.b) || !near(c.a, colour.a))
                return false;
        }
        return !place(p).Rends.empty();
    }
    // How many of the place's child meshes are outlined.
    int outlinedChildren(int p) {
        int outlined = 0;
        for (Node* child : place(p).Children)
            if (OutlineHighlight::affecting(*child)) ++outlined;
        return outlined;
    }
};

}  // namespace fp
