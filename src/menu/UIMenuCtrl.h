#pragma once
// The stage-select menu on "Panel_Menu": a carousel of the six dinosaur panels, 500 canvas
// units apart and wrapping around, each with its fossil picture and the Easy, Normal and Hard
// buttons. Every button shows whether its stage is locked, completed or newly open (a glowing
// badge); the menu opens on the dinosaur with the easiest open stage still to do. Arrows and
// sideways swipes turn the carousel, a drum loop plays while the menu shows, the park button
// glows while a new dinosaur waits there.
//
// A locked stage opens the unlock-condition popup, which names the stage to complete first and
// shows its picture (the dinosaur's fossil and the difficulty's stars) for children who cannot
// read yet; the language button switches every text between English and Korean and remembers
// the choice. The sound button beside it switches all of the game's sound off and on.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "data/StageCatalogue.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace fp {

class AudioSource;
class Button;
class Image;
class RectTransform;
class Text;
struct AudioClip;
struct Texture;

class UIMenuCtrl : public ComponentOf<UIMenuCtrl> {
public:
    // Set in the scene.
    std::shared_ptr<Prefab> obj_GlowEffect;         // the new-stage badge, cloned onto open buttons
    std::vector<std::shared_ptr<Texture>> spr_Lang;  // the language button's picture by language index
    std::shared_ptr<AudioClip> bgm_Drums;
    std::vector<std::shared_ptr<Texture>> spr_Sound;  // the sound button's symbol: [0] off, [1] on

    UIMenuCtrl();

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

    // Handlers bound to the menu's controls.
    void Button_Left();
    void Button_Right();
    void Close_PopCondition();
    void Button_Language();
    void Button_Sound();

    // Reached through PuzzleManager's popup_Condition when a locked stage is chosen.
    void Popup_Condition();

private:
    void lookUpScene();
    void markButtons();
    void markButton(int dinosaur, int difficulty, int& best);
    void Set_Buttons(int idx, bool set);
    void Set_Panels();
    void Set_ArrowColor(float alpha);
    void Set_Language();
    void Set_SoundSymbol();
    void Set_ConditionPicture(int stage);
    static int openerOf(int stage);
    void Move_PanelsToLeft();
    void Move_PanelsToRight();
    void movePanels(float direction);
    void finishSlide(int nextIndex);
    void Scale_FossilImage();
    void readSwipe();
    void startSlide(bool towardsNext);
    void closePopupIfOpen();
    Sequence Open_PopCondition();
    Sequence Close_Popup();
    bool popupIsOpen() const;
    Text* labelOf(int dinosaur, int difficulty) const;
    Button* selectButton(int dinosaur, int difficulty) const;
    static void playSound(int sound);

    AudioSource* m_DrumsOutput = nullptr;
    Node* pop_Condition = nullptr;
    Node* obj_Glow = nullptr;
    Vec2 m_vPrevious{0, 0};
    Vec2 m_vMousePos{0, 0};
    std::array<RectTransform*, kDinosaurCount> rect_Menus{};
    RectTransform* rect_Dino = nullptr;
    std::array<std::array<Button*, kDifficultyCount>, kDinosaurCount> btn_Selects{};
    Button* btn_Lang = nullptr;
    std::array<Image*, 2> img_Arrows{};
    Text* txt_ConditionName = nullptr;
    Text* txt_Condition = nullptr;
    Image* img_ConditionFossil = nullptr;
    Image* img_ConditionStars = nullptr;
    Image* img_SoundSymbol = nullptr;
    Color c_Arrow;
    float m_fMoveX = 1.0f;
    float m_fInterval = 0;
    int m_iNext = 0;
    bool isMoving = false;
    bool isLeft = true;
    std::string isNewDino;
    std::array<std::array<std::string, kStageCount>, kLanguageCount> str_Conditions;
    std::array<std::array<std::string, kDifficultyCount>, kLanguageCount> str_Difficulties;
};

}  // namespace fp
