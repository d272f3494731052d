#pragma once
// The controller of the puzzle scene "scPuzzle" on the node "PuzzleManager". It holds the
// state the other components of the game share (the saved progress, the scene state, the open
// popup, the current dinosaur or stage and the language) and the stage tables, moves the scene
// between menu, play and result through fades to black, builds each stage's puzzle, handles
// the pointer during play, fits pieces and records completed stages. Its work is split over
// source files by concern:
//   PuzzleManager.cpp         scene start, the frame, fades, handlers, popups
//   PuzzleManagerBuild.cpp    building a stage and putting the model back to its first view
//   PuzzleManagerPointer.cpp  dragging pieces, turning, zooming and shifting the model
//   PuzzleManagerMatch.cpp    fitting pieces and completing the stage
//   PuzzleManagerHint.cpp     offering, showing and ending hints
//   PuzzleManagerMoves.cpp    putting all pieces back into the panels, or all out
//   PuzzleManagerSave.cpp     the saved progress
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/PuzzleShared.h"
#include "data/StageCatalogue.h"
#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/render/Geometry.h"
#include "puzzle/GameCallbacks.h"

namespace fp {

class Camera;
class Image;
class Text;
class MeshRenderer;
class Renderer;
class SkinnedMeshRenderer;
struct Material;

// The shared state (savedGame, puzzleState, popupIdx, str_Names, m_Index, m_Language, the
// enumerations and unlocksOf) comes from PuzzleShared.
class PuzzleManager : public ComponentOf<PuzzleManager>, public PuzzleShared {
public:
    using GameData = fp::GameData;

    // One place in the model or one loose piece.
    class Piece {
    public:
        bool isEnabled = false;
        bool isSet = false;
        int32_t Id = 0;
        int32_t ChildCount = 0;
        Node* Obj = nullptr;
        Node* Tr = nullptr;
        std::vector<Node*> Children;
        std::vector<Renderer*> Rends;
        Vec3 Pos{0, 0, 0};

        Piece() = default;
        // A copy of the template at the top of `scene`, at the given scale.
        Piece(Scene& scene, const Node& _obj, float _scale);
    };

    // Set in the scene.
    std::shared_ptr<Material> mat_Piece;
    std::array<std::shared_ptr<Material>, kDinosaurCount> mat_Completed;

    PuzzleManager();

    void awake() override;
    void start() override;
    void update() override;

    // Handlers bound to the scene's controls.
    void Button_Start(int idx);
    void Button_Back();
    void Start_FadeOut();
    void Button_Exit();
    void Button_Quit();
    void Button_Collection();
    void Restart_Play();
    void Init_PuzzleObject();
    void Button_Left();
    void Button_Right();
    void Button_Close();
    void Popup_AskQuit();
    void Popup_AskExit();
    void Popup_AskRestart();
    void Button_Hint();

    // Reached by the holder panels and the piece buttons through their callbacks.
    void Set_Piece(int idx);
    Quat Get_RotationOfPuzzle() const;
    void Set_AllIn();
    void Set_AllOut();
    bool Is_Moving() const;
    int32_t Get_Completed() const;
    bool Is_ShowHint() const;

    // False until the puzzle scene has loaded the progress once (the park may start on its own).
    static bool Is_SavedGameLoaded() { return s_isSavedGameLoaded; }
    // Puts the shared state back as it is when the app starts (for tests).
    static void ResetStatics();

private:
    friend struct PuzzleManagerTestAccess;

    // Scene start and the frame.
    void lookUpScene();
    void bindCallbacks();
    void readBackKey(bool& frameOver);

    // Fades and popups.
    void requestFadeOut();
    Sequence Do_FadeOut();
    Sequence Do_FadeIn();
    void transitionAfterFadeOut();
    void leavePuzzleForMenu();
    void setFadeAlpha(float alpha);
    Sequence Open_Popup(Node* popup);
    Sequence Close_Popup();
    void writePopupTexts(Node* popup, const char* questionNode, const std::string& english, const std::string& korean);

    // Building a stage.
    Sequence Prepare_Stage(int stage);
    void prepareCompletion();
    void prepareFinishedTrees();
    void preloadPictures(Node* panel);
    void Create_PuzzleObject();
    void destroyPuzzle();
    void setTrPositionText();
    static Vec3 spotPosition(int spot);

    // Pointer handling.
    void onMouseEvent();
    void onTouchEvent();
    void pressPointer();
    void holdPointer();
    void releasePointer();
    void dragHeldPiece(Piece& piece);
    void turnModel();
    Vec2 Get_PositionOnPlane();
    Vec2 Get_CameraBound();
    Vec3 Get_MouseWorldPos();
    void Rotate_EnabledPieces();
    void Do_Scale(float sFactor);
    void Do_MoveTr();
    bool isPointerOverTagged(Vec2 screenPoint, const std::string& tag) const;
    bool isPointerOverHolder(Vec2 screenPoint) const;
    bool isPointerOnPopupBlocker(Vec2 screenPoint) const;
    static float depthFactor(float z);

    // Fitting and completing.
    void Check_Puzzle();
    Sequence Do_Complete();
    void Complete_Puzzle();
    void recordCompletion();
    void setPlaceColour(Piece& place, const Color& colour);

    // Hints.
    void Set_Hint();
    void updateHintTimer();
    void Popup_HintGuide();
    void Enable_Hint();
    void countDownHint();
    void Disable_Hint(bool isMatch);
    void setPlaceOutline(Piece& place, bool outlined);

    // Put all and eject all.
    void Move_AllOut();
    void Move_AllIn();
    void endMoves();
    static Vec3 ejectStartPosition(int i);

    // The saved progress.
    void LoadGame();
    void SaveGame();

    void playUISound(int index);

    static bool s_isSavedGameLoaded;

    std::vector<Piece> m_Combined;
    std::vector<Piece> m_Pieces;
    Camera* mainCamera = nullptr;
    Node* obj_Completed = nullptr;
    Node* panel_Menu = nullptr;
    Node* panel_Completed = nullptr;
    Node* panel_Play = nullptr;
    Node* btn_ShowHint = nullptr;
    Node* panel_Fade = nullptr;
    Node* pop_HintGuide = nullptr;
    Node* pop_AskQuit = nullptr;
    Node* pop_AskRestart = nullptr;
    Node* pop_AskExit = nullptr;
    SkinnedMeshRenderer* rend_Completed = nullptr;
    Node* tr_PopOpened = nullptr;
    Node* tr_Object = nullptr;
    Node* tr_Panel = nullptr;
    Node* eff_Match = nullptr;
    Node* eff_Complete = nullptr;
    Node* eff_Fiery = nullptr;
    Plane m_Plane;
    Image* img_Fade = nullptr;
    Text* txt_TrPosition = nullptr;
    std::array<Vec3, 10> m_vHolderPos{};
    Vec3 m_vMousePos{0, 0, 0};
    Vec3 m_vOffset{0, 0, 0};
    Vec2 m_vPrevious{0, 0};
    Vec2 m_vMoved{0, 0};
    Vec2 m_vCameraBound{0, 0};
    std::array<Touch, 2> m_Touches{};
    Color c_Piece;
    Color c_Combined;
    float m_fMovedDistance = 0;
    float m_fDistance = 0;
    float scaleFactor = 0;
    float colorFactor = 0;
    float m_fTimeShowHint = 0;
    float m_fTimeHint = 0;
    float m_fZCoord = 0;
    int32_t m_iSelected = 0;
    int32_t m_iHintIdx = -1;
    int32_t m_iPuzzleSize = 0;
    int32_t m_iPuzzleCount = 0;
    int32_t m_iMovingTr = 0;
    int32_t m_iTrPosition = 0;
    bool isHit = false;
    bool isPiece = false;
    bool isCompleted = false;
    bool isShowHint = false;
    bool isFading = false;
    bool isAllOut = false;
    bool isAllIn = false;
    bool isHolder = false;
    std::vector<int32_t> list_MovingIdx;
    std::string tagCombined;
    std::string tagPiece;
    std::string tagCompleted;
    std::string tagHolder;
    std::string isNewDino;
    std::array<int32_t, kStageCount> m_iNumPieces{};
    std::array<float, kDinosaurCount> m_fScaleFactors{};

    dlg_SetBones set_Bones;
    dlg_SetButtonObject set_ButtonObject;
    dlg_MatchFossil match_Fossil;
    dlg_PopupCondition popup_Condition;
    dlg_DeactivateHintButton deactivate_HintButton;
    dlg_SetMessageText set_MessageText;
    dlg_ActivateUIBones activate_UIBones;

    // The button order handed to the holder panels; they keep referring to it.
    std::vector<int32_t> m_ButtonOrder;
    // One fade-out at a time: a second request while one runs is ignored.
    bool m_isFadingOut = false;
    // The stage whose last piece fitted, until its completion is recorded (-1: none).
    int32_t m_iPendingCompletion = -1;
    SequenceId m_CompleteSequence;
};

}  // namespace fp
