#pragma once
// The puzzle scene with its real content and assets, played through the harness as a child
// plays it: press on a piece button, pull sideways, carry the piece, let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/GameApp.h"
#include "holder/ButtonHandler.h"
#include "holder/UIHolderCtrl.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleManagerTestAccess.h"
#include "UIHolderCtrlTestAccess.h"

namespace fp {

class HolderSceneTest : public testing::Test {
protected:
    using Access = PuzzleManagerTestAccess;
    using HolderAccess = UIHolderCtrlTestAccess;
    using State = PuzzleManager::PuzzleState;
    enum Panel { Left = 0, Right = 1 };

    virtual float frameTime() const { return 1.0f / 60.0f; }

    void SetUp() override {
        PuzzleManager::ResetStatics();
        HarnessOptions options;
        options.frameTime = frameTime();
        options.setup = [this](Engine& e) {
            configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR);
            mixer = HeadlessMixer::install(e);
        };
        h = std::make_unique<Harness>(options);
        ASSERT_TRUE(h->loadScene("scPuzzle")) << h->lastError();
        pm = h->component<PuzzleManager>("PuzzleManager");
        holder = h->component<UIHolderCtrl>("UI Canvas/Panel_Play");
        ASSERT_NE(pm, nullptr);
        ASSERT_NE(holder, nullptr);
        h->stepSeconds(1.0f);  // the scene's fade-in
        PuzzleManager::savedGame.isPlayable.fill(true);
    }
    void TearDown() override {
        h.reset();
        PuzzleManager::ResetStatics();
    }

    // As the stage's difficulty button starts it; ends once both panels have slid in.
    void startStage(int stage) {
        PuzzleManager::m_Index = stage % kDinosaurCount;
        pm->Button_Start(stage / kDinosaurCount);
        h->stepSeconds(1.0f);
        for (int frame = 0; frame < 600 && !(HolderAccess::isSet(*holder) && panelsIn()); ++frame) h->step();
        ASSERT_TRUE(HolderAccess::isSet(*holder) && panelsIn()) << "the panels did not fill and slide in";
        h->stepSeconds(0.1f);  // a slide is confirmed one step after it arrives
    }
    bool panelsIn() { return panelX(Left) == 0.0f && panelX(Right) == 0.0f; }
    float panelX(Panel p) { return panel(p)->getComponent<RectTransform>()->anchoredPosition().x; }

    Node* panel(Panel p) { return h->find(std::string("UI Canvas/Panel_Play/") + (p == Left ? "Panel_Left" : "Panel_Right")); }
    Node* content(Panel p) { return panel(p)->find("Viewport/Content"); }
    float contentHeight(Panel p) { return content(p)->getComponent<RectTransform>()->sizeDelta().y; }

    // The panel's buttons that are still there, top to bottom.
    std::vector<Node*> buttons(Panel p) {
        std::vector<Node*> out;
        Node* c = content(p);
        for (size_t i = 0; i < c->childCount(); ++i)
            if (!c->child(i)->isDestroyed()) out.push_back(c->child(i));
        std::sort(out.begin(), out.end(), [](Node* a, Node* b) { return anchoredY(a) > anchoredY(b); });
        return out;
    }
    Node* button(const std::string& name) {
        for (Panel p : {Left, Right})
            if (Node* b = content(p)->findChild(name); b && !b->isDestroyed()) return b;
        return nullptr;
    }
    static float anchoredY(Node* n) { return n->getComponent<RectTransform>()->anchoredPosition().y; }
    static int pieceOf(Node* button) { return button->getComponent<ButtonHandler>()->m_Index; }
    static Node* modelOf(Node* button) {
        for (size_t i = 0; i < button->childCount(); ++i)
            if (button->child(i)->name().rfind("UIPiece_", 0) == 0) return button->child(i);
        return nullptr;
    }
    Node* loosePiece(int p) { return Access::pieces(*pm).at(static_cast<size_t>(p)).Obj; }
    bool isFitted(int p) { return Access::pieces(*pm).at(static_cast<size_t>(p)).isSet; }

    // A point of a button in its own coordinates (canvas units from its centre), on screen.
    Vec2 screenOf(Node* b, Vec2 local) {
        return Canvas::rootOf(*b)->worldToScreenPoint(b->transformPoint(Vec3(local, 0)));
    }
    Vec2 centreOf(Node* b) { return screenOf(b, {0, 0}); }
    // Sideways out of the panel: to the right from the left panel, to the left from the right one.
    float outwards(Node* b) { return b->isChildOf(content(Left)) ? 71.0f : -71.0f; }

    // Finger down on the button and a pull of dx units sideways; the finger stays down.
    void pull(Node* b, float dx) {
        h->press(centreOf(b));
        h->moveTo(screenOf(b, {dx, 0}));
    }
    // Carries the held piece to its place in the model and lets go.
    void carryToItsPlace(int p) {
        for (int attempt = 0; attempt < 3 && !isFitted(p); ++attempt) {
            Node* piece = loosePiece(p);
            float e = Access::depthFactor(piece->localPosition().z);
            Vec3 target = Access::places(*pm)[static_cast<size_t>(p)].Tr->position() - e * Vec3(-25, 25, 0);
            Vec3 s = Camera::main(h->scene())->worldToScreenPoint(target);
            h->moveTo({s.x, s.y});
        }
        h->release();
    }
    // Pulls the button's piece out and fits it, as a child would.
    int fitPieceOf(Node* b) {
        const int p = pieceOf(b);
        pull(b, outwards(b));
        carryToItsPlace(p);
        return p;
    }

    size_t soundsStarted(const char* clip) { return mixer->eventsOf(AudioEvent::Kind::Started, clip).size(); }

    // A node of the play screen by its path under "Panel_Play".
    Node* playNode(const std::string& path) { return h->find("UI Canvas/Panel_Play/" + path); }
    Node* popMenu() { return playNode("Panel_Right/Pop_Menu"); }
    std::string message() { return playNode("Txt_Message")->getComponent<Text>()->text; }
    // The middle of a control's rectangle on screen, wherever its pivot is.
    Vec2 middleOf(Node* n) { return screenOf(n, n->getComponent<RectTransform>()->rect().center()); }
    // A finger tap on a control, as a child presses it.
    void tap(Node* n) { h->click(middleOf(n)); }
    void tap(const std::string& path) {
        Node* n = playNode(path);
        ASSERT_NE(n, nullptr) << path;
        ASSERT_TRUE(n->activeInHierarchy()) << path;
        tap(n);
    }
    // The interface elements under a screen point, front-most first.
    std::vector<UiHit> uiUnder(Vec2 p) { return h->engine().service<EventSystem>()->raycastAll(p); }
    // The list's scroll position: 1 shows its top, 0 its bottom.
    float scrollOf(Panel p) { return panel(p)->getComponent<ScrollRect>()->verticalNormalizedPosition(); }
    // Lets the holder's piece count-up and other short animations run out.
    void waitForCountUp() { h->stepSeconds(4.0f); }

    std::unique_ptr<Harness> h;
    std::shared_ptr<HeadlessMixer> mixer;
    PuzzleManager* pm = nullptr;
    UIHolderCtrl* holder = nullptr;
};

}  // namespace fp
