#pragma once
// The engine: the services every component reaches, the current scene and the frame.
//
// A frame: poll input -> UI pointer events -> scene starts and per-frame routines ->
// resumed sequences -> deferred destroys -> draw -> end-of-frame sequences -> pending scene load.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/storage/DiskWriter.h"
#include "platform/storage/Paths.h"
#include "platform/storage/Settings.h"

namespace fp {

class Scene;

struct Screen {
    int width = 1280;
    int height = 720;
};

// Builds a scene by name; returns nullptr and sets `error` when it cannot.
using SceneLoader = std::function<std::unique_ptr<Scene>(Engine&, const std::string& name, std::string& error)>;

class Engine {
public:
    explicit Engine(Paths paths, bool persistentSettings = true);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return m_time; }
    Input& input() { return m_input; }
    Random& random() { return m_random; }
    Log& log() { return m_log; }
    Settings& settings() { return *m_settings; }
    // Saves and settings are written here, off the frame; read nothing it may be writing
    // before `finish()`.
    DiskWriter& diskWriter() { return m_diskWriter; }
    const Paths& paths() const { return m_paths; }
    Scheduler& scheduler() { return m_scheduler; }
    ComponentRegistry& registry() { return m_registry; }
    const ComponentRegistry& registry() const { return m_registry; }
    Screen& screen() { return m_screen; }
    Scene* scene() { return m_scene.get(); }

    // Typed services that later layers add (UI events, assets, audio, physics, renderer).
    template <class T>
    void setService(std::shared_ptr<T> service) {
        m_services[typeid(T)] = std::move(service);
    }
    template <class T>
    T* service() const {
        auto it = m_services.find(typeid(T));
        return it == m_services.end() ? nullptr : std::any_cast<std::shared_ptr<T>>(it->second).get();
    }

    // Scenes.
    void setSceneLoader(SceneLoader loader) { m_sceneLoader = std::move(loader); }
    // Requested during a frame: happens at the end of it. Outside a frame: at once. A load
    // that fails is logged and leaves the current scene running, with lastSceneError() set
    // until the next request.
    void loadScene(const std::string& name);
    const std::string& lastSceneError() const { return m_lastSceneError; }
    // Replaces the current scene with one built by hand (tests, tools).
    Scene& setScene(std::unique_ptr<Scene> scene);

    // Frame phases that other layers plug into.
    enum class Phase { PointerEvents, Draw, AfterFrame };
    void addFrameHook(Phase phase, std::function<void()> hook);

    void step(float wallSeconds);
    bool inFrame() const { return m_inFrame; }

    void requestQuit() { m_quitRequested = true; }
    bool quitRequested() const { return m_quitRequested; }

private:
    void performSceneLoad(const std::string& name);
    void runHooks(Phase phase);

    Paths m_paths;
    Time m_time;
    Input m_input;
    Random m_random;
    Log m_log;
    std::unique_ptr<Settings> m_settings;
    DiskWriter m_diskWriter;  // after the log and the settings: it ends before them, with every write made
    Scheduler m_scheduler;
    ComponentRegistry m_registry;
    Screen m_screen;
    std::unique_ptr<Scene> m_scene;
    SceneLoader m_sceneLoader;
    std::string m_pendingScene;
    bool m_hasPendingScene = false;
    std::string m_lastSceneError;
    std::map<std::type_index, std::any> m_services;
    std::multimap<Phase, std::function<void()>> m_hooks;
    bool m_inFrame = false;
    bool m_quitRequested = false;
};

}  // namespace fp
