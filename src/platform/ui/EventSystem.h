#pragma once
// Delivers pointer events to UI elements (see PointerEvents.h) and keeps the canvases laid out.
// Installed as an engine service with three frame hooks:
//   PointerEvents  lay out the canvases, then handle every pointer's press, move and release;
//   Draw           lay out the canvases again, so that what is drawn is up to date (install the
//                  UI before the renderer so that its hook runs first);
//   AfterFrame     forget pressed elements that the frame destroyed.
// The mouse is pointer -1 while its button is down; every touch is a pointer of its own.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace fp {

class Canvas;
class Engine;
class Scene;

class EventSystem {
public:
    static constexpr float kDefaultDragThreshold = 10.0f;

    explicit EventSystem(Engine& engine) : m_engine(engine) {}
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The engine's event system, made and hooked into the frame on the first call.
    static EventSystem& install(Engine& engine);

    // Pixels a pointer moves from where it went down before a drag starts.
    float dragThreshold = kDefaultDragThreshold;

    // All UI elements under a screen point in the current scene, front-most first.
    std::vector<UiHit> raycastAll(Vec2 screenPoint) const;
    // Lays out every canvas of the current scene for the current screen (what changed, see
    // Canvas::layout).
    void layout();
    // The pointer's state while it is down; nullptr otherwise.
    const PointerEventData* pointer(int pointerId) const;
    size_t pressedPointerCount() const { return m_pointers.size(); }

    // The frame hooks.
    void onPointerEventsPhase();
    void onDrawPhase();
    void onAfterFrame();

private:
    enum class Phase { Press, Move, Release, Cancel };
    void processTouches();
    void processMouse();
    void processPointer(int pointerId, Vec2 position, Phase phase);
    void press(PointerEventData& data);
    void drag(PointerEventData& data);
    void release(PointerEventData& data, bool cancelled);
    // Drops pointers whose elements are gone (destroyed, or of an earlier scene).
    void forgetDeadElements();
    Scene* currentScene() const;
    // The scene's root canvases, shown or hidden, found again only when its hierarchy changed.
    const std::vector<Canvas*>& rootCanvasesOf(Scene& scene);

    Engine& m_engine;
    std::map<int, PointerEventData> m_pointers;
    const Scene* m_scene = nullptr;
    uint64_t m_checkedDestroys = 0;  // the scene's destroy requests when pressed elements were last checked
    bool m_mouseWasHeld = false;
    std::vector<Canvas*> m_canvases;
    uint64_t m_canvasesHierarchy = 0, m_canvasesDestroys = 0;  // the scene's counts when they were found
    bool m_haveCanvases = false;
};

}  // namespace fp
