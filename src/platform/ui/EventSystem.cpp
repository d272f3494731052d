/*
 * Follows each finger and the mouse from press to release and turns them into down, up, click and
 * drag calls on nodes. Three frame hooks drive it: the pointer phase drops dead elements, lays out
 * the canvases and then reads touches and mouse; the draw phase lays out again; the last one only
 * cleans up. Touches and mouse both end in processPointer(), which keeps one PointerEventData per
 * pointer id in m_pointers and hands it to press(), drag() or release(). Those entries hold raw
 * pointers into the scene, so forgetDeadElements() runs before they are used in a new frame.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRaycaster.h"

namespace fp {

namespace {

// The nearest node from `start` upwards with an active, enabled handler of type H.
template <class H>
Node* handlerNode(Node* start) {
    // A node whose handlers are all disabled does not stop the search; a parent further up can
    // still take the event.
    for (Node* n = start; n; n = n->parent()) {
        if (n->isDestroyed()) continue;
        for (auto& c : n->components())
            if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return n;
    }
    return nullptr;
}

// Calls every active, enabled handler of type H on the node. The list is taken first: a
// handler may add or remove components while the others run.
template <class H, class F>
void deliver(Node* node, F&& call) {
    if (!node || node->isDestroyed()) return;
    std::vector<Component*> handlers;
    for (auto& c : node->components())
        if (dynamic_cast<H*>(c.get())) handlers.push_back(c.get());
    // The state is tested again before each call, because an earlier handler in the list may have
    // disabled this component or destroyed the node.
    for (Component* c : handlers)
        if (c->isActiveAndEnabled() && !node->isDestroyed()) call(*dynamic_cast<H*>(c));
}

// Which of a few addresses are still nodes or components of the scene.
class LiveSet {
public:
    // Addresses are collected with want(), then check() walks the scene once, and only after that
    // does alive() give answers. Null is not collected, and alive() returns false for it.
    void want(const void* p) {
        if (p) m_wanted.push_back(p);
    }
    void check(Scene& scene) {
        // mark() uses a binary search, which needs the list sorted. Duplicates are common, as a
        // press often stores the same node in several fields.
        std::sort(m_wanted.begin(), m_wanted.end());
        m_wanted.erase(std::unique(m_wanted.begin(), m_wanted.end()), m_wanted.end());
        for (size_t i = 0; i < scene.rootCount(); ++i)
            scene.root(i)->visit([&](Node& n) {
                // Skips the whole subtree, so whatever lies below a destroyed node counts as gone
                // too.
                if (n.isDestroyed()) return false;
                mark(&n);
                for (auto& c : n.components()) mark(c.get());
                return true;
            });
    }
    bool alive(const void* p) const { return p && std::find(m_found.begin(), m_found.end(), p) != m_found.end(); }

private:
    // The addresses wanted are only compared, not dereferenced, so it does not matter that some
    // may point to freed objects.
    void mark(const void* p) {
        if (std::binary_search(m_wanted.begin(), m_wanted.end(), p)) m_found.push_back(p);
    }
    std::vector<const void*> m_wanted;
    std::vector<const void*> m_found;
};

void wantHit(LiveSet& live, const UiHit& hit) {
    live.want(hit.node);
    live.want(hit.graphic);
    live.want(hit.collider);
    live.want(hit.canvas);
    live.want(hit.camera);
}

template <class T>
void keepIfAlive(const LiveSet& live, T*& p) {
    if (p && !live.alive(p)) p = nullptr;
}

void keepHitIfAlive(const LiveSet& live, UiHit& hit) {
    // A hit means nothing without its node, so the whole of it is reset; if the node lives, only
    // the dead members are cleared.
    if (!live.alive(hit.node)) {
        hit = UiHit{};
        return;
    }
    keepIfAlive(live, hit.graphic);
    keepIfAlive(live, hit.collider);
    keepIfAlive(live, hit.canvas);
    keepIfAlive(live, hit.camera);
}

}  // namespace

EventSystem& EventSystem::install(Engine& engine) {
    // A second call returns the installed system before reaching the hooks, which would otherwise
    // run twice a frame.
    if (EventSystem* existing = engine.service<EventSystem>()) return *existing;
    auto system = std::make_shared<EventSystem>(engine);
    engine.setService<EventSystem>(system);
    // The hooks hold weak pointers, so they do not keep the system alive; once it is gone they do
    // nothing.
    std::weak_ptr<EventSystem> weak = system;
    engine.addFrameHook(Engine::Phase::PointerEvents, [weak] {
        if (auto s = weak.lock()) s->onPointerEventsPhase();
    });
    engine.addFrameHook(Engine::Phase::Draw, [weak] {
        if (auto s = weak.lock()) s->onDrawPhase();
    });
    engine.addFrameHook(Engine::Phase::AfterFrame, [weak] {
        if (auto s = weak.lock()) s->onAfterFrame();
    });
    return *system;
}

Scene* EventSystem::currentScene() const { return m_engine.scene(); }

std::vector<UiHit> EventSystem::raycastAll(Vec2 screenPoint) const {
    Scene* scene = currentScene();
    return scene ? raycastUi(*scene, screenPoint) : std::vector<UiHit>{};
}

void EventSystem::layout() {
    Scene* scene = currentScene();
    if (!scene) return;
    const std::vector<Canvas*> canvases = rootCanvasesOf(*scene);  // a copy: layout may change the scene
    for (Canvas* canvas : canvases) canvas->layout();
}

const std::vector<Canvas*>& EventSystem::rootCanvasesOf(Scene& scene) {
    // The hierarchy count is unique to each scene, so a new scene never matches an old list.
    if (!m_haveCanvases || scene.hierarchyChanges() != m_canvasesHierarchy ||
        scene.destroyRequests() != m_canvasesDestroys) {
        m_canvases = Canvas::rootCanvases(scene, true);
        m_canvasesHierarchy = scene.hierarchyChanges();
        m_canvasesDestroys = scene.destroyRequests();
        m_haveCanvases = true;
    }
    return m_canvases;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    return it == m_pointers.end() ? nullptr : &it->second;
}

void EventSystem::onPointerEventsPhase() {
    // The order matters: dead elements go before anything reads the pointers, and layout comes
    // before the raycasts so that they hit the rectangles where they now are.
    forgetDeadElements();
    layout();
    if (currentScene()) processTouches();
    processMouse();
}

void EventSystem::onDrawPhase() {
    forgetDeadElements();
    // Picks up what changed since the pointer phase, including changes made by the event handlers,
    // so that the frame is drawn with current rectangles.
    layout();
}

void EventSystem::onAfterFrame() { forgetDeadElements(); }

void EventSystem::forgetDeadElements() {
    Scene* scene = currentScene();
    if (scene != m_scene) {
        // Everything pressed belonged to the scene that is gone.
        m_pointers.clear();
        m_scene = scene;
        m_checkedDestroys = scene ? scene->destroyRequests() : 0;
    }
    // m_checkedDestroys is not updated on this path, so the first check after a press may walk the
    // scene once for destroys older than the press.
    if (m_pointers.empty() || !scene) return;
    // Nothing destroyed since the last look: whatever is pressed is still there.
    if (scene->destroyRequests() == m_checkedDestroys) return;
    m_checkedDestroys = scene->destroyRequests();
    LiveSet live;
    for (auto& [id, d] : m_pointers) {
        live.want(d.pointerPress);
        live.want(d.rawPointerPress);
        live.want(d.pointerDrag);
        live.want(d.pressEventCamera);
        wantHit(live, d.pointerCurrentRaycast);
        wantHit(live, d.pointerPressRaycast);
    }
    // One walk serves all pointers, which is why their addresses are gathered first and cleared in
    // a second loop.
    live.check(*scene);
    for (auto& [id, d] : m_pointers) {
        keepIfAlive(live, d.pointerPress);
        keepIfAlive(live, d.rawPointerPress);
        keepIfAlive(live, d.pointerDrag);
        keepIfAlive(live, d.pressEventCamera);
        keepHitIfAlive(live, d.pointerCurrentRaycast);
        keepHitIfAlive(live, d.pointerPressRaycast);
    }
}

void EventSystem::processTouches() {
    const std::vector<Touch> touches = m_engine.input().touches();
    for (const Touch& t : touches) {
        switch (t.phase) {
            case TouchPhase::Began: processPointer(t.fingerId, t.position, Phase::Press); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: processPointer(t.fingerId, t.position, Phase::Move); break;
            case TouchPhase::Ended: processPointer(t.fingerId, t.position, Phase::Release); break;
            case TouchPhase::Cancelled: processPointer(t.fingerId, t.position, Phase::Cancel); break;
        }
    }
    // A finger that left without an end (the input was reset) takes nothing more.
    for (auto it = m_pointers.begin(); it != m_pointers.end();) {
        // The mouse shares the map but never appears among the touches, so it has to be exempt
        // here or its press would be lost on the next frame.
        bool touching = it->first == PointerEventData::kMouse ||
                        std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == it->first; });
        it = touching ? std::next(it) : m_pointers.erase(it);
    }
}

// Press and release come from comparing the button with the frame before: not held, held, held,
// not held gives a press, a move and a release.
void EventSystem::processMouse() {
    const Input& input = m_engine.input();
    const bool held = input.mouseButtonHeld();
    const Vec2 position(input.mousePosition());
    if (currentScene()) {
        if (held && !m_mouseWasHeld)
            processPointer(PointerEventData::kMouse, position, Phase::Press);
        else if (held)
            processPointer(PointerEventData::kMouse, position, Phase::Move);
        else if (m_mouseWasHeld)
            processPointer(PointerEventData::kMouse, position, Phase::Release);
    }
    // Stored even without a scene, so a button held across a scene change is not taken for a new
    // press in the next scene.
    m_mouseWasHeld = held;
}

void EventSystem::processPointer(int pointerId, Vec2 position, Phase phase) {
    if (phase == Phase::Press) {
        // Starts from an empty entry, so nothing from an earlier press with the same id is carried
        // over.
        PointerEventData& d = m_pointers[pointerId] = PointerEventData{};
        d.pointerId = pointerId;
        d.position = position;
        auto hits = raycastAll(position);
        d.pointerCurrentRaycast = hits.empty() ? UiHit{} : hits.front();
        press(d);
        return;
    }
    auto it = m_pointers.find(pointerId);
    // Without an entry there was no press in this scene, for example when the scene changed under
    // a held finger; its moves and its release are ignored.
    if (it == m_pointers.end()) return;
    PointerEventData& d = it->second;
    // Must come before the position is overwritten: from (100, 50) to (104, 47) the delta is (4,
    // -3).
    d.delta = position - d.position;
    d.position = position;
    // A move only drags: what lies under the pointer is looked up again at the release, where
    // it decides the click (a look every move costs a walk of every canvas, and no handler on
    // the way needs it).
    if (phase == Phase::Move) {
        if (d.delta != Vec2(0, 0)) drag(d);
        return;
    }
    // The hit is refreshed before release(), which compares what lies under the pointer now with
    // what was pressed.
    auto hits = raycastAll(position);
    d.pointerCurrentRaycast = hits.empty() ? UiHit{} : hits.front();
    release(d, phase == Phase::Cancel);
    m_pointers.erase(pointerId);
}

void EventSystem::press(PointerEventData& d) {
    d.eligibleForClick = true;
    d.delta = {0, 0};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    d.pressEventCamera = d.pointerCurrentRaycast.camera;
    Node* over = d.pointerCurrentRaycast.node;
    d.rawPointerPress = over;
    // The drag handler is looked up apart from the press handler, so they can be different nodes:
    // on a button inside a scroll view the button takes the press and the view the drag.
    d.pointerDrag = handlerNode<DragHandler>(over);
    if (Node* down = handlerNode<PointerDownHandler>(over)) {
        d.pointerPress = down;
        deliver<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.onPointerDown(d); });
    } else {
        // With no down handler the click handler is remembered as pressed, so that an element
        // handling clicks alone can still be clicked.
        d.pointerPress = handlerNode<PointerClickHandler>(over);
    }
    if (d.pointerDrag)
        deliver<DragHandler>(d.pointerDrag, [&](DragHandler& h) { h.onInitializePotentialDrag(d); });
}

void EventSystem::drag(PointerEventData& d) {
    if (!d.pointerDrag) return;
    if (!d.dragging) {
        const Vec2 away = d.position - d.pressPosition;
        // Squares are compared, which saves the root. With a threshold of 10, a move of (6, 7)
        // gives 85 < 100 and is ignored, while (6, 8) gives 100 and begins the drag. Until then
        // the press can still become a click.
        if (d.useDragThreshold && glm::dot(away, away) < dragThreshold * dragThreshold) return;
        deliver<DragHandler>(d.pointerDrag, [&](DragHandler& h) { h.onBeginDrag(d); });
        d.dragging = true;
    }
    // Once another element takes the drag, the pressed one is let go and cannot click.
    if (d.pointerPress != d.pointerDrag) {
        deliver<PointerUpHandler>(d.pointerPress, [&](PointerUpHandler& h) { h.onPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    deliver<DragHandler>(d.pointerDrag, [&](DragHandler& h) { h.onDrag(d); });
}

void EventSystem::release(PointerEventData& d, bool cancelled) {
    // The pressed element hears of the release even when it is cancelled or happens elsewhere, so
    // that it can drop its pressed state.
    deliver<PointerUpHandler>(d.pointerPress, [&](PointerUpHandler& h) { h.onPointerUp(d); });
    // Looked up after the up call, so a click handler disabled by it is no longer found. Comparing
    // handler nodes, not hit nodes, lets a press on a button's label and a release on its icon
    // count as one click.
    Node* clickHandler = handlerNode<PointerClickHandler>(d.pointerCurrentRaycast.node);
    if (!cancelled && d.pointerPress && d.pointerPress == clickHandler && d.eligibleForClick)
        deliver<PointerClickHandler>(d.pointerPress, [&](PointerClickHandler& h) { h.onPointerClick(d); });
    // Sent for a cancelled drag as well, so each drag that began gets its end while its node lives
    // and the handler is enabled.
    if (d.pointerDrag && d.dragging)
        deliver<DragHandler>(d.pointerDrag, [&](DragHandler& h) { h.onEndDrag(d); });
    d.dragging = false;
}

}  // namespace fp
