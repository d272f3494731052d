/*
 * Runs the puzzle scene from its start through menu, play and result. start finds the nodes, binds
 * the callbacks and loads the progress before it shows the menu; update then passes each frame's
 * input on according to the current state. Screens change through requestFadeOut: Do_FadeOut
 * darkens the picture, transitionAfterFadeOut switches by puzzleState, and Do_FadeIn uncovers the
 * new screen. isFading is shared by fades and popup animations and holds back the back key and
 * some buttons, while m_isFadingOut covers the fade-out alone.
 */
#include "puzzle/PuzzleManager.h"

#include "data/StoredSettings.h"
#include "feedback/UISoundManager.h"
#include "holder/UIHolderCtrl.h"
#include "menu/UIMenuCtrl.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/BtnHintCtrl.h"

namespace fp {

namespace {
void setActive(Node* node, bool active) {
    if (node) node->setActive(active);
}

bool isActive(const Node* node) { return node && node->activeSelf(); }
}  // namespace

bool PuzzleManager::s_isSavedGameLoaded = false;

PuzzleManager::PuzzleManager()
    : scaleFactor(0.3f),
      tagCombined(kTagCombined),
      tagPiece(kTagPiece),
      tagCompleted(kTagCompleted),
      tagHolder(kTagHolder),
      isNewDino(kNewDinoKey),
      m_iNumPieces(kPiecesPerStage),
      m_fScaleFactors(kScaleFactors) {}

void PuzzleManager::ResetStatics() {
    savedGame = GameData{};
    puzzleState = PuzzleState::Title;
    popupIdx = PopupIdx::None;
    m_Index = 0;
    m_Language = 0;
    s_isSavedGameLoaded = false;
}

void PuzzleManager::playUISound(int index) { UISoundManager::play_UISound(index); }

// ---- Scene start ----------------------------------------------------------------------------

void PuzzleManager::awake() {
    m_Language = readLanguageSetting(engine().settings());
    puzzleState = PuzzleState::Title;
}

void PuzzleManager::lookUpScene() {
    Scene& s = *scene();
    Log& log = engine().log();
    // Logs a missing node and passes the null on, so the scene still starts; code that uses these
    // pointers has to allow for null.
    auto need = [&](Node* n, const char* what) {
        if (!n) log.write(std::string("puzzle scene: missing ") + what);
        return n;
    };
    tr_Object = need(s.find("PuzzleObject"), "PuzzleObject");
    tr_Panel = need(s.find("PuzzlePanel"), "PuzzlePanel");
    if (tr_Object) {
        // The effects are found by position, not by name: reordering the children of PuzzleObject
        // would swap or lose them.
        eff_Match = need(tr_Object->child(1), "the match effect (PuzzleObject child 1)");
        eff_Complete = need(tr_Object->child(0), "the completion effect (PuzzleObject child 0)");
    }
    if (tr_Panel) eff_Fiery = need(tr_Panel->find("Fiery"), "PuzzlePanel/Fiery");
    mainCamera = Camera::main(s);
    if (!mainCamera) log.write("puzzle scene: missing the main camera");
    isHit = false;
    m_Touches = {};

    Node* canvas = need(s.find("UI Canvas"), "UI Canvas");
    if (!canvas) return;
    panel_Menu = need(canvas->find("Panel_Menu"), "UI Canvas/Panel_Menu");
    panel_Completed = need(canvas->find("Panel_Completed"), "UI Canvas/Panel_Completed");
    panel_Play = need(canvas->find("Panel_Play"), "UI Canvas/Panel_Play");
    if (panel_Play) {
        Node* position = need(panel_Play->find("Panel_Position/Txt_Position"), "Panel_Position/Txt_Position");
        txt_TrPosition = position ? position->getComponent<Text>() : nullptr;
        pop_HintGuide = need(panel_Play->find("Pop_HintGuide"), "Panel_Play/Pop_HintGuide");
        btn_ShowHint = need(panel_Play->find("Panel_Right/Btn_Hint"), "Panel_Play/Panel_Right/Btn_Hint");
        pop_AskRestart = need(panel_Play->find("Pop_AskRestart"), "Panel_Play/Pop_AskRestart");
        pop_AskExit = need(panel_Play->find("Pop_AskExit"), "Panel_Play/Pop_AskExit");
    }
    panel_Fade = need(canvas->find("Panel_Fade"), "UI Canvas/Panel_Fade");
    img_Fade = panel_Fade ? panel_Fade->getComponent<Image>() : nullptr;
    pop_AskQuit = need(canvas->find("Pop_AskQuit"), "UI Canvas/Pop_AskQuit");
}

void PuzzleManager::bindCallbacks() {
    // The callbacks capture raw component pointers, so the components must live as long as the
    // callbacks are used. A missing panel or component leaves its callbacks unbound.
    if (auto* holder = panel_Play ? panel_Play->getComponent<UIHolderCtrl>() : nullptr) {
        set_Bones = dlg_SetBones([holder](std::vector<int32_t>& list) { holder->Set_Bones(list); });
        set_ButtonObject = dlg_SetButtonObject([holder](int32_t idx) { holder->Set_ButtonObject(idx); });
        match_Fossil = dlg_MatchFossil([holder](int32_t idx) { holder->Match_Fossil(idx); });
        set_MessageText = dlg_SetMessageText(
            [holder](const std::string& eng, const std::string& kor) { holder->Set_MessageText(eng, kor); });
        activate_UIBones = dlg_ActivateUIBones([holder] { holder->Activate_UIBones(); });
    }
    if (auto* hint = btn_ShowHint ? btn_ShowHint->getComponent<BtnHintCtrl>() : nullptr)
        deactivate_HintButton = dlg_DeactivateHintButton([hint] { hint->Deactivate_HintButton(); });
    if (auto* menu = panel_Menu ? panel_Menu->getComponent<UIMenuCtrl>() : nullptr)
        popup_Condition = dlg_PopupCondition([menu] { menu->Popup_Condition(); });
}

void PuzzleManager::start() {
    // The lookup comes first because bindCallbacks and the lines below use the node pointers it
    // fills in.
    lookUpScene();
    bindCallbacks();
    if (tr_Panel) m_Plane = Plane(Vec3(0, 0, 1), tr_Panel->localPosition());
    m_vCameraBound = -0.9f * Get_CameraBound();
    // panel_Menu is hidden here too, so that showing it further down is a real change from hidden
    // to shown, made after the state and the progress are in place.
    for (Node* n : {pop_AskExit, pop_AskRestart, pop_AskQuit, pop_HintGuide, btn_ShowHint, panel_Completed, panel_Play,
                    panel_Menu, eff_Match, eff_Complete, eff_Fiery})
        setActive(n, false);
    isShowHint = isFading = isAllOut = isAllIn = false;
    m_vOffset = {-25, 25, 0};
    c_Piece = {0.8f, 0.6f, 0.5f, 0.9f};
    c_Combined = {0.8f, 0.6f, 0.5f, 0.125f};
    // Ten places in two columns of five: odd j goes right, even j left, and j % 5 sets the height.
    // For example, j = 7 gives x 400, y 140 and j = 8 gives x -400, y 210; no two places coincide.
    for (size_t j = 0; j < m_vHolderPos.size(); ++j)
        m_vHolderPos[j] = {j % 2 == 1 ? 400.0f : -400.0f, 70.0f * static_cast<float>(j % 5), 0.0f};
    puzzleState = PuzzleState::Menu;
    popupIdx = PopupIdx::None;
    LoadGame();
    // The menu builds itself from the record when it is shown in the menu state.
    setActive(panel_Menu, true);
    startSequence(Do_FadeIn());
}

// ---- The frame ------------------------------------------------------------------------------

void PuzzleManager::readBackKey(bool& frameOver) {
    if (!engine().input().getButtonDown("Cancel")) return;
    // During a fade or a popup animation the key press is swallowed, and update skips the pointer
    // and puzzle work of this frame.
    if (isFading) {
        frameOver = true;
        return;
    }
    // The result screen goes back to the menu without asking. In play and in the menu the key
    // closes an open question, or opens one if none is shown.
    switch (puzzleState) {
        case PuzzleState::Result:
            requestFadeOut();
            break;
        case PuzzleState::Play:
            if (isActive(pop_AskExit) || isActive(pop_AskRestart))
                startSequence(Close_Popup());
            else
                Popup_AskExit();
            break;
        case PuzzleState::Menu:
            if (isActive(pop_AskQuit))
                startSequence(Close_Popup());
            else
                Popup_AskQuit();
            break;
        default:
            break;
    }
}

void PuzzleManager::update() {
    // A park that cannot be loaded leaves this scene running with its stage menu on screen: the
    // menu takes over again, so that a stage (or another try at the park) can start.
    const bool parkFailedToLoad = puzzleState == PuzzleState::Collection && !isFading && !m_isFadingOut &&
                                  !engine().lastSceneError().empty();
    if (parkFailedToLoad) puzzleState = PuzzleState::Menu;
    // These moves run ahead of the back key check, so they advance even in a frame that the key
    // ends early.
    if (isAllOut) Move_AllOut();
    if (isAllIn) Move_AllIn();
    bool frameOver = false;
    readBackKey(frameOver);
    if (frameOver) return;

    Input& input = engine().input();
    auto pointerHandling = [&] {
        if (input.touchCount() >= 2)
            onTouchEvent();
        else
            onMouseEvent();
    };
    if (puzzleState == PuzzleState::Play) {
        // While m_iMovingTr is not zero the frame belongs to Do_MoveTr alone: the pointer, the
        // hint key, the fit check and the hint timer all wait.
        if (m_iMovingTr == 0) {
            pointerHandling();
            if (input.getKeyDown(Key::Alpha1)) Set_Hint();
            if (isHit && !isCompleted) Check_Puzzle();
            updateHintTimer();
        } else {
            Do_MoveTr();
        }
    } else if (puzzleState == PuzzleState::Result) {
        pointerHandling();
    }
}

// ---- Fades ----------------------------------------------------------------------------------

void PuzzleManager::setFadeAlpha(float alpha) {
    if (img_Fade) img_Fade->color = Color(0, 0, 0, alpha);
}

void PuzzleManager::requestFadeOut() {
    if (m_isFadingOut) return;  // one fade-out at a time: its transition must not run twice
    startSequence(Do_FadeOut());
}

Sequence PuzzleManager::Do_FadeOut() {
    // Set before the first wait, so that a second requestFadeOut is refused from the start.
    // isFading, by contrast, stays set through the fade-in that follows.
    m_isFadingOut = true;
    setActive(panel_Fade, true);
    float a = 0.1f;
    isFading = true;
    for (;;) {
        // The alpha climbs from 0.1 to about 0.9 in nine steps 0.05 s apart, about 0.4 s; the next
        // value ends the loop, and Do_FadeIn starts from full black.
        if (a >= 1.0f) break;
        setFadeAlpha(a);
        a += 0.1f;
        if (a > 1.0f) break;
        co_await waitSeconds(0.05f);
    }
    // The switch happens while the screen is dark, and m_isFadingOut is still set, so a fade-out
    // requested from inside the transition would be ignored.
    transitionAfterFadeOut();
    m_isFadingOut = false;
    startSequence(Do_FadeIn());
}

void PuzzleManager::transitionAfterFadeOut() {
    // For menu, play and result the state still names the screen being left. Collection is the
    // exception: Button_Collection sets it beforehand, so there it names the destination.
    switch (puzzleState) {
        case PuzzleState::Play:
        case PuzzleState::Result:
            leavePuzzleForMenu();
            break;
        case PuzzleState::Collection:
            engine().loadScene("scCollection");
            break;
        case PuzzleState::Menu:
            puzzleState = PuzzleState::Play;
            setActive(panel_Menu, false);
            setActive(panel_Play, true);
            Create_PuzzleObject();
            m_fTimeHint = 0;
            break;
        case PuzzleState::Title:
            break;
    }
}

void PuzzleManager::leavePuzzleForMenu() {
    // The completion belongs to the result screen and ends with it: its fade and its fanfare
    // never run on over the menu. A stage left within the second after its last fit is still
    // recorded, once.
    stopSequence(m_CompleteSequence);
    m_CompleteSequence = {};
    if (m_iPendingCompletion >= 0) recordCompletion();
    // Turns the stage number back into a dinosaur number, which Button_Start requires: stage
    // kDinosaurCount * 2 + d becomes d.
    m_Index = m_Index % kDinosaurCount;
    // Must precede showing panel_Menu, because the menu builds itself on being shown in the menu
    // state.
    puzzleState = PuzzleState::Menu;
    destroyPuzzle();
    setActive(panel_Completed, false);
    setActive(panel_Play, false);
    setActive(panel_Menu, true);
    engine().log().write("play to menu");
}

Sequence PuzzleManager::Do_FadeIn() {
    float a = 1.0f;
    for (;;) {
        setFadeAlpha(a);
        a -= 0.1f;
        // The fade ends by hiding the panel, not by reaching alpha 0. Only then is isFading
        // cleared, which lets the back key and the guarded buttons work again.
        if (a < 0.1f) {
            setActive(panel_Fade, false);
            isFading = false;
            if (puzzleState == PuzzleState::Play) prepareFinishedTrees();
            co_return;
        }
        co_await waitSeconds(0.05f);
    }
}

// ---- Handlers -------------------------------------------------------------------------------

void PuzzleManager::Button_Start(int idx) {
    if (isFading) return;
    setActive(btn_ShowHint, false);
    setActive(pop_HintGuide, false);
    isShowHint = false;
    m_iHintIdx = -1;
    setActive(pop_AskExit, false);
    setActive(pop_AskRestart, false);
    popupIdx = PopupIdx::None;
    // m_Index must still be a plain dinosaur number here; a stage number of a higher difficulty is
    // rejected, as is an unknown difficulty.
    if (idx < 0 || idx >= kDifficultyCount || m_Index < 0 || m_Index >= kDinosaurCount) return;
    // Stages are numbered difficulty by difficulty, so dinosaur 2 at difficulty 1 is stage
    // kDinosaurCount + 2. This number indexes isPlayable and is handed to Prepare_Stage.
    m_Index = m_Index + kDinosaurCount * idx;
    if (savedGame.isPlayable[static_cast<size_t>(m_Index)]) {
        engine().log().write("menu to play");
        // puzzleState stays Menu during the fade, which is how transitionAfterFadeOut knows to
        // enter play and create the puzzle. Prepare_Stage is started alongside the fade.
        requestFadeOut();
        startSequence(Prepare_Stage(m_Index));
    } else {
        popup_Condition();
    }
}

void PuzzleManager::Button_Back() {
    // Stricter than requestFadeOut, which refuses only during a fade-out: isFading also blocks
    // this button during a fade-in or a popup animation.
    if (!isFading) requestFadeOut();
}

void PuzzleManager::Start_FadeOut() { requestFadeOut(); }

void PuzzleManager::Button_Exit() { requestFadeOut(); }

void PuzzleManager::Button_Quit() {
    // The same button has two effects: in the menu it asks the engine to quit, in play it only
    // returns to the menu through a fade.
    if (puzzleState == PuzzleState::Menu) {
        engine().requestQuit();
    } else if (puzzleState == PuzzleState::Play) {
        setActive(pop_AskQuit, false);
        requestFadeOut();
    }
}

void PuzzleManager::Button_Collection() {
    // Checked before the state changes: a running fade-out reads puzzleState at its end, so
    // setting Collection now would redirect it to the park.
    if (m_isFadingOut) return;
    puzzleState = PuzzleState::Collection;
    requestFadeOut();
    playUISound(static_cast<int>(UISoundManager::UISOUND_IDX::Appear));
}

void PuzzleManager::Restart_Play() {
    m_fTimeHint = 0;
    m_iPuzzleCount = m_iPuzzleSize;
    // The same index addresses a loose piece and a place in m_Combined, so that list must hold at
    // least as many entries as are reset here. The model and the built pieces are kept; only their
    // state goes back.
    for (int i = 0; i < m_iPuzzleSize && i < static_cast<int>(m_Pieces.size()); ++i) {
        Piece& piece = m_Pieces[static_cast<size_t>(i)];
        setActive(piece.Obj, false);
        piece.isSet = piece.isEnabled = false;
        Piece& place = m_Combined[static_cast<size_t>(i)];
        setPlaceColour(place, c_Combined);
        place.isSet = false;
    }
    set_MessageText("0% Completed.", "0% 완성");
}

// ---- Popups ---------------------------------------------------------------------------------

void PuzzleManager::writePopupTexts(Node* popup, const char* questionNode, const std::string& english,
                                    const std::string& korean) {
    // Leaves a popup without the named node or its Text as it is. The texts are written at each
    // opening, so they follow the language current at that moment.
    auto write = [&](const char* path, const std::string& eng, const std::string& kor) {
        Node* n = popup->find(path);
        if (Text* t = n ? n->getComponent<Text>() : nullptr) t->text = textFor(m_Language, eng, kor);
    };
    write(questionNode, english, korean);
    write("Btn_Yes/Txt_Yes", "Yes", "예");
    write("Btn_No/Txt_No", "No", "아니오");
}

void PuzzleManager::Popup_AskQuit() {
    if (!pop_AskQuit) return;
    popupIdx = PopupIdx::Quit;
    writePopupTexts(pop_AskQuit, "Txt_AskQuit", "Do you want to quit game?", "게임을 중단하시겠습니까?");
    startSequence(Open_Popup(pop_AskQuit));
}

void PuzzleManager::Popup_AskExit() {
    if (!pop_AskExit) return;
    popupIdx = PopupIdx::Exit;
    writePopupTexts(pop_AskExit, "Txt_AskExit", "You are about to exit to menu. Progress will not be saved.",
                    "게임을 중단하고 메뉴로 나갑니다. 진행사항은 저장되지 않습니다.");
    startSequence(Open_Popup(pop_AskExit));
}

void PuzzleManager::Popup_AskRestart() {
    if (!pop_AskRestart) return;
    popupIdx = PopupIdx::Restart;
    writePopupTexts(pop_AskRestart, "Txt_AskRestart", "Are you sure you want to restart the stage?",
                    "현재 진행 중인 스테이지를 처음으로 되돌립니다.");
    startSequence(Open_Popup(pop_AskRestart));
}

void PuzzleManager::Button_Close() {
    // Only a popup that was opened can be closed.
    if (tr_PopOpened) startSequence(Close_Popup());
}

Sequence PuzzleManager::Open_Popup(Node* popup) {
    // Holds back the back key and the buttons that test isFading until the popup has finished
    // growing.
    isFading = true;
    tr_PopOpened = popup;
    popup->setActive(true);
    float s = 0.1f;
    for (;;) {
        popup->setLocalScale({s, s, 1});
        s += 0.1f;
        // Adding up 0.1f lands just above 1 on the tenth value, so the last scale set is about
        // 0.9, which is where Close_Popup begins.
        if (s > 1.0f) {
            isFading = false;
            co_return;
        }
        co_await waitSeconds(0.05f);
    }
}

Sequence PuzzleManager::Close_Popup() {
    // Kept in a local so that every step shrinks the same popup, even if tr_PopOpened changes
    // during the waits.
    Node* popup = tr_PopOpened;
    if (!popup) co_return;
    float s = 0.9f;
    isFading = true;
    for (;;) {
        popup->setLocalScale({s, s, 1});
        s -= 0.1f;
        if (s < 0.1f) {
            // The popup is hidden only at the end of the shrinking, so it still counts as active
            // until then; popupIdx is likewise cleared only here.
            popup->setActive(false);
            isFading = false;
            popupIdx = PopupIdx::None;
            co_return;
        }
        co_await waitSeconds(0.05f);
    }
}

}  // namespace fp
