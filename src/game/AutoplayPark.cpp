// The autoplay's visit of the park: in through the stage menu's park button, every earned
// dinosaur played in turn (two taps on the ground, one lift and drop), and out again.
#include <ostream>
#include <string>

#include "game/Autoplay.h"
#include "park/CollectionManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace fp {

namespace {
// The limit passed to each waitUntil in the park visit. When it runs out, the ok flag handed to
// that wait decides how the script goes on.
constexpr float kParkTimeout = 15.0f;
constexpr float kWalkSeconds = 2.5f;
constexpr float kDropSeconds = 2.5f;  // the fall, the landing and the second of biting
// The lift is spread over kLiftFrames, so the finger moves 120 / 12 = 10 pixels a frame instead of
// jumping.
constexpr float kLiftPixels = 120.0f;
constexpr int kLiftFrames = 12;
// Two spots on the ground before the camera, within the reach of a tap.
const Vec3 kGroundTaps[] = {{3, 0, 13}, {-3, 0, 12}};

// Takes null, so the result of a failed lookup can be passed straight in.
bool isShown(const Node* n) { return n && !n->isDestroyed() && n->activeInHierarchy(); }

Node* parkNode(Scene* s, const char* path) { return s ? s->findPath(path) : nullptr; }

// The middle of a node's collider, as a camera sees it.
bool colliderOnScreen(Node& n, const Camera& camera, Vec2& out) {
    // Returns false when there is no collider or it has no bounds yet, and then leaves `out`
    // untouched.
    Collider* c = n.getComponentInChildren<Collider>();
    Bounds b;
    if (!c || !c->worldBounds(b)) return false;
    const Vec3 s = camera.worldToScreenPoint(b.center());
    out = {s.x, s.y};
    // A point behind the camera still yields an x and y, so the sign of the depth decides whether
    // the spot can be tapped.
    return s.z > 0;
}
}  // namespace

// Press and release fall in different frames, so the game gets a frame with the finger down. The
// second wait lets it handle the release before the caller goes on.
Script Autoplay::tapScreen(Vec2 p) {
    pointerDown(p);
    co_await Script::nextFrame();
    pointerUp(p);
    co_await Script::nextFrame();
}

// Both early returns leave m_parkPlayed as it was; it is set only once the script has tried to
// return to the stage menu.
Script Autoplay::visitPark() {
    bool ok = false;
    co_await waitUntil([this] { return menuAtRest(); }, kParkTimeout, "the stage menu before the park", ok);
    Node* parkButton = parkNode(scene(), "UI Canvas/Panel_Menu/Panel_Top/Btn_Collection");
    if (!ok || !parkButton) {
        m_out << "park: not visited (no stage menu with its park button)\n";
        co_return;
    }
    co_await tap(*parkButton);
    // Looks the scene up again on each call, because the tap on the park button replaces it. The
    // fade cover must be gone too. The same test serves after each dinosaur.
    auto menuShown = [this] {
        Scene* s = scene();
        return s && s->name() == "scCollection" && isShown(parkNode(s, "UI Canvas/Panel_Menu")) && !fadeCoverShown();
    };
    co_await waitUntil(menuShown, kParkTimeout, "the park's menu", ok);
    if (!ok) {
        m_out << "park: not visited (the park did not open)\n";
        co_return;
    }
    bool allPlayed = true;
    int played = 0;
    // The index d stands for the same dinosaur in two places: the d-th child of the menu panel
    // here and the name table in playParkDinosaur. Reordering one without the other would play the
    // wrong animal.
    for (int d = 0; d < 6; ++d) {
        Node* menu = parkNode(scene(), "UI Canvas/Panel_Menu");
        Node* entry = menu && static_cast<size_t>(d) < menu->childCount() ? menu->child(static_cast<size_t>(d)) : nullptr;
        Node* model = entry ? entry->findChild("Model") : nullptr;
        if (!isShown(model)) continue;  // not earned
        bool dinoOk = false;
        co_await playParkDinosaur(d, dinoOk);
        allPlayed = allPlayed && dinoOk;
        ++played;
        // The next round looks up models in the menu panel, so the menu has to be back first. If
        // it does not come back, the loop stops and the visit counts as failed.
        co_await waitUntil(menuShown, kParkTimeout, "the park's menu after play", ok);
        if (!ok) {
            allPlayed = false;
            break;
        }
    }
    Node* back = parkNode(scene(), "UI Canvas/Panel_Menu/Btn_GoBack");
    if (back) co_await tap(*back);
    co_await waitUntil([this] { return menuAtRest(); }, kParkTimeout, "the stage menu after the park", ok);
    // With no dinosaur earned, allPlayed is still true, so the visit succeeds if the stage menu
    // returns.
    m_parkPlayed = allPlayed && ok;
    m_out << "park: " << played << " dinosaurs played, " << (m_parkPlayed ? "back in the stage menu" : "with a problem")
          << "\n";
}

// Call it only with the park menu up and this dinosaur's model shown, as visitPark checks
// beforehand: the lookup chain for the model has no null tests.
Script Autoplay::playParkDinosaur(int dinosaur, bool& ok) {
    ok = false;
    const std::string& name = CollectionManager::str_Dinosaurs[0][static_cast<size_t>(dinosaur)];
    Scene* s = scene();
    Node* model = parkNode(s, "UI Canvas/Panel_Menu")->child(static_cast<size_t>(dinosaur))->findChild("Model");
    Node* uiCameraNode = parkNode(s, "UI Canvas/UI Camera");
    Camera* uiCamera = uiCameraNode ? uiCameraNode->getComponent<Camera>() : nullptr;
    Vec2 onScreen;
    if (!uiCamera || !colliderOnScreen(*model, *uiCamera, onScreen)) {
        m_out << "park " << name << ": its menu model is not on screen\n";
        co_return;
    }
    co_await tapScreen(onScreen);
    bool shown = false;
    co_await waitUntil(
        [this] { return isShown(parkNode(scene(), "UI Canvas/Panel_Play")) && !fadeCoverShown(); }, kParkTimeout,
        "play mode", shown);
    Node* dino = scene()->find(name);
    Camera* camera = Camera::main(*scene());
    if (!shown || !dino || !camera) {
        m_out << "park " << name << ": play mode did not start\n";
        co_return;
    }
    const Vec3 start = dino->position();
    for (const Vec3& spot : kGroundTaps) {
        // The spot is projected just before its tap, so it fits the camera of that moment.
        const Vec3 p = camera->worldToScreenPoint(spot);
        co_await tapScreen({p.x, p.y});
        co_await waitSeconds(kWalkSeconds);
    }
    // Measures the net distance from the start after both walks, not the path covered; it must
    // exceed one unit.
    const bool walked = glm::length(dino->position() - start) > 1.0f;

    Vec2 grip;
    bool dropped = false;
    if (colliderOnScreen(*dino, *camera, grip)) {
        pointerDown(grip);
        co_await Script::nextFrame();
        for (int f = 1; f <= kLiftFrames; ++f) {
            // At f = 1 the finger is 10 pixels up and at f = 12 it is 120 up, the very point where
            // pointerUp lets go.
            pointerMove(grip + Vec2(0, kLiftPixels * static_cast<float>(f) / kLiftFrames));
            co_await Script::nextFrame();
        }
        // Read before the release, since the fall begins with it.
        const float lifted = dino->localPosition().y;
        pointerUp(grip + Vec2(0, kLiftPixels));
        co_await waitSeconds(kDropSeconds);
        // The landing has to leave the height at exactly 0; a dinosaur still falling, or resting
        // slightly above, does not count.
        dropped = lifted > 0.5f && dino->localPosition().y == 0.0f;
    }
    Node* menuButton = parkNode(scene(), "UI Canvas/Panel_Play/Btn_Menu");
    if (menuButton) co_await tap(*menuButton);
    ok = walked && dropped;
    m_out << "park " << name << ": " << (walked ? "walked" : "did not walk") << ", "
          << (dropped ? "lifted and dropped" : "was not lifted and dropped") << "\n";
    m_out.flush();
}

}  // namespace fp
