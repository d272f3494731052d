/*
 * Runs the dinosaur park: a menu of six dinosaurs, and a play scene where the chosen one walks to
 * taps or is dragged and dropped. parkState holds the latest transition, so PlayToMenu also means
 * resting in the menu and MenuToPlay means playing. A handler sets that state and starts
 * Do_FadeOut, which swaps the scene while the screen is dark and hands over to Do_FadeIn. isFading
 * spans both fades and keeps update() from reading input. In play, m_Dino holds the live copy, and
 * isTouched and isLifted carry it through grab, fall and bite.
 */
#include "park/CollectionManager.h"

#include <algorithm>
#include <cmath>

#include "data/StoredSettings.h"
#include "park/DinoCtrl.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "puzzle/PuzzleManager.h"

namespace fp {

// The first index is the language (0 English, 1 Korean), the second the dinosaur. Start_Play also
// builds the prefab name from the English row, giving "Dino_Stegosaurus" for 3, so changing a
// spelling here changes which asset is loaded.
const std::array<std::array<std::string, 6>, 2> CollectionManager::str_Dinosaurs = {{
    {"Triceratops", "Apatosaurus", "Maiasaura", "Stegosaurus", "Tyrannosaurus", "Edmontonia"},
    {"트리케라톱스", "아파토사우르스", "마이아사우라", "스테고사우르스", "티라노사우르스", "에드몬토니아"},
}};

// Uses the same language and dinosaur order as str_Dinosaurs. Text d replaces the model in menu
// entry d while that dinosaur is still missing.
const std::array<std::array<std::string, 6>, 2> CollectionManager::str_Conditions = {{
    {"Complete Tryceratops (Easy) to play this dinosaur.", "Complete Apatosaurus (Hard) to play this dinosaur.",
     "Complete Maiasaura (Easy) to play this dinosaur.", "Complete Stegosaurus (Normal) to play this dinosaur.",
     "Complete Tyrannosaurus (Normal) to play this dinosaur.", "Complete Edmontonia (Normal) to play this dinosaur."},
    {"공룡을 얻으려면 트리케라톱스(쉬움)을 완료하세요.", "공룡을 얻으려면 아파토사우르스(어려움)을 완료하세요.",
     "공룡을 얻으려면 마이아사우라(쉬움)을 완료하세요.", "공룡을 얻으려면 스테고사우르스(보통)을 완료하세요.",
     "공룡을 얻으려면 티라노사우르스(보통)을 완료하세요.", "공룡을 얻으려면 에드몬토니아(보통)을 완료하세요."},
}};

namespace {
constexpr int kDinoCount = 6;
constexpr float kFadeStep = 0.1f;
constexpr float kFadeWait = 0.05f;
// Local z of the menu models: they wait at 80 and stand at -80 when the menu is ready. The fades
// move them between the two by kMenuGlide per step.
constexpr float kMenuDepthBack = 80.0f;
constexpr float kMenuDepthFront = -80.0f;
constexpr float kMenuGlide = 16.0f;
constexpr float kRayLength = 500.0f;
// Both tap limits are squared distances from the camera, which saves a square root: 500 is about
// 22.4 units and 16 is exactly 4 units.
constexpr float kTapTooFarSquared = 500.0f;
constexpr float kTapTooNearSquared = 16.0f;
constexpr float kFallSpeed = 10.0f;
constexpr float kBiteSeconds = 1.0f;
constexpr float kRadToDegree = 57.29578f;
constexpr float kLookAtHeight = 1.0f;
constexpr float kMarkerHeight = 0.1f;

// Scale for the play copy by dinosaur index: Maiasaura (2) gets 0.05, Tyrannosaurus (4) and
// Edmontonia (5) get 0.07, and the rest get 0.1.
float playScale(int idx) {
    if (idx == 2) return 0.05f;
    if (idx == 4 || idx == 5) return 0.07f;
    return 0.1f;
}

void setActive(Node* n, bool on) {
    if (n) n->setActive(on);
}

void setText(Node* n, const std::string& text) {
    Text* t = n ? n->getComponentInChildren<Text>(true) : nullptr;
    if (t) t->text = text;
}

// A model copied into the menu keeps its file's layers below its root; the menu's models must
// all be on the layer the UI camera draws.
void takeLayerBelow(Node& root) {
    const int layer = root.layer();
    root.visit([layer](Node& n) {
        n.setLayer(layer);
        return true;
    });
}

// The ray may hit a collider on a child node of the model, so the search climbs through the
// parents until it meets a DinoCtrl. It returns null if there is none or if the node is null.
DinoCtrl* dinoCtrlAtOrAbove(Node* n) {
    for (; n; n = n->parent())
        if (auto* ctrl = n->getComponent<DinoCtrl>()) return ctrl;
    return nullptr;
}
}  // namespace

// ---- Scene start --------------------------------------------------------------------------

void CollectionManager::start() {
    // m_Language is used directly as an array index when the menu is built, so it has to be read
    // first and must be 0 or 1.
    m_Language = readLanguageSetting(engine().settings());
    lookUpScene();
    if (img_LoadingBar) img_LoadingBar->fillAmount = 1;
    setFadeAlpha(1);
    // Set before the menu is built so that update() ignores input until the first Do_FadeIn has
    // finished.
    isFading = true;
    setActive(panel_Loading, true);
    setActive(img_LoadingBar ? img_LoadingBar->node() : nullptr, true);

    setActive(m_Terrain, false);
    setActive(obj_Circle, false);
    // A level plane through the terrain's position. tapTerrain intersects taps with it, so the
    // walking target lies at that one height whatever part of the terrain was hit.
    if (m_Terrain) m_Plane = Plane(Vec3(0, 1, 0), m_Terrain->localPosition());

    buildMenu();
    const std::string back = m_Language == 1 ? "뒤로" : "Back";
    setText(scene()->find("Btn_GoBack"), back);
    setText(scene()->find("Btn_Menu"), back);
    // Needs rect_Entries, which buildMenu fills.
    placeBadge();

    parkState = ParkState::StartMenu;
    setActive(panel_Menu, true);
    setActive(panel_Play, false);
    setActive(panel_Loading, false);
    setActive(img_LoadingBar ? img_LoadingBar->node() : nullptr, false);

    // Two sources, so that one-shot clips play over the looping music and Button_GoBack can stop
    // the music without cutting off its own click.
    m_ClipSource = node()->addComponent<AudioSource>();
    m_ClipSource->loop = false;
    m_BgmSource = node()->addComponent<AudioSource>();
    m_BgmSource->loop = true;
    m_BgmSource->clip = snd_BGM;
    m_BgmSource->play();

    startSequence(Do_FadeIn());
}

// Anything not found stays null, along with whatever is looked up beneath it. Code using these
// pointers has to allow for that.
void CollectionManager::lookUpScene() {
    Scene& s = *scene();
    mainCamera = Camera::main(s);
    Node* canvas = s.find("UI Canvas");
    Node* uiCameraNode = canvas ? canvas->find("UI Camera") : nullptr;
    uiCamera = uiCameraNode ? uiCameraNode->getComponent<Camera>() : nullptr;
    Node* fade = canvas ? canvas->findInSubtree("Panel_Fade") : nullptr;
    img_Fade = fade ? fade->getComponent<Image>() : nullptr;
    panel_Loading = fade ? fade->findInSubtree("Panel_Loading") : nullptr;
    Node* bar = panel_Loading ? panel_Loading->findInSubtree("Img_LoadingBar") : nullptr;
    img_LoadingBar = bar ? bar->getComponent<Image>() : nullptr;
    m_Terrain = s.find("Terrain");
    obj_Circle = s.find("Shockwave");
    panel_Menu = canvas ? canvas->findInSubtree("Panel_Menu") : nullptr;
    panel_Play = canvas ? canvas->findInSubtree("Panel_Play") : nullptr;
    tr_LookAt = s.find("LookAtSphere");
}

// Relies on the scene's layout: the first six children of Panel_Menu are the entries in dinosaur
// order, and in each entry child 0 is the name, 1 the model and 2 the condition text. Either the
// model or the condition is destroyed, so list_MenuDino ends up with just the models that are
// present.
void CollectionManager::buildMenu() {
    list_MenuDino.clear();
    rect_Entries.fill(nullptr);
    if (!panel_Menu) return;
    // A park started on its own (no progress loaded) shows the first three dinosaurs.
    const GameData& saved = PuzzleManager::savedGame;
    const bool noProgress = saved == GameData{};
    for (int d = 0; d < kDinoCount && static_cast<size_t>(d) < panel_Menu->childCount(); ++d) {
        Node* entry = panel_Menu->child(static_cast<size_t>(d));
        // Stored before the child count is checked, so an incomplete entry can still carry the
        // badge.
        rect_Entries[static_cast<size_t>(d)] = entry->getComponent<RectTransform>();
        if (entry->childCount() < 3) continue;
        setText(entry->child(0), str_Dinosaurs[static_cast<size_t>(m_Language)][static_cast<size_t>(d)]);
        Node* model = entry->child(1);
        Node* condition = entry->child(2);
        const bool present = noProgress ? d < 3 : saved.isDinosaur[static_cast<size_t>(d)];
        if (present) {
            scene()->destroy(condition);
            takeLayerBelow(*model);
            list_MenuDino.push_back(model);
            Vec3 p = model->localPosition();
            model->setLocalPosition({p.x, p.y, kMenuDepthBack});
        } else {
            setText(condition, str_Conditions[static_cast<size_t>(m_Language)][static_cast<size_t>(d)]);
            scene()->destroy(model);
        }
    }
}

void CollectionManager::placeBadge() {
    Node* glow = panel_Menu ? panel_Menu->findInSubtree("Img_Glow") : nullptr;
    rect_ImgGlow = glow ? glow->getComponent<RectTransform>() : nullptr;
    const int newDino = readNewDinoSetting(engine().settings());
    // A value outside 0 to 5 means no dinosaur is waiting, so the badge is hidden.
    if (newDino < 0 || newDino >= kDinoCount) {
        setActive(glow, false);
        return;
    }
    RectTransform* entry = rect_Entries[static_cast<size_t>(newDino)];
    if (rect_ImgGlow && entry) rect_ImgGlow->setAnchoredPosition(entry->anchoredPosition() + Vec2(-1, -1));
}

// ---- Per frame ----------------------------------------------------------------------------

void CollectionManager::update() {
    if (isFading) return;
    Input& input = engine().input();
    if (input.getButtonDown("Cancel")) {
        if (parkState == ParkState::PlayToMenu) {
            engine().log().write("play to menu");
            Button_GoBack();
            return;
        }
        if (parkState == ParkState::MenuToPlay) {
            engine().log().write("menu to play");
            Button_Menu();
            return;
        }
    }
    // A hidden menu panel means play mode. While isLifted is set, dropStep owns the dinosaur and
    // the pointer is not read, so it cannot be grabbed again until the bite has ended.
    if (panel_Menu && !panel_Menu->activeSelf()) {
        if (parkState == ParkState::MenuToPlay) aimCamera();
        if (isLifted)
            dropStep();
        else
            onMouseEvent();
        return;
    }
    if (!input.getButtonDown("Fire1") || !uiCamera) return;
    RaycastHit hit;
    const Vec3 pointer = input.mousePosition();
    if (!Physics::raycast(*scene(), uiCamera->screenPointToRay(pointer), kRayLength, hit)) return;
    if (hit.tag != tagDino) return;
    if (DinoCtrl* ctrl = dinoCtrlAtOrAbove(hit.node)) Button_Select(ctrl->m_Index);
}

// Keeps the target at height 1 whatever the dinosaur's own height, so the camera turns sideways
// after it but does not tilt up when it is lifted.
void CollectionManager::aimCamera() {
    if (!m_Dino.Tr || !tr_LookAt) return;
    const Vec3 p = m_Dino.Tr->position();
    tr_LookAt->setPosition({p.x, kLookAtHeight, p.z});
    if (mainCamera) mainCamera->lookAt(tr_LookAt->position());
}

// ---- Handlers -----------------------------------------------------------------------------

void CollectionManager::Button_GoBack() {
    if (m_BgmSource) m_BgmSource->stop();
    // The state must be set before the fade starts, because Do_FadeOut reads it both for the glide
    // and for choosing the transition.
    parkState = ParkState::MenuToBack;
    startSequence(Do_FadeOut());
    Play_Clip(0);
}

void CollectionManager::Button_Menu() {
    parkState = ParkState::PlayToMenu;
    startSequence(Do_FadeOut());
    Play_Clip(0);
}

void CollectionManager::Button_Select(int idx) {
    // Kept for Start_Play, which reads it once the fade-out has ended.
    m_iSelected = idx;
    parkState = ParkState::MenuToPlay;
    startSequence(Do_FadeOut());
    Settings& settings = engine().settings();
    // Choosing the new dinosaur uses up its badge: the picture is hidden and the setting cleared,
    // so the badge stays away on the next visit. isNewDino serves here as the settings key.
    if (readNewDinoSetting(settings) == idx) {
        setActive(rect_ImgGlow ? rect_ImgGlow->node() : nullptr, false);
        settings.setInt(isNewDino, kNoNewDino);
    }
    Play_Clip(1);
}

void CollectionManager::Play_Clip(int idx) {
    if (!m_ClipSource || idx < 0 || static_cast<size_t>(idx) >= snd_Clips.size() || !snd_Clips[static_cast<size_t>(idx)])
        return;
    m_ClipSource->playOneShot(snd_Clips[static_cast<size_t>(idx)]);
}

// The float overload moves the models by an amount, while the bool overload below puts them at a
// fixed depth. An int argument would be ambiguous between the two, so pass a real float or bool.
void CollectionManager::Set_MenuDinoPosition(float amount) {
    for (Node* model : list_MenuDino) {
        m_vDinoPosition = model->localPosition();
        m_vDinoPosition.z += amount;
        model->setLocalPosition(m_vDinoPosition);
    }
}

void CollectionManager::Set_MenuDinoPosition(bool isFront) { setMenuDepth(isFront ? kMenuDepthFront : kMenuDepthBack); }

void CollectionManager::setMenuDepth(float depth) {
    for (Node* model : list_MenuDino) {
        m_vDinoPosition = model->localPosition();
        m_vDinoPosition.z = depth;
        model->setLocalPosition(m_vDinoPosition);
    }
}

// ---- Fades --------------------------------------------------------------------------------

void CollectionManager::setFadeAlpha(float alpha) {
    if (img_Fade) img_Fade->color = Color(0, 0, 0, alpha);
}

// Darkens in steps of 0.1, one every 0.05 seconds. In float arithmetic ten times 0.1 comes out
// just above 1, so the last alpha drawn is 0.9 and the models glide eight times, from -80 to 48.
// The transition then sets the exact depth.
Sequence CollectionManager::Do_FadeOut() {
    setActive(img_Fade ? img_Fade->node() : nullptr, true);
    float a = kFadeStep;
    isFading = true;
    for (;;) {
        setFadeAlpha(a);
        a += kFadeStep;
        if (a > 1.0f) break;
        if (parkState == ParkState::MenuToPlay || parkState == ParkState::MenuToBack) Set_MenuDinoPosition(kMenuGlide);
        co_await waitSeconds(kFadeWait);
    }
    // The scene is swapped after the last dark step and before Do_FadeIn starts, so the change of
    // panels and models is hidden.
    transitionAfterFadeOut();
    startSequence(Do_FadeIn());
}

void CollectionManager::transitionAfterFadeOut() {
    switch (parkState) {
        case ParkState::PlayToMenu:
            // Detached first, keeping its world position, so that destroying the dinosaur cannot
            // take the look-at node with it.
            if (tr_LookAt) tr_LookAt->setParent(nullptr, true);
            if (m_Dino.Obj) scene()->destroy(m_Dino.Obj);
            // Drops the pointers to the destroyed copy; aimCamera, dropStep and touchDinosaur take
            // an empty Tr as no dinosaur.
            m_Dino = DinoInfo{};
            isTouched = isLifted = false;
            setActive(panel_Menu, true);
            setActive(panel_Play, false);
            setActive(m_Terrain, false);
            break;
        case ParkState::MenuToPlay:
            // Puts the models at the back now, so that the next return to the menu can glide them
            // forward from 80.
            Set_MenuDinoPosition(false);
            setActive(m_Terrain, true);
            Start_Play();
            break;
        case ParkState::MenuToBack:
            Set_MenuDinoPosition(false);
            engine().loadScene("scPuzzle");
            break;
        case ParkState::StartMenu:
            break;
    }
}

Sequence CollectionManager::Do_FadeIn() {
    float a = 1.0f;
    for (;;) {
        setFadeAlpha(a);
        a -= kFadeStep;
        // The loop ends here after drawing alpha 0.2, having moved the models eight times, from 80
        // to -48. The call below covers the remaining distance to -80.
        if (a < kFadeStep) {
            setActive(img_Fade ? img_Fade->node() : nullptr, false);
            isFading = false;
            // From here the first opening counts as an ordinary return to the menu, which is what
            // lets Cancel leave the park.
            if (parkState == ParkState::StartMenu) parkState = ParkState::PlayToMenu;
            if (parkState == ParkState::PlayToMenu) Set_MenuDinoPosition(true);
            co_return;
        }
        if (parkState == ParkState::StartMenu || parkState == ParkState::PlayToMenu) Set_MenuDinoPosition(-kMenuGlide);
        co_await waitSeconds(kFadeWait);
    }
}

// ---- Play mode ----------------------------------------------------------------------------

void CollectionManager::Start_Play() {
    const int idx = std::clamp(m_iSelected, 0, kDinoCount - 1);
    // Row 0 whatever the language, because the name is part of the asset's name.
    const std::string& name = str_Dinosaurs[0][static_cast<size_t>(idx)];
    auto* library = engine().service<ContentLibrary>();
    std::string error;
    auto prefab = library ? library->loadPrefab(engine(), "Dino_" + name, error) : nullptr;
    if (prefab && prefab->root) {
        Node* copy = scene()->instantiate(*prefab->root);
        m_Dino = DinoInfo{copy, copy, copy->getComponent<DinoCtrl>()};
        copy->setName(name);
        copy->setLocalScale(Vec3(playScale(idx)));
        copy->setLocalEulerAngles({0, -150, 0});
        copy->setLocalPosition({0, 0, 10});
    } else {
        engine().log().write("park: no dinosaur " + name + (error.empty() ? "" : ": " + error));
    }
    setActive(panel_Menu, false);
    setActive(panel_Play, true);
    aimCamera();
}

Vec3 CollectionManager::Get_MouseWorldPos() const {
    if (!mainCamera) return Vec3(0);
    const Vec3 pointer = engine().input().mousePosition();
    // Uses the depth stored by touchDinosaur, so a drag moves the dinosaur at a constant depth
    // from the camera.
    return mainCamera->screenToWorldPoint({pointer.x, pointer.y, m_fZCoord});
}

// Press, hold and release are separate branches. isTouched stays set after the release because
// dropStep needs it to recognise the landing.
void CollectionManager::onMouseEvent() {
    Input& input = engine().input();
    if (input.getButtonDown("Fire1")) {
        if (!mainCamera) return;
        const Ray ray = mainCamera->screenPointToRay(input.mousePosition());
        RaycastHit hit;
        if (!Physics::raycast(*scene(), ray, kRayLength, hit)) return;
        if (hit.tag == tagDino)
            touchDinosaur();
        else if (hit.tag == "Terrain")
            tapTerrain(ray);
    } else if (input.getButton("Fire1") && isTouched) {
        if (m_Dino.Tr) m_Dino.Tr->setPosition(Get_MouseWorldPos() + m_vOffset);
    } else if (input.getButtonUp("Fire1") && isTouched) {
        isLifted = true;
    }
}

void CollectionManager::touchDinosaur() {
    if (!m_Dino.Tr) return;
    m_fTimeAction = 0;
    isTouched = true;
    isLifted = false;
    if (m_Dino.dinoCtrl) {
        m_Dino.dinoCtrl->Set_Animation(DinoCtrl::Anim_Idx::Bite, false);
        m_Dino.dinoCtrl->Set_Animation(DinoCtrl::Anim_Idx::Walk, true);
    }
    // The depth must be stored before the offset is taken, since Get_MouseWorldPos uses it. The
    // offset keeps the grabbed spot under the pointer: with the dinosaur at x 2 and the pointer at
    // 1.5 it is 0.5, so moving the pointer to 3 puts the dinosaur at 3.5.
    m_fZCoord = mainCamera->worldToScreenPoint(m_Dino.Tr->position()).z;
    m_vOffset = m_Dino.Tr->position() - Get_MouseWorldPos();
}

void CollectionManager::tapTerrain(const Ray& ray) {
    float enter = 0;
    if (!m_Plane.raycast(ray, enter)) return;
    // The old marker goes before the distance check, so a tap out of range leaves no marker
    // showing.
    if (obj_Circle && obj_Circle->activeSelf()) obj_Circle->setActive(false);
    const Vec3 point = ray.getPoint(enter);
    const Vec3 fromCamera = point - mainCamera->node()->localPosition();
    const float squared = glm::dot(fromCamera, fromCamera);
    // With the camera at (0, 5, 0), a tap at (0, 0, 10) gives 25 + 100 = 125 and is accepted; one
    // at (0, 0, 30) gives 925 and is ignored.
    if (squared > kTapTooFarSquared || squared < kTapTooNearSquared) return;
    if (obj_Circle) {
        obj_Circle->setLocalPosition({point.x, kMarkerHeight, point.z});
        obj_Circle->setActive(true);
    }
    if (m_Dino.dinoCtrl) m_Dino.dinoCtrl->Set_Move(point);
}

// Runs once per frame after release: first the fall, then the turn and bite on the ground.
// Clearing isLifted at the end gives the pointer back to onMouseEvent.
void CollectionManager::dropStep() {
    if (!m_Dino.Tr) {
        isLifted = isTouched = false;
        return;
    }
    const float dt = engine().time().deltaTime();
    Vec3 p = m_Dino.Tr->localPosition();
    // Falls 10 units per second but at most 1 unit per frame, so a long frame cannot drop it all
    // at once. At 0.02 seconds per frame a step is 0.2.
    const float fallen = p.y - std::min(kFallSpeed * dt, 1.0f);
    if (fallen <= 0 && isTouched) landDinosaur();
    // Read again because landDinosaur may just have set the height to 0. The old height would
    // still count as falling and push the dinosaur to or below the ground.
    p = m_Dino.Tr->localPosition();
    if (p.y > 0) {
        m_Dino.Tr->setLocalPosition({p.x, fallen, p.z});
        return;
    }
    if (m_Dino.dinoCtrl) m_Dino.dinoCtrl->Do_Rotate();
    m_fTimeAction += dt;
    if (m_fTimeAction > kBiteSeconds) {
        engine().log().write("bite end");
        if (m_Dino.dinoCtrl) m_Dino.dinoCtrl->Set_Attack(false);
        isLifted = false;
    }
}

// The landing frame: the dinosaur turns to the camera and bites.
void CollectionManager::landDinosaur() {
    const Vec3 camera = mainCamera ? mainCamera->node()->localPosition() : Vec3(0);
    const Vec3 p = m_Dino.Tr->localPosition();
    const Vec2 towards{camera.x - p.x, camera.z - p.z};
    const float length = glm::length(towards);
    // With the camera directly above there is no direction to normalise, so +z is used instead of
    // dividing by zero.
    m_vHeadingTo = length > 1e-6f ? towards / length : Vec2(0, 1);
    if (m_Dino.dinoCtrl) {
        // x comes before z in atan2 because the angle is measured from +z towards +x. A camera 3
        // units away along +x gives the heading (1, 0) and so 90 degrees.
        m_Dino.dinoCtrl->Set_Rotate(std::atan2(m_vHeadingTo.x, m_vHeadingTo.y) * kRadToDegree);
        m_Dino.dinoCtrl->Set_Animation(DinoCtrl::Anim_Idx::Walk, false);
        m_Dino.dinoCtrl->Set_Attack(true);
    }
    m_Dino.Tr->setLocalPosition({p.x, 0, p.z});
    m_fTimeAction = 0;
    // Makes the landing happen once per drop; otherwise dropStep would land again each frame,
    // reset the timer and never end the bite.
    isTouched = false;
}

}  // namespace fp
