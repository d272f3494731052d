/*
 * Runs the stage menu as a carousel of dinosaur panels, each with a button per difficulty.
 * Enabling the menu marks the buttons from the saved game, picks the dinosaur to centre and lays
 * out the panels. After that each frame either advances a running slide or pulses the centred
 * fossil picture and reads swipes. PuzzleShared::m_Index holds the centred dinosaur and changes
 * only when a slide ends; Popup_Condition alone reads it as a stage index and turns it back into a
 * dinosaur. The popup, language and sound buttons work beside this, and scene nodes that were not
 * found are logged and then skipped.
 */
#include "menu/UIMenuCtrl.h"

#include "data/PuzzleShared.h"
#include "data/StoredSettings.h"
#include "feedback/UISoundManager.h"
#include "holder/UIGeneral.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundSwitch.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace fp {

namespace {

using Sound = UISoundManager::UISOUND_IDX;

// Distance between the centres of neighbouring panels; the constructor copies it to m_fInterval,
// which Set_Panels multiplies by the slot number.
constexpr float kInterval = 500.0f;
constexpr float kSideScale = 0.8f;
constexpr float kSwipePixels = 50.0f;
// A slide counts as finished at 490 of the 500 units, and Set_Panels then places the panels
// exactly. Keep this below kInterval but close to it, or the final jump becomes visible.
constexpr float kSlideEnd = 490.0f;
constexpr float kSlideStep = 25.0f;
// Slide step and rate together give the speed: a frame moves 25 * (20 * dt) units, which is 500
// units per second. The factor is capped at 1, so a frame longer than 0.05 s still moves only 25
// units and the slide takes longer instead of skipping.
constexpr float kSlideRate = 20.0f;
constexpr float kPulseRate = 5.0f;
constexpr float kPulseTop = 1.05f;
constexpr float kPulseBottom = 1.0f;
constexpr float kArrowDimmed = 0.2f;
constexpr Color kLockedLabel{0.65f, 0.65f, 0.65f, 1.0f};
constexpr Color kOpenLabel{1, 1, 1, 1};

// markButton gives this name to the badge it creates and finds the badge by it when the stage has
// been completed, so both uses must agree.
constexpr const char* kBadgeName = "GlowEffect";
constexpr std::array<const char*, kDifficultyCount> kButtonNames = {"Btn_Easy", "Btn_Normal", "Btn_Hard"};
// The pictures of a stage: its dinosaur's fossil and its difficulty's stars.
constexpr const char* kFossilPicturePrefix = "Sprites/Fossil_";
constexpr std::array<const char*, kDifficultyCount> kStarsPictures = {"UI/Symbol_Easy", "UI/Symbol_Normal",
                                                                      "UI/Symbol_Hard"};

// [language][difficulty]
constexpr std::array<std::array<const char*, kDifficultyCount>, kLanguageCount> kDifficultyNames = {{
    {"Easy", "Normal", "Hard"},
    {"쉬움", "보통", "어려움"},
}};

// What must be completed before each stage opens, [language][stage]. The texts name the same
// stages as the unlock table of the completion.
constexpr std::array<std::array<const char*, kStageCount>, kLanguageCount> kConditionTexts = {{
    {
        "No condition.",
        "Complete Triceratops (Easy) first to play.",
        "Complete Apatosaurus (Easy) first to play.",
        "Complete Maiasaura (Easy) first to play.",
        "Complete Stegosaurus (Easy) first to play.",
        "Complete Tyrannosaurus (Easy) first to play.",
        "Complete Stegosaurus (Easy] first to play.",
        "Complete Triceratops (Normal) first to play.",
        "Complete Apatosaurus (Normal) first to play.",
        "Complete Maiasaurus (Normal) first to play.",
        "Complete Edmontonia (Easy) first to play.",
        "Complete Edmontonia (Easy) first to play.",
        "Complete Edmontonia (Normal) first to play.",
        "Complete Edmontonia (Normal) first to play.",
        "Complete Triceratops (Hard) first to play.",
        "Complete Stegosaurus (Normal) first to play.",
        "Complete Maiasaura (Hard) first to play.",
        "Complete Stegosaurus (Hard) first to play.",
    },
    {
        "조건 없음.",
        "트리케라톱스(쉬움)을 먼저 완료하세요.",
        "아파토사우르스(쉬움)을 먼저 완료하세요.",
        "마이아사우라(쉬움)을 먼저 완료하세요.",
        "스테고사우르스(쉬움)을 먼저 완료하세요.",
        "티라노사우르스(쉬움)을 먼저 완료하세요.",
        "스테고사우르스(쉬움)을 먼저 완료하세요.",
        "트리케라톱스(보통)을 먼저 완료하세요.",
        "아파토사우르스(보통)을 먼저 완료하세요.",
        "마이아사우라(보통)을 먼저 완료하세요.",
        "에드몬토니아(쉬움)을 먼저 완료하세요.",
        "에드몬토니아(쉬움)을 먼저 완료하세요.",
        "에드몬토니아(보통)을 먼저 완료하세요.",
        "에드몬토니아(보통)을 먼저 완료하세요.",
        "트리케라톱스(어려움)을 먼저 완료하세요.",
        "스테고사우르스(보통)을 먼저 완료하세요.",
        "마이아사우라(어려움)을 먼저 완료하세요.",
        "스테고사우르스(어려움)을 먼저 완료하세요.",
    },
}};

// Accepts a null node and passes the null on, so a lookup can be chained without a check at each
// step.
template <class T>
T* componentOn(Node* node) {
    return node ? node->getComponent<T>() : nullptr;
}

template <class T>
T* componentAt(Node* under, const std::string& path) {
    return componentOn<T>(under ? under->find(path) : nullptr);
}

// The first text below a node, in hierarchy order.
Text* firstTextBelow(Node& node) {
    // The search starts at the children, so a text on the node itself is not considered. The check
    // on found in both the loop and the callback keeps a later text from replacing the first one.
    Text* found = nullptr;
    for (size_t i = 0; i < node.childCount() && !found; ++i)
        node.child(i)->visit([&](Node& n) {
            if (found) return false;
            found = n.getComponent<Text>();
            return found == nullptr;
        });
    return found;
}

void setActive(Node* node, bool active) {
    if (node) node->setActive(active);
}

void setScale(RectTransform* rect, float s) {
    if (rect) rect->node()->setLocalScale({s, s, 1});
}

// Reads x for both axes, which is enough because the panels are scaled evenly. A missing panel
// counts as 1, so the slide arithmetic still works.
float scaleOf(const RectTransform* rect) { return rect ? rect->node()->localScale().x : 1.0f; }

// The second remainder is needed because % keeps the sign in C++: with six dinosaurs, -2 % 6 is
// -2, then -2 + 6 = 4, and 4 % 6 = 4. An index of 6 becomes 0.
int wrapDinosaur(int index) { return ((index % kDinosaurCount) + kDinosaurCount) % kDinosaurCount; }

}  // namespace

UIMenuCtrl::UIMenuCtrl() : m_fInterval(kInterval), isNewDino(kNewDinoKey) {
    for (size_t l = 0; l < kLanguageCount; ++l) {
        for (size_t s = 0; s < kStageCount; ++s) str_Conditions[l][s] = kConditionTexts[l][s];
        for (size_t k = 0; k < kDifficultyCount; ++k) str_Difficulties[l][k] = kDifficultyNames[l][k];
    }
}

void UIMenuCtrl::playSound(int sound) { UISoundManager::play_UISound(sound); }

// ---- Scene start ----------------------------------------------------------------------------

void UIMenuCtrl::lookUpScene() {
    Node& menu = *node();
    Log& log = engine().log();
    // Logs a missing node but returns the null, so one gap in the scene does not stop the rest of
    // the menu from being looked up.
    auto need = [&](Node* n, const std::string& what) {
        if (!n) log.write("stage menu: missing " + what);
        return n;
    };
    pop_Condition = need(menu.find("Pop_Condition"), "Pop_Condition");
    txt_ConditionName = componentAt<Text>(pop_Condition, "Txt_ConditionName");
    txt_Condition = componentAt<Text>(pop_Condition, "Txt_Condition");
    // Checked only when the popup itself exists; otherwise its absence is already in the log and
    // its contents would add nothing.
    if (pop_Condition && (!txt_ConditionName || !txt_Condition))
        log.write("stage menu: Pop_Condition needs the texts Txt_ConditionName and Txt_Condition");
    img_ConditionFossil = componentAt<Image>(pop_Condition, "Img_ConditionFossil");
    img_ConditionStars = componentAt<Image>(pop_Condition, "Img_ConditionStars");
    if (pop_Condition && (!img_ConditionFossil || !img_ConditionStars))
        log.write("stage menu: Pop_Condition needs the images Img_ConditionFossil and Img_ConditionStars");
    btn_Lang = componentOn<Button>(need(menu.find("Panel_Top/Btn_Lang"), "Panel_Top/Btn_Lang"));
    const std::string soundSymbol = "Panel_Top/Btn_Sound/Img_Symbol";
    img_SoundSymbol = componentOn<Image>(need(menu.find(soundSymbol), soundSymbol));

    // The index is shared with other code, so it is put on the first dinosaur before any panel is
    // used; markButtons chooses the real start later.
    PuzzleShared::m_Index = 0;
    for (int i = 0; i < kDinosaurCount; ++i) {
        const std::string name = "Panel_Select_" + std::to_string(i);
        Node* panel = need(menu.findInSubtree(name), name);
        rect_Menus[static_cast<size_t>(i)] = panel ? panel->getComponent<RectTransform>() : nullptr;
        for (int k = 0; k < kDifficultyCount; ++k) {
            Node* b = panel ? need(panel->find(kButtonNames[static_cast<size_t>(k)]), name + "/" + kButtonNames[static_cast<size_t>(k)])
                            : nullptr;
            btn_Selects[static_cast<size_t>(i)][static_cast<size_t>(k)] = b ? b->getComponent<Button>() : nullptr;
        }
    }

    img_Arrows[0] = componentOn<Image>(need(menu.findInSubtree("Btn_Left"), "Btn_Left"));
    img_Arrows[1] = componentOn<Image>(need(menu.findInSubtree("Btn_Right"), "Btn_Right"));
    // The left arrow's scene colour becomes the base colour of both arrows. It has to be read
    // before Set_ArrowColor, which writes c_Arrow back with a new alpha.
    if (img_Arrows[0]) c_Arrow = img_Arrows[0]->color;
    Set_ArrowColor(1);

    obj_Glow = need(menu.find("Panel_Top/Btn_Collection/Img_Glow"), "Panel_Top/Btn_Collection/Img_Glow");
    setActive(obj_Glow, false);
}

void UIMenuCtrl::awake() {
    lookUpScene();
    m_DrumsOutput = node()->addComponent<AudioSource>();
    m_DrumsOutput->loop = true;
    m_DrumsOutput->clip = bgm_Drums;
}

void UIMenuCtrl::start() {
    Set_Language();
    Set_SoundSymbol();
}

// ---- Showing the menu -----------------------------------------------------------------------

void UIMenuCtrl::onEnable() {
    // In any other game state the component may be enabled without the menu being prepared or its
    // music started.
    if (PuzzleShared::puzzleState != PuzzleShared::PuzzleState::Menu) return;
    Set_SoundSymbol();
    // Only switches the glow on; a negative setting leaves it as it was, which is hidden after
    // lookUpScene.
    if (readNewDinoSetting(engine().settings()) >= 0) setActive(obj_Glow, true);
    // Has to come before the two calls below: it disables the buttons of every dinosaur and
    // chooses m_Index, which they then use to enable and centre one.
    markButtons();
    Set_Buttons(PuzzleShared::m_Index, true);
    Set_Panels();
    // A slide cut short by hiding the menu is dropped here, since Set_Panels has just put all
    // panels back in their resting places.
    isMoving = false;
    setActive(pop_Condition, false);
    if (m_DrumsOutput) m_DrumsOutput->play();
}

void UIMenuCtrl::onDisable() {
    if (m_DrumsOutput) m_DrumsOutput->stop();
}

void UIMenuCtrl::markButtons() {
    PuzzleShared::m_Index = 0;
    // Starts one above the hardest difficulty, so the first open and uncompleted stage is accepted
    // whatever its difficulty. With no such stage m_Index stays 0.
    int best = kDifficultyCount;
    for (int d = 0; d < kDinosaurCount; ++d) {
        for (int k = 0; k < kDifficultyCount; ++k) markButton(d, k, best);
        Set_Buttons(d, false);
    }
}

// Marks one difficulty button as locked, completed or open, and keeps the easiest open stage
// still to do as the dinosaur to show first.
void UIMenuCtrl::markButton(int d, int k, int& best) {
    Button* button = selectButton(d, k);
    if (!button) return;
    Node& b = *button->node();
    const auto s = static_cast<size_t>(stageIndex(d, k));
    const GameData& game = PuzzleShared::savedGame;
    Text* label = labelOf(d, k);
    Node* completedMark = b.findChild("Img_Completed");
    Node* lockMark = b.findChild("Img_Locked");
    auto chooseAsStart = [&] {
        // The strict comparison lets the earlier dinosaur win a tie. If dinosaur 2 has an open
        // Normal stage (k = 1), it is chosen first; an open Easy stage (k = 0) of dinosaur 4
        // replaces it, and one of dinosaur 5 then does not.
        if (k < best) {
            PuzzleShared::m_Index = d;
            best = k;
        }
    };

    // Tested before completion, so a locked stage shows its lock whatever its completion count,
    // and it is not offered as the start.
    if (!game.isPlayable[s]) {
        if (label) label->color = kLockedLabel;
        setActive(completedMark, false);
        setActive(lockMark, true);
        return;
    }
    const bool completed = game.Completed[s] > 0;
    // Four or more children are taken to mean that an earlier pass already added the badge, so no
    // second one is created. Adding another permanent child to the button in the scene would upset
    // this count.
    if (b.childCount() >= 4) {
        if (completed) {
            if (Node* badge = b.findChild(kBadgeName)) scene()->destroy(badge);
            setActive(completedMark, true);
            setActive(lockMark, false);
            if (label) label->color = kOpenLabel;
        } else {
            setActive(completedMark, false);
            setActive(lockMark, false);
            chooseAsStart();
        }
        return;
    }
    if (completed) {
        setActive(completedMark, true);
        setActive(lockMark, false);
        return;
    }
    // The badge marks an open stage that is still to be done. The prefab is optional: without it
    // the button is marked and considered as the start all the same.
    if (obj_GlowEffect && obj_GlowEffect->root) {
        Node* badge = scene()->instantiate(*obj_GlowEffect->root, &b);
        badge->setName(kBadgeName);
        if (auto* rect = badge->getComponent<RectTransform>()) rect->setAnchoredPosition({0, 0});
    }
    if (label) label->color = kOpenLabel;
    setActive(completedMark, false);
    setActive(lockMark, false);
    chooseAsStart();
}

// Returns null both for an index out of range and for a button missing from the scene, so callers
// need a single check.
Button* UIMenuCtrl::selectButton(int dinosaur, int difficulty) const {
    if (dinosaur < 0 || dinosaur >= kDinosaurCount || difficulty < 0 || difficulty >= kDifficultyCount) return nullptr;
    return btn_Selects[static_cast<size_t>(dinosaur)][static_cast<size_t>(difficulty)];
}

Text* UIMenuCtrl::labelOf(int dinosaur, int difficulty) const {
    Button* b = selectButton(dinosaur, difficulty);
    return b ? firstTextBelow(*b->node()) : nullptr;
}

// Only the centred dinosaur's buttons should react; this is called with false for the panel
// leaving the centre and with true for the one arriving.
void UIMenuCtrl::Set_Buttons(int idx, bool set) {
    for (int k = 0; k < kDifficultyCount; ++k)
        if (Button* b = selectButton(idx, k)) b->interactable = set;
}

void UIMenuCtrl::Set_Panels() {
    const int centre = wrapDinosaur(PuzzleShared::m_Index);
    // Six slots around the centre, two to the left and three to the right, so six panels are each
    // placed once. With dinosaur 0 centred, b = -2 puts panel 4 at -1000 and b = 3 puts panel 3 at
    // 1500. Either neighbour is therefore in place before a slide starts.
    for (int b = -2; b <= 3; ++b) {
        RectTransform* rect = rect_Menus[static_cast<size_t>(wrapDinosaur(b + centre))];
        if (!rect) continue;
        rect->setAnchoredPosition({m_fInterval * static_cast<float>(b), rect->anchoredPosition().y});
        rect->node()->setLocalScale({kSideScale, kSideScale, 1});
    }
    RectTransform* centred = rect_Menus[static_cast<size_t>(centre)];
    // Must follow the loop, which has just shrunk this panel to the side scale along with the
    // others.
    setScale(centred, 1);
    Set_Buttons(centre, true);
    Set_ArrowColor(1);
    rect_Dino = centred ? componentAt<RectTransform>(centred->node(), "Img_Fossil") : nullptr;
    // The picture may still have the size its last pulse left, so it restarts at 1 together with
    // m_fMoveX.
    setScale(rect_Dino, 1);
    // isLeft has two uses: the direction during a slide, and growing (true) or shrinking (false)
    // for the pulse while at rest. Resetting it here makes the pulse begin by growing after a
    // slide in either direction.
    isLeft = true;
    m_fMoveX = 1;
}

void UIMenuCtrl::Set_ArrowColor(float alpha) {
    for (Image* arrow : img_Arrows)
        if (arrow) arrow->color = Color(c_Arrow.r, c_Arrow.g, c_Arrow.b, alpha);
}

// ---- The frame ------------------------------------------------------------------------------

void UIMenuCtrl::update() {
    // Swipes are not read during a slide, and the pulse must pause because it would change isLeft
    // and so reverse the slide.
    if (isMoving) {
        if (isLeft)
            Move_PanelsToLeft();
        else
            Move_PanelsToRight();
        return;
    }
    Scale_FossilImage();
    readSwipe();
}

// A finger moved more than 50 pixels sideways from where it went down (or from where it last
// turned the carousel) turns it by one dinosaur; kept down, it can turn it again and again.
void UIMenuCtrl::readSwipe() {
    Input& input = engine().input();
    const Vec3 p3 = input.mousePosition();
    const Vec2 p{p3.x, p3.y};
    if (input.getButtonDown("Fire1")) {
        UIGeneral::set_Cursor(p);
        m_vPrevious = p;
    } else if (input.getButton("Fire1")) {
        m_vMousePos = p;
        // Dragging to the right brings in the previous dinosaur, as if the panels were pulled
        // along. Moving m_vPrevious to the current position demands another 50 pixels for the next
        // turn and keeps the opposite test below from passing in the same frame.
        if (m_vMousePos.x > m_vPrevious.x + kSwipePixels) {
            Button_Left();
            m_vPrevious = m_vMousePos;
        }
        if (m_vMousePos.x < m_vPrevious.x - kSwipePixels) {
            Button_Right();
            m_vPrevious = m_vMousePos;
        }
    } else if (input.getButtonUp("Fire1")) {
        m_vPrevious = m_vMousePos;
    }
}

void UIMenuCtrl::Button_Left() { startSlide(false); }

void UIMenuCtrl::Button_Right() { startSlide(true); }

void UIMenuCtrl::startSlide(bool towardsNext) {
    // Comes before the isMoving check, so a press closes an open popup even when it cannot start a
    // slide.
    closePopupIfOpen();
    if (isMoving) return;
    isMoving = true;
    isLeft = towardsNext;
    const int centre = wrapDinosaur(PuzzleShared::m_Index);
    // Going back adds the count less one instead of subtracting, so the sum stays positive: from
    // dinosaur 0, 0 + 5 = 5 with six dinosaurs. m_Index keeps the old centre until finishSlide.
    m_iNext = wrapDinosaur(centre + (towardsNext ? 1 : kDinosaurCount - 1));
    Set_Buttons(centre, false);
    Set_ArrowColor(kArrowDimmed);
    playSound(static_cast<int>(Sound::Oop));
}

void UIMenuCtrl::Move_PanelsToLeft() { movePanels(-1); }

void UIMenuCtrl::Move_PanelsToRight() { movePanels(1); }

// One frame of a slide; direction -1 moves the panels left (the next dinosaur comes in).
void UIMenuCtrl::movePanels(float direction) {
    // At 60 frames per second this is 20 / 60, about 0.33, so each frame moves the panels about
    // 8.3 units and a slide lasts roughly one second.
    const float a = clamp01(kSlideRate * engine().time().deltaTime());
    isMoving = true;
    for (RectTransform* rect : rect_Menus) {
        if (!rect) continue;
        Vec2 p = rect->anchoredPosition();
        p.x = lerp(p.x, p.x + direction * kSlideStep, a);
        rect->setAnchoredPosition(p);
    }
    RectTransform* incoming = rect_Menus[static_cast<size_t>(wrapDinosaur(m_iNext))];
    const int centre = wrapDinosaur(PuzzleShared::m_Index);
    RectTransform* outgoing = rect_Menus[static_cast<size_t>(centre)];
    // The scales change by 0.2 per second, so in the 0.98 s of a slide the incoming panel grows
    // from 0.8 to nearly 1 while the outgoing one shrinks by as much. Set_Panels then sets the
    // exact values.
    setScale(incoming, lerp(scaleOf(incoming), scaleOf(incoming) + 0.01f, a));
    setScale(outgoing, lerp(scaleOf(outgoing), scaleOf(outgoing) - 0.01f, a));

    // The outgoing panel starts at 0, so its position measures the progress. If it is missing, a
    // value just past the end finishes the slide in this frame; otherwise the menu would stay in
    // the moving state.
    const float x = outgoing ? outgoing->anchoredPosition().x : direction * (kSlideEnd + 1);
    if (direction < 0 && x < -kSlideEnd)
        finishSlide(centre + 1);
    else if (direction > 0 && x > kSlideEnd)
        finishSlide(centre + kDinosaurCount - 1);
}

void UIMenuCtrl::finishSlide(int nextIndex) {
    // The index must change before Set_Panels, which centres the panel it names and enables its
    // buttons.
    PuzzleShared::m_Index = wrapDinosaur(nextIndex);
    Set_Panels();
    isMoving = false;
    playSound(static_cast<int>(Sound::Button));
}

// The centred fossil picture grows to 1.05 and shrinks back to 1.0, about a second each way.
void UIMenuCtrl::Scale_FossilImage() {
    // The scale changes by 5 * 0.01 = 0.05 per second, the whole range between the two limits. A
    // limit may be passed slightly before the direction turns.
    const float a = clamp01(kPulseRate * engine().time().deltaTime());
    float s = m_fMoveX;
    if (isLeft) {
        s = lerp(s, s + 0.01f, a);
        if (s > kPulseTop) isLeft = false;
    } else {
        s = lerp(s, s - 0.01f, a);
        if (s < kPulseBottom) isLeft = true;
    }
    m_fMoveX = s;
    setScale(rect_Dino, s);
}

// ---- The unlock-condition popup -------------------------------------------------------------

void UIMenuCtrl::Popup_Condition() {
    // On entry m_Index must hold the index of the locked stage, not a dinosaur. It is copied first
    // because the carousel needs a dinosaur index again before this method returns.
    const int s = PuzzleShared::m_Index;
    if (s < 0 || s >= kStageCount) {
        engine().log().write("stage menu: no condition for stage " + std::to_string(s));
        PuzzleShared::m_Index = wrapDinosaur(s);
        return;
    }
    const auto l = static_cast<size_t>(languageIndex(PuzzleShared::m_Language));
    // Stays set until Close_Popup has finished shrinking; the in-play menu, for one, opens only
    // while this is None.
    PuzzleShared::popupIdx = PuzzleShared::PopupIdx::Condition;
    setActive(pop_Condition, true);
    if (txt_ConditionName)
        txt_ConditionName->text = PuzzleShared::str_Names[l][static_cast<size_t>(dinosaurOfStage(s))] + " (" +
                                  str_Difficulties[l][static_cast<size_t>(difficultyOfStage(s))] + ")";
    if (txt_Condition) txt_Condition->text = str_Conditions[l][static_cast<size_t>(s)];
    Set_ConditionPicture(openerOf(s));
    PuzzleShared::m_Index = dinosaurOfStage(s);
    if (pop_Condition) startSequence(Open_PopCondition());
}

// The stage whose completion opens `stage`, by the completion's unlock table; -1 for none.
int UIMenuCtrl::openerOf(int stage) {
    // Searches the unlock table backwards, from the opened stage to its opener. If several stages
    // open the same one, the lowest index is returned.
    for (int t = 0; t < kStageCount; ++t)
        for (int opened : PuzzleShared::unlocksOf(t).stages)
            if (opened == stage) return t;
    return -1;
}

// Shows the stage to play first as its menu button shows it: the fossil and the stars. Without
// such a stage (the first one is never locked) both pictures are hidden.
void UIMenuCtrl::Set_ConditionPicture(int stage) {
    const bool shown = stage >= 0 && stage < kStageCount;
    auto* assets = engine().service<AssetRegistry>();
    auto show = [&](Image* image, const std::string& picture) {
        if (!image) return;
        image->node()->setActive(shown);
        if (!shown || !assets) return;
        if (auto texture = assets->get<Texture>(picture)) image->sprite = texture;  // a missing one is logged
    };
    // Without a stage, 0 stands in only to keep the array lookups below in range; show returns
    // before it loads that picture.
    const int d = shown ? dinosaurOfStage(stage) : 0;
    const int k = shown ? difficultyOfStage(stage) : 0;
    // The picture names use the English dinosaur name whatever language is chosen, so they do not
    // change with the texts.
    show(img_ConditionFossil, kFossilPicturePrefix + std::string(kDinosaurNames[kEnglish][static_cast<size_t>(d)]));
    show(img_ConditionStars, kStarsPictures[static_cast<size_t>(k)]);
}

bool UIMenuCtrl::popupIsOpen() const { return pop_Condition && pop_Condition->activeSelf(); }

void UIMenuCtrl::closePopupIfOpen() {
    if (popupIsOpen()) startSequence(Close_Popup());
}

void UIMenuCtrl::Close_PopCondition() {
    if (pop_Condition) startSequence(Close_Popup());
}

// Grows from 0.1 to 0.9 in steps of 0.1 every 0.05 seconds, then rings.
Sequence UIMenuCtrl::Open_PopCondition() {
    Node* popup = pop_Condition;
    popup->setActive(true);
    float f = 0.1f;
    for (;;) {
        popup->setLocalScale({f, f, 1});
        f += 0.1f;
        // Adding 0.1f repeatedly in single precision gives about 1.0000001 after the 0.9 step,
        // just above the limit, so 0.9 is the last scale shown. Nine scales with eight waits take
        // 0.4 s. A different step or start value needs this test checked again.
        if (f > 1.0f) {
            playSound(static_cast<int>(Sound::Ding));
            co_return;
        }
        co_await waitSeconds(0.05f);
    }
}

// Shrinks from 0.9 to 0.2 in the same steps, then hides.
Sequence UIMenuCtrl::Close_Popup() {
    Node* popup = pop_Condition;
    float f = 0.9f;
    for (;;) {
        popup->setLocalScale({f, f, 1});
        f -= 0.1f;
        // Rounding helps here too: the value after the 0.2 step is about 0.0999999, just below
        // 0.1f, so the popup hides right after 0.2 is set, 0.35 s after the start. Only then is
        // popupIdx released.
        if (f < 0.1f) {
            popup->setActive(false);
            PuzzleShared::popupIdx = PuzzleShared::PopupIdx::None;
            co_return;
        }
        co_await waitSeconds(0.05f);
    }
}

// ---- Language -------------------------------------------------------------------------------

void UIMenuCtrl::Button_Language() {
    // The popup's texts are written when it opens and Set_Language does not touch them, so it is
    // closed rather than left in the old language.
    closePopupIfOpen();
    // Steps through the languages in a circle: with two of them, 0 becomes 1 and 1 becomes 0. The
    // choice is stored before the labels are rewritten.
    PuzzleShared::m_Language = (languageIndex(PuzzleShared::m_Language) + 1) % kLanguageCount;
    engine().settings().setInt(kLanguageKey, PuzzleShared::m_Language);
    Set_Language();
}

// ---- Sound ----------------------------------------------------------------------------------

// All of the game's sound, in every scene, through the engine's switch; the choice is stored.
void UIMenuCtrl::Button_Sound() {
    SoundSwitch& sound = SoundSwitch::of(engine());
    sound.setOn(!sound.isOn());
    // Stores the state read back from the switch, so the setting and the symbol both follow what
    // the switch reports.
    writeSoundOnSetting(engine().settings(), sound.isOn());
    Set_SoundSymbol();
}

void UIMenuCtrl::Set_SoundSymbol() {
    if (!img_SoundSymbol) return;
    // spr_Sound[0] is the picture for sound off and spr_Sound[1] for sound on. If the picture is
    // missing, the old one stays and the log says so.
    const size_t i = SoundSwitch::of(engine()).isOn() ? 1 : 0;
    if (i < spr_Sound.size() && spr_Sound[i])
        img_SoundSymbol->sprite = spr_Sound[i];
    else
        engine().log().write("stage menu: no sound symbol for sound " + std::string(i ? "on" : "off"));
}

void UIMenuCtrl::Set_Language() {
    // One index selects the button picture, the dinosaur names and the difficulty labels, so they
    // change together. Panels or labels missing from the scene are passed over.
    const auto l = static_cast<size_t>(languageIndex(PuzzleShared::m_Language));
    if (Image* picture = btn_Lang ? btn_Lang->node()->getComponent<Image>() : nullptr) {
        if (l < spr_Lang.size() && spr_Lang[l])
            picture->sprite = spr_Lang[l];
        else
            engine().log().write("stage menu: no language picture for language " + std::to_string(l));
    }
    const auto labels = str_Difficulties;
    for (int i = 0; i < kDinosaurCount; ++i) {
        RectTransform* panel = rect_Menus[static_cast<size_t>(i)];
        if (Text* name = panel ? componentAt<Text>(panel->node(), "Txt_FossilName") : nullptr)
            name->text = PuzzleShared::str_Names[l][static_cast<size_t>(i)];
        for (int k = 0; k < kDifficultyCount; ++k)
            if (Text* label = labelOf(i, k)) label->text = labels[l][static_cast<size_t>(k)];
    }
}

}  // namespace fp
