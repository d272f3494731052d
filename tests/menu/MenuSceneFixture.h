#pragma once
// The puzzle scene from the game's content, opened on its stage menu and driven headless the way
// a child plays it: presses on buttons, swipes, frames of time.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "data/GameData.h"
#include "data/SaveFile.h"
#include "data/StoredSettings.h"
#include "feedback/UISoundManager.h"
#include "game/GameApp.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/HeadlessMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/headless/Harness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

class MenuSceneTest : public testing::Test {
protected:
    using State = PuzzleManager::PuzzleState;

    void SetUp() override { PuzzleManager::ResetStatics(); }
    void TearDown() override {
        h.reset();
        PuzzleManager::ResetStatics();
    }

    void makeHarness() {
        h.reset();
        HarnessOptions options;
        options.screenWidth = screenWidth;
        options.screenHeight = screenHeight;
        options.dataDir = dataDir;
        options.setup = [this](Engine& e) {
            configureGameEngine(e, FP_CONTENT_DIR, FP_ASSETS_DIR);
            mixer = HeadlessMixer::install(e);
        };
        h = std::make_unique<Harness>(options);
    }

    // Opens the puzzle scene as the game does, with a save file and stored settings from an
    // earlier run when given (none: the first run), and lets the fade-in finish.
    void openMenu(const std::optional<GameData>& save = std::nullopt, std::optional<int> newDino = std::nullopt,
                  std::optional<int> language = std::nullopt) {
        makeHarness();
        if (save) {
            std::string error;
            ASSERT_TRUE(writeSaveFile(saveFilePath(h->dataDir()), *save, &error)) << error;
        }
        if (newDino) h->engine().settings().setInt(kNewDinoKey, *newDino);
        if (language) h->engine().settings().setInt(kLanguageKey, *language);
        ASSERT_TRUE(h->loadScene("scPuzzle")) << h->lastError();
        addSoundChannelIfMissing();
        h->stepSeconds(0.6f);
        ASSERT_EQ(PuzzleManager::puzzleState, State::Menu);
    }

    // The scene's UI sound player, or one with the game's clips while the scene has none yet.
    void addSoundChannelIfMissing() {
        if (h->scene().findComponent<UISoundManager>(true)) return;
        Node* n = h->scene().createNode("UISoundManager");
        n->addComponent<AudioSource>();
        auto* player = n->addComponent<UISoundManager>();
        auto* assets = h->engine().service<AssetRegistry>();
        for (const char* name : {"Match", "Complete", "Button", "Sharr", "Hint", "Ding", "Oop", "Appear"})
            player->Sounds.push_back(assets->get<AudioClip>(std::string("Sounds/UI/") + name));
    }

    Node* menuNode(const std::string& path) const { return h->find("UI Canvas/Panel_Menu/" + path); }
    Node* panel(int dinosaur) const {
        return menuNode("Panel_Dinos/Panel_Select_" + std::to_string(dinosaur));
    }
    Node* difficultyButton(int dinosaur, int difficulty) const {
        static const char* names[] = {"Btn_Easy", "Btn_Normal", "Btn_Hard"};
        return panel(dinosaur)->findChild(names[difficulty]);
    }
    Text* label(int dinosaur, int difficulty) const {
        return difficultyButton(dinosaur, difficulty)->child(0)->getComponent<Text>();
    }
    float panelX(int dinosaur) const { return panel(dinosaur)->getComponent<RectTransform>()->anchoredPosition().x; }
    Node* popup() const { return menuNode("Pop_Condition"); }
    std::string popupText(const char* child) const { return popup()->findChild(child)->getComponent<Text>()->text; }

    void tap(Node* n) {
        ASSERT_NE(n, nullptr);
        h->click(screenCenterOf(*n));
    }
    // Presses an arrow and waits until the slide is over.
    void slide(const char* arrow) {
        tap(menuNode(arrow));
        h->stepSeconds(1.2f);
    }
    void turnTo(int dinosaur) {
        for (int guard = 0; guard < kDinosaurCount && PuzzleManager::m_Index != dinosaur; ++guard) slide("Btn_Right");
        ASSERT_EQ(PuzzleManager::m_Index, dinosaur);
    }
    size_t soundsStarted(const std::string& clip) const {
        return mixer->eventsOf(AudioEvent::Kind::Started, clip).size();
    }

    static GameData saveWith(std::initializer_list<int> playable, std::initializer_list<int> completed = {}) {
        GameData g;
        g.isPlayable[0] = true;
        for (int s : playable) g.isPlayable[static_cast<size_t>(s)] = true;
        for (int s : completed) g.Completed[static_cast<size_t>(s)] = 1;
        return g;
    }

    int screenWidth = 1280;
    int screenHeight = 720;
    std::string dataDir;  // empty: a fresh folder for each harness
    std::unique_ptr<Harness> h;
    std::shared_ptr<HeadlessMixer> mixer;
};

}  // namespace fp
