#include "holder/UIHolderCtrl.h"

#include <algorithm>
#include <cmath>

#include "feedback/UISoundManager.h"
#include "holder/ButtonHandler.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

namespace {

constexpr float kButtonGap = 10.0f;         // between two buttons of a list
constexpr float kRowHeight = 90.0f;         // a button 80 tall and its gap
constexpr float kContentMargin = 60.0f;     // room above the first and below the last button
constexpr float kFirstButtonY = -70.0f;     // the first button's centre below the list's top
constexpr float kDefaultButtonHeight = 80.0f;
constexpr float kModelDepth = -50.0f;       // a piece model stands in front of its button
constexpr int kUiLayer = 5;
constexpr float kFoldStep = 10.0f;
constexpr float kFoldStepSeconds = 0.05f;
constexpr float kCountStepSeconds = 0.25f;
constexpr int kResizeFromCount = 6;         // with fewer buttons left a list keeps its height
constexpr int kScrollFromCount = 6;         // shorter lists do not scroll
constexpr float kScrollTopEnd = 0.99f;
constexpr float kScrollBottomEnd = 0.01f;
constexpr float kScrollRowsPerPress = 6.5f; // a press moves the list by 6.5 / count of its range
constexpr float kScrollStep = 0.1f;
constexpr float kScrollSpeed = 20.0f;       // interpolation factor per second
constexpr float kScrollStuck = 0.001f;      // a list this far from where it was set could not follow
constexpr float kFallbackUIScale = 30.0f;
constexpr int kLastEasyStage = kDinosaurCount - 1;  // tips come in the Easy stages only

const Vec3 kAuraEnglish{-70, -18, -30};
const Vec3 kAuraKorean{-25, -18, -30};

void playSound(UISoundManager::UISOUND_IDX sound) { UISoundManager::play_UISound(static_cast<int32_t>(sound)); }

void setActive(Node* node, bool active) {
    if (node) node->setActive(active);
}

}  // namespace

UIHolderCtrl::UIHolderCtrl() { fillTables(); }

void UIHolderCtrl::fillTables() {
    str_HolderName = {"Panel_Left", "Panel_Right"};
    tagUIPiece = "UIPiece";
    str_Tips = {{
        {"You can rotate dinosaur by dragging it.", "공룡을 드래그하여 공룡을 회전시킬 수 있습니다."},
        {"You can zoom-in & zoom-out with two fingers.", "두 손가락을 사용하여 공룡을 확대/축소할 수 있습니다."},
        {"Use Put All to find the missing pieces.", "모두 넣기를 이용하여 잃어버린 조각을 찾을 수 있습니다."},
        {"If you are bothered with ejecting one by one, use eject all.", "하나씩 꺼내기가 귀찮으면 모두 꺼내기를 사용하세요."},
        {"If cannot see some part of dinosaur, move it with buttons.", "잘 보이지 않는 부분이 있으면 공룡을 양쪽으로 움직여보세요."},
        {"If there is no match for 1 min, hint button is activated.", "1분 동안 매치가 없으면, 힌트 버튼이 활성화됩니다."},
    }};
    fillUIScales();
}

// A copy takes what the scene gave and builds its own state when it is set up.
UIHolderCtrl::UIHolderCtrl(const UIHolderCtrl& other)
    : ComponentOf<UIHolderCtrl>(other), spr_Arrows(other.spr_Arrows), obj_PieceButton(other.obj_PieceButton) {
    fillTables();
}

// ---- Scene start ----------------------------------------------------------------------------

void UIHolderCtrl::awake() {
    loadGeneratedUIScales();
    setUpScene();
}

// Runs when the play panel is first active, at scene load, so the panels are known before the
// first stage is built (which happens in the same step that shows the panel).
void UIHolderCtrl::setUpScene() {
    if (m_isSceneSetUp) return;
    m_isSceneSetUp = true;
    bindCallbacks();
    findHolders();
    Log& log = engine().log();
    Node* right = m_Holders[1].rectScroll ? m_Holders[1].rectScroll->node() : nullptr;
    pop_Menu = right ? right->findChild("Pop_Menu") : nullptr;
    if (!pop_Menu) log.write("holder panels: missing Panel_Right/Pop_Menu");
    Node* message = node()->findChild("Txt_Message");
    txt_Message = message ? message->getComponent<Text>() : nullptr;
    tr_Aura = message && message->childCount() > 0 ? message->child(0) : nullptr;
    if (!txt_Message) log.write("holder panels: missing the message line Txt_Message");
    if (!tr_Aura) log.write("holder panels: the message line has no aura child");
}

void UIHolderCtrl::bindCallbacks() {
    Node* managerNode = scene() ? scene()->find("PuzzleManager") : nullptr;
    auto* manager = managerNode ? managerNode->getComponent<PuzzleManager>() : nullptr;
    if (!manager) {
        engine().log().write("holder panels: no PuzzleManager in the scene");
        return;
    }
    get_Rotation = dlg_GetRotation([manager] { return manager->Get_RotationOfPuzzle(); });
    set_AllIn = dlg_SetAllIn([manager] { manager->Set_AllIn(); });
    set_AllOut = dlg_SetAllOut([manager] { manager->Set_AllOut(); });
    is_Moving = dlg_IsMoving([manager] { return manager->Is_Moving(); });
    get_Completed = dlg_GetCompleted([manager] { return manager->Get_Completed(); });
    is_ShowHint = dlg_IsShowHint([manager] { return manager->Is_ShowHint(); });
}

void UIHolderCtrl::findHolders() {
    Log& log = engine().log();
    for (int i = 0; i < kHolderCount; ++i) {
        Holder& holder = m_Holders[static_cast<size_t>(i)];
        holder = Holder{};
        const std::string& name = str_HolderName[static_cast<size_t>(i)];
        Node* panel = node()->findChild(name);
        if (!panel) {
            log.write("holder panels: missing " + name);
            continue;
        }
        holder.rectScroll = panel->getComponent<RectTransform>();
        holder.scrollRect = panel->getComponent<ScrollRect>();
        Node* content = panel->find("Viewport/Content");
        holder.rectContent = content ? content->getComponent<RectTransform>() : nullptr;
        Node* fold = panel->findChild("Btn_Fold");
        holder.imgArrow = fold ? fold->getComponent<Image>() : nullptr;
        if (!holder.rectScroll) log.write("holder panels: " + name + " has no rectangle");
        if (!holder.scrollRect) log.write("holder panels: " + name + " is no scroll view");
        if (!holder.rectContent) log.write("holder panels: missing " + name + "/Viewport/Content");
        if (!holder.imgArrow) log.write("holder panels: missing " + name + "/Btn_Fold with an image");
    }
}

// ---- Showing and hiding the play panel -------------------------------------------------------

void UIHolderCtrl::onEnable() {
    isSet = false;
    if (PuzzleManager::puzzleState != PuzzleManager::PuzzleState::Play) return;
    foldAtOnce(0);
    foldAtOnce(1);
    setActive(pop_Menu, false);
    isSliding = false;
    labelMoveButtons();
    showProgressText();
    if (tr_Aura) {
        tr_Aura->setLocalPosition(PuzzleManager::m_Language <= 0 ? kAuraEnglish : kAuraKorean);
        tr_Aura->setActive(false);
    }
    isShowTip = false;
    m_fTimeTip = 0;
}

// Hiding the panel tears the buttons down, also those of a build that has not finished: the
// build stops with the panel, and what it made must not stay behind.
void UIHolderCtrl::onDisable() {
    stopBuild();
    destroyButtons();
    isSet = false;
}

void UIHolderCtrl::foldAtOnce(int idx) {
    Holder& holder = m_Holders[static_cast<size_t>(idx)];
    holder.isFolded = true;
    // A motion cut off when the panel was hidden would otherwise refuse every later fold.
    holder.isFolding = false;
    if (!holder.rectScroll) return;
    const float width = holder.rectScroll->rect().width;
    setPanelX(holder, idx == 0 ? -width : width);
}

void UIHolderCtrl::labelMoveButtons() {
    Node* left = m_Holders[0].rectScroll ? m_Holders[0].rectScroll->node() : nullptr;
    auto label = [&](const char* button, const std::string& eng, const std::string& kor) {
        Node* n = left ? left->findChild(button) : nullptr;
        if (Text* t = n ? n->getComponentInChildren<Text>(true) : nullptr)
            t->text = textFor(PuzzleManager::m_Language, eng, kor);
    };
    label("Btn_AllIn", "Put All", "모두 넣기");
    label("Btn_AllOut", "Eject All", "모두 꺼내기 ");
}

// ---- Building the buttons of a stage ---------------------------------------------------------

void UIHolderCtrl::Set_Bones(std::vector<int32_t>& list) {
    // A new build replaces one still running, and the buttons that one made.
    stopBuild();
    destroyButtons();
    m_List = list;
    const int n = static_cast<int>(m_List.size());
    m_Idx.assign(static_cast<size_t>(n), -1);
    m_Holders[1].count = n / 2;
    m_Holders[0].count = n / 2 + n % 2;
    m_iCount0 = m_Holders[0].count;
    m_iCount1 = m_Holders[1].count;
    isSet = false;
    if (!node()->activeInHierarchy()) {
        engine().log().write("holder panels: buttons asked for while the play panel is hidden; none made");
        return;
    }
    m_BuildSequence = startSequence(Create_Buttons());
}

void UIHolderCtrl::stopBuild() {
    if (m_BuildSequence) stopSequence(m_BuildSequence);
    m_BuildSequence = {};
}

void UIHolderCtrl::destroyButtons() {
    for (Holder& holder : m_Holders) {
        for (Node* button : holder.Btns)
            if (button && scene()) scene()->destroy(button);
        holder.Btns.clear();
        holder.Bones.clear();
    }
}

void UIHolderCtrl::setContentHeight(Holder& holder) {
    if (!holder.rectContent) return;
    const Vec2 size = holder.rectContent->sizeDelta();
    holder.rectContent->setSizeDelta({size.x, static_cast<float>(holder.count) * kRowHeight + kContentMargin});
}

Sequence UIHolderCtrl::Create_Buttons() {
    for (Holder& holder : m_Holders) {
        setContentHeight(holder);
        if (holder.rectContent) holder.rectContent->setAnchoredPosition({holder.rectContent->anchoredPosition().x, 0});
    }
    for (int i = 0; i < kHolderCount; ++i) {
        Holder& holder = m_Holders[static_cast<size_t>(i)];
        holder.Btns.clear();
        holder.Bones.clear();
        // Every slot the panel was given, even if a piece was fitted meanwhile.
        const int slots = i == 0 ? m_iCount0 : m_iCount1;
        for (int j = 0; j < slots; ++j) {
            makeButton(i, j);
            co_await endOfFrame();
        }
    }
    m_BuildSequence = {};
    isSet = true;
    if (m_Holders[0].isFolded) Button_Fold(0);
    if (m_Holders[1].isFolded) Button_Fold(1);
    resetProgress();
}

void UIHolderCtrl::makeButton(int i, int j) {
    Log& log = engine().log();
    Holder& holder = m_Holders[static_cast<size_t>(i)];
    const int k = j + i * m_iCount0;
    const int n = static_cast<int>(m_List.size());
    const int p = k < n ? m_List[static_cast<size_t>(k)] : -1;
    if (p < 0 || p >= n) {
        log.write("holder panels: slot " + std::to_string(k) + " names no piece of the stage");
        return;
    }
    if (!holder.rectContent || !obj_PieceButton || !obj_PieceButton->root) {
        log.write("holder panels: no button template or list to put piece " + std::to_string(p) + " in");
        return;
    }
    Node* button = scene()->instantiate(*obj_PieceButton->root, holder.rectContent->node());
    auto* rect = button->getComponent<RectTransform>();
    if (!rect) {
        log.write("holder panels: the button template has no rectangle");
        scene()->destroy(button);
        return;
    }
    button->setName("Btn_" + std::to_string(k));
    holder.Btns.push_back(button);

    // A fit during the build has moved the buttons up: the new one goes below the last.
    const int position = static_cast<int>(holder.Bones.size());
    Node* model = makePieceModel(*button, p);
    Bone bone(p, model);
    bone.rectBtn = rect;
    holder.Bones.push_back(bone);

    const float height = rect->rect().height > 0 ? rect->rect().height : kDefaultButtonHeight;
    rect->setAnchoredPosition({0, kFirstButtonY - (height + kButtonGap) * static_cast<float>(position)});
    model->setName(tagUIPiece + "_" + std::to_string(p));
    if (auto* handler = button->getComponent<ButtonHandler>())
        handler->Set_Button(p, model);
    else
        log.write("holder panels: the button template has no ButtonHandler");
    m_Idx[static_cast<size_t>(p)] = position + i * m_iCount0;
    // The model's parts are interface, and neither loose pieces nor the puzzle model to the picking.
    for (size_t c = 0; c < model->childCount(); ++c) {
        model->child(c)->setLayer(kUiLayer);
        model->child(c)->setTag(tagUIPiece);
    }
    model->setLocalPosition({0, 0, kModelDepth});
    const float s = uiScaleOf(PuzzleManager::m_Index, p);
    model->setLocalScale({s, s, s});
}

Node* UIHolderCtrl::makePieceModel(Node& button, int p) {
    auto* assets = engine().service<AssetRegistry>();
    // The registry logs a missing or damaged model; the button then shows an empty model.
    auto templ = assets ? assets->get<Prefab>(pieceAssetPath(PuzzleManager::m_Index, p)) : nullptr;
    if (templ && templ->root) return scene()->instantiate(*templ->root, &button);
    return button.createChild("Piece");
}

float UIHolderCtrl::uiScaleOf(int stage, int piece) const {
    if (stage < 0 || stage >= kStageCount || piece < 0) return kFallbackUIScale;
    const size_t row = static_cast<size_t>(stage % kDinosaurCount);
    const size_t column = static_cast<size_t>(piece);
    switch (stage / kDinosaurCount) {
        case 0: return column < kEasyColumns ? m_fUIScales_0[row][column] : kFallbackUIScale;
        case 1: return column < kNormalColumns ? m_fUIScales_1[row][column] : kFallbackUIScale;
        default: return column < kHardColumns ? m_fUIScales_2[row][column] : kFallbackUIScale;
    }
}

// ---- Finding a button ------------------------------------------------------------------------

bool UIHolderCtrl::isKnownPiece(int32_t idx) const { return idx >= 0 && static_cast<size_t>(idx) < m_Idx.size(); }

UIHolderCtrl::Bone* UIHolderCtrl::boneAtSlot(int k) {
    if (k < 0) return nullptr;
    Holder& holder = m_Holders[k < m_iCount0 ? 0 : 1];
    const size_t position = static_cast<size_t>(k < m_iCount0 ? k : k - m_iCount0);
    return position < holder.Bones.size() ? &holder.Bones[position] : nullptr;
}

// ---- A piece comes back, a piece is fitted, put-all ends ---------------------------------------

void UIHolderCtrl::Set_ButtonObject(int32_t idx) {
    Bone* bone = isKnownPiece(idx) ? boneAtSlot(m_Idx[static_cast<size_t>(idx)]) : nullptr;
    if (!bone || bone->Id != idx || !bone->Obj) {
        engine().log().write("holder panels: piece " + std::to_string(idx) + " has no button to return to");
        return;
    }
    bone->Obj->setActive(true);
    bone->Obj->setLocalPosition({0, 0, kModelDepth});
    playSound(UISoundManager::UISOUND_IDX::Button);
}

void UIHolderCtrl::Match_Fossil(int32_t idx) {
    const int k = isKnownPiece(idx) ? m_Idx[static_cast<size_t>(idx)] : -1;
    Bone* found = boneAtSlot(k);
    if (!found || found->Id != idx) {
        engine().log().write("holder panels: fitted piece " + std::to_string(idx) + " has no button");
        return;
    }
    const int panel = k < m_iCount0 ? 0 : 1;
    const int position = panel == 0 ? k : k - m_iCount0;
    Holder& holder = m_Holders[static_cast<size_t>(panel)];
    auto& bones = holder.Bones;

    // Close the gap from the bottom up: each later button takes its predecessor's place.
    for (int i = static_cast<int>(bones.size()) - 2; i >= position; --i)
        bones[static_cast<size_t>(i) + 1].rectBtn->setAnchoredPosition(bones[static_cast<size_t>(i)].rectBtn->anchoredPosition());
    for (int32_t& slot : m_Idx) {
        if (panel == 0 ? (slot > k && slot < m_iCount0) : slot > k) --slot;
    }

    Node* button = bones[static_cast<size_t>(position)].rectBtn->node();
    std::replace(holder.Btns.begin(), holder.Btns.end(), button, static_cast<Node*>(nullptr));
    scene()->destroy(button);
    bones.erase(bones.begin() + position);
    --holder.count;
    if (holder.count <= 0 && !holder.isFolded) Button_Fold(panel);
    if (holder.count >= kResizeFromCount) setContentHeight(holder);
    Set_TextCompleted();
}

void UIHolderCtrl::Activate_UIBones() {
    for (Holder& holder : m_Holders)
        for (Bone& bone : holder.Bones)
            if (bone.Obj && !bone.Obj->activeSelf()) {
                bone.Obj->setActive(true);
                bone.Obj->setLocalPosition({0, 0, kModelDepth});
            }
}

// ---- The frame -------------------------------------------------------------------------------

void UIHolderCtrl::update() {
    if (!isSet) return;
    if (isSliding) Scroll_Holder();
    turnPieceModels();
    if (isMenuShown()) closeMenuOnPressOutside();
    if (PuzzleManager::m_Index <= kLastEasyStage) updateTips();
}

// Every piece model shows the puzzle model's turn, hidden ones too, so a piece that comes back
// shows turned at once.
void UIHolderCtrl::turnPieceModels() {
    if (!get_Rotation) return;
    m_PuzzleRotation = get_Rotation();
    for (Holder& holder : m_Holders) {
        const size_t shown = std::min(holder.Bones.size(), static_cast<size_t>(std::max(holder.count, 0)));
        for (size_t b = 0; b < shown; ++b)
            if (Node* tr = holder.Bones[b].Tr) tr->setLocalRotation(m_PuzzleRotation);
    }
}

// ---- Folding ---------------------------------------------------------------------------------

void UIHolderCtrl::Button_Fold(int idx) {
    if (idx < 0 || idx >= kHolderCount) return;
    Holder& holder = m_Holders[static_cast<size_t>(idx)];
    if (holder.isFolding || !holder.rectScroll) return;
    holder.isFolding = true;
    startSequence(Do_Fold(idx));
    playSound(UISoundManager::UISOUND_IDX::Button);
}

void UIHolderCtrl::setPanelX(Holder& holder, float x) {
    if (holder.rectScroll) holder.rectScroll->setAnchoredPosition({x, holder.rectScroll->anchoredPosition().y});
}

// The left panel folds towards negative x, the right one towards positive x. Each step tests the
// place before moving, so the panel lands exactly on its target.
Sequence UIHolderCtrl::Do_Fold(int idx) {
    Holder& holder = m_Holders[static_cast<size_t>(idx)];
    const bool left = idx == 0;
    holder.posX = holder.rectScroll->anchoredPosition().x;
    for (;;) {
        if (!holder.isFolding) co_return;
        const bool unfolding = holder.isFolded;
        holder.posX += left == unfolding ? kFoldStep : -kFoldStep;
        const float place = holder.rectScroll->anchoredPosition().x;
        const float width = holder.rectScroll->rect().width;
        const float target = unfolding ? 0.0f : (left ? -width : width);
        const bool reached = unfolding ? (left ? place >= 0 : place <= 0) : (left ? place <= -width : place >= width);
        if (reached) {
            setPanelX(holder, target);
            holder.isFolded = !holder.isFolded;
            const size_t arrow = left == holder.isFolded ? 1 : 0;
            if (holder.imgArrow) holder.imgArrow->sprite = spr_Arrows[arrow];
            holder.isFolding = false;
            co_return;
        }
        setPanelX(holder, holder.posX);
        co_await waitSeconds(kFoldStepSeconds);
    }
}

// A panel sliding, or the puzzle's put-all or eject-all move running.
bool UIHolderCtrl::Is_Folding() const {
    for (const Holder& holder : m_Holders)
        if (holder.isFolding) return true;
    return is_Moving();
}

// ---- Scrolling -------------------------------------------------------------------------------

UIHolderCtrl::Holder* UIHolderCtrl::holderAt(int idx) {
    return idx >= 0 && idx < kHolderCount ? &m_Holders[static_cast<size_t>(idx)] : nullptr;
}

void UIHolderCtrl::Button_ScrollUp(int idx) {
    Holder* holder = holderAt(idx);
    if (!holder || !holder->scrollRect || holder->count < kScrollFromCount) return;
    const float position = holder->scrollRect->verticalNormalizedPosition();
    if (position > kScrollTopEnd) return;
    m_iSlidingIdx = idx;
    m_fSlideDir = kScrollStep;
    m_fSlideTo = std::min(position + kScrollRowsPerPress / static_cast<float>(holder->count), 1.0f);
    engine().log().write("scroll bar value = " + std::to_string(idx));
    isSliding = true;
}

void UIHolderCtrl::Button_ScrollDown(int idx) {
    Holder* holder = holderAt(idx);
    if (!holder || !holder->scrollRect || holder->count < kScrollFromCount) return;
    const float position = holder->scrollRect->verticalNormalizedPosition();
    if (position < kScrollBottomEnd) return;
    m_iSlidingIdx = idx;
    m_fSlideDir = -kScrollStep;
    m_fSlideTo = std::max(position - kScrollRowsPerPress / static_cast<float>(holder->count), 0.0f);
    isSliding = true;
    playSound(UISoundManager::UISOUND_IDX::Oop);
}

// One frame of a scroll: at most 2 scroll ranges per second, stopping exactly on the target.
void UIHolderCtrl::Scroll_Holder() {
    Holder* holder = holderAt(m_iSlidingIdx);
    if (!holder || !holder->scrollRect) {
        isSliding = false;
        return;
    }
    ScrollRect& view = *holder->scrollRect;
    const float t = std::min(kScrollSpeed * engine().time().deltaTime(), 1.0f);
    const float next = view.verticalNormalizedPosition() + m_fSlideDir * t;
    if ((m_fSlideDir > 0 && next > m_fSlideTo) || (m_fSlideDir < 0 && next < m_fSlideTo)) {
        view.setVerticalNormalizedPosition(m_fSlideTo);
        isSliding = false;
        return;
    }
    view.setVerticalNormalizedPosition(next);
    // A list that fits its view cannot move: its scroll would otherwise never reach the target.
    if (std::fabs(view.verticalNormalizedPosition() - next) > kScrollStuck) isSliding = false;
}

// ---- The message line ------------------------------------------------------------------------

void UIHolderCtrl::Set_MessageText(const std::string& eng, const std::string& kor) {
    if (txt_Message) txt_Message->text = textFor(PuzzleManager::m_Language, eng, kor);
}

void UIHolderCtrl::showProgressText() {
    const std::string number = std::to_string(m_iNumCurrent);
    Set_MessageText(number + "% Completed.", number + "% 완성");
}

void UIHolderCtrl::Set_TextCompleted() {
    m_iNumReachTo = get_Completed();
    if (isCounting) return;  // the running count now runs on to the new share
    setActive(tr_Aura, true);
    isCounting = true;
    m_CountSequence = startSequence(Do_TextCompleted());
}

// Counts while isCounting holds, so a count that was called off does not go on with an old target.
Sequence UIHolderCtrl::Do_TextCompleted() {
    while (isCounting) {
        ++m_iNumCurrent;
        showProgressText();
        if (m_iNumCurrent >= m_iNumReachTo) {
            isCounting = false;
            setActive(tr_Aura, false);
            co_return;
        }
        co_await waitSeconds(kCountStepSeconds);
    }
}

// Back to 0 % with no count running, as at the start of a stage.
void UIHolderCtrl::resetProgress() {
    if (m_CountSequence) stopSequence(m_CountSequence);
    m_CountSequence = {};
    isCounting = false;
    m_iNumCurrent = 0;
    setActive(tr_Aura, false);
}

}  // namespace fp
