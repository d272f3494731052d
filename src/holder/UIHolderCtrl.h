#pragma once
// The two holder panels of the play screen, on "Panel_Play". Every loose piece of a stage waits
// as a piece button in the left or the right panel ("Panel_Left", "Panel_Right": vertical
// scroll views whose "Viewport/Content" holds the buttons); each button shows a small model of
// its piece, turned every frame like the puzzle model. A piece pulled out leaves its button
// empty; a piece dropped back on a panel returns into it; a fitted piece loses its button and
// the buttons below close the gap. The panels slide in when a stage's buttons are built and
// out when they run empty; the lists scroll by their scroll buttons only. The component also
// writes the message line "Txt_Message" (the completed percentage counting up after each fit,
// and tips in the Easy stages), runs the small in-play menu "Pop_Menu", the "Put All" and
// "Eject All" buttons, and rebuilds the buttons when the stage is restarted.
//
// Slot indices: the left panel's buttons are slots 0 .. m_iCount0 - 1 from the top, the right
// panel's m_iCount0 onwards. Slot k is m_Holders[0].Bones[k] below m_iCount0, else
// m_Holders[1].Bones[k - m_iCount0]; m_Idx[piece] is always the slot of that piece's button.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/ButtonScales.h"
#include "data/StageCatalogue.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "puzzle/GameCallbacks.h"

namespace fp {

class Image;
class Node;
class RectTransform;
class ScrollRect;
class Text;
struct Texture;

class UIHolderCtrl : public ComponentOf<UIHolderCtrl> {
public:
    static constexpr int kHolderCount = 2;
    static constexpr int kEasyColumns = kEasyScaleColumns;
    static constexpr int kNormalColumns = kNormalScaleColumns;
    static constexpr int kHardColumns = kHardScaleColumns;

    // One piece button.
    class Bone {
    public:
        int Id = 0;
        Node* Obj = nullptr;  // the piece model, hidden while the piece is out
        RectTransform* rectBtn = nullptr;
        Node* Tr = nullptr;

        Bone() = default;
        Bone(int _id, Node* _obj) : Id(_id), Obj(_obj), Tr(_obj) {}
    };

    // One holder panel.
    class Holder {
    public:
        bool isFolded = false;
        bool isFolding = false;
        int count = 0;  // buttons still in the panel (set before they exist)
        float posX = 0;
        ScrollRect* scrollRect = nullptr;
        RectTransform* rectScroll = nullptr;
        RectTransform* rectContent = nullptr;
        Image* imgArrow = nullptr;
        std::vector<Node*> Btns;  // every button made for the stage; a destroyed one is left as nullptr
        std::vector<Bone> Bones;  // the buttons still in the panel, top to bottom
    };

    // Set in the scene.
    std::array<std::shared_ptr<Texture>, 2> spr_Arrows;  // [0]: next motion to the left, [1]: to the right
    std::shared_ptr<Prefab> obj_PieceButton;               // the button template, with a ButtonHandler

    UIHolderCtrl();
    UIHolderCtrl(const UIHolderCtrl& other);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Reached by PuzzleManager through its callbacks.
    void Set_Bones(std::vector<int32_t>& list);
    void Set_ButtonObject(int32_t idx);
    void Match_Fossil(int32_t idx);
    void Set_MessageText(const std::string& eng, const std::string& kor);
    void Activate_UIBones();

    // Bound to each panel's fold, scroll-up and scroll-down buttons, with the panel index.
    void Button_Fold(int idx);
    void Button_ScrollUp(int idx);
    void Button_ScrollDown(int idx);
    // Bound to the play screen's menu button, to "Put All" and "Eject All", and to the restart
    // question's Yes.
    void Button_Menu();
    void Button_AllIn();
    void Button_AllOut();
    void Restart_Play();

private:
    friend struct UIHolderCtrlTestAccess;

    void fillTables();
    void fillUIScales();  // the fixed rows, and a plain default until the generated rows are read
    // Takes the rows the asset tool measured from the piece models it made ("ui_scales.json"),
    // keeping the three rows that are fixed by design; the built-in rows stay where the file is
    // missing or a value is not a whole number from 10 to 90.
    void loadGeneratedUIScales();

    // Scene start.
    void setUpScene();
    void bindCallbacks();
    void findHolders();

    // Building and tearing down the buttons.
    Sequence Create_Buttons();
    void makeButton(int i, int j);
    Node* makePieceModel(Node& button, int p);
    void destroyButtons();
    void stopBuild();
    void setContentHeight(Holder& holder);
    float uiScaleOf(int stage, int piece) const;

    // Finding a button.
    Bone* boneAtSlot(int k);
    bool isKnownPiece(int32_t idx) const;

    // Panel motions and scrolling.
    Sequence Do_Fold(int idx);
    void setPanelX(Holder& holder, float x);
    void foldAtOnce(int idx);
    bool Is_Folding() const;
    void Scroll_Holder();
    Holder* holderAt(int idx);

    // The in-play menu.
    bool isMenuShown() const;
    void closeMenuOnPressOutside();
    Sequence Open_Menu();
    Sequence Close_Menu();
    void labelMenuItems();

    // Tips in the Easy stages.
    void updateTips();

    // Put all and eject all.
    int hideShownModels();
    int countHiddenModels() const;

    // The message line.
    void Set_TextCompleted();
    Sequence Do_TextCompleted();
    void resetProgress();
    void showProgressText();
    void labelMoveButtons();

    void turnPieceModels();

    std::array<Holder, kHolderCount> m_Holders;
    Node* pop_Menu = nullptr;
    Quat m_PuzzleRotation{1, 0, 0, 0};
    std::vector<int32_t> m_List;
    Text* txt_Message = nullptr;
    Node* tr_Aura = nullptr;
    float m_fSlideTo = 0;
    float m_fSlideDir = 0;
    float m_fTimeTip = 0;
    std::vector<int32_t> m_Idx;
    int m_iCount0 = 0;
    int m_iCount1 = 0;
    int m_iSlidingIdx = 0;
    int m_iNumCurrent = 0;
    int m_iNumReachTo = 0;
    bool isSet = false;
    bool isSliding = false;
    bool isCounting = false;
    bool isShowTip = false;
    std::array<std::string, kHolderCount> str_HolderName;
    std::string tagUIPiece;
    std::array<std::array<std::string, kLanguageCount>, 6> str_Tips;
    std::array<std::array<float, kEasyColumns>, kDinosaurCount> m_fUIScales_0{};
    std::array<std::array<float, kNormalColumns>, kDinosaurCount> m_fUIScales_1{};
    std::array<std::array<float, kHardColumns>, kDinosaurCount> m_fUIScales_2{};

    dlg_GetRotation get_Rotation;
    dlg_SetAllIn set_AllIn;
    dlg_SetAllOut set_AllOut;
    dlg_IsMoving is_Moving;
    dlg_GetCompleted get_Completed;
    dlg_IsShowHint is_ShowHint;

    bool m_isSceneSetUp = false;
    // The running build of the buttons: only one at a time.
    SequenceId m_BuildSequence;
    SequenceId m_CountSequence;
    SequenceId m_MenuOpenSequence;
    SequenceId m_MenuCloseSequence;
};

}  // namespace fp
