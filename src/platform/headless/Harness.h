#pragma once
// Drives the game without a window: a private data folder, fixed frame time, input the way a
// player gives it (press, move, release, touches, keys), and the log to read back.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace fp {

struct HarnessOptions {
    std::string contentDir;    // scenes/ and prefabs/ below it; empty: the game's content folder
    std::string assetsDir;     // generated assets; empty: the build's assets folder
    std::string dataDir;       // empty: a fresh temporary folder, removed afterwards
    float frameTime = 1.0f / 60.0f;
    int screenWidth = 1280;
    int screenHeight = 720;
    uint64_t seed = 12345;
    bool echoLog = false;
    // Called once the engine exists, before any scene: registers components, services.
    std::function<void(Engine&)> setup;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Engine& engine() { return *m_engine; }
    Scene& scene() { return *m_engine->scene(); }
    const std::string& dataDir() const { return m_dataDir; }
    float frameTime() const { return m_options.frameTime; }

    // Loads a scene from content; false (see lastError) when it does not load.
    bool loadScene(const std::string& name);
    std::string lastError() const { return m_engine->lastSceneError(); }
    // An empty scene to build by hand.
    Scene& emptyScene(const std::string& name = "test");

    void step(int frames = 1);
    // Steps whole frames until at least `seconds` of game time have passed.
    void stepSeconds(float seconds);

    // Pointer (mouse) at screen pixels, origin bottom left.
    void press(Vec2 p);
    void moveTo(Vec2 p);
    void release(Vec2 p);
    void release();
    // press, then moves in `steps` frames to `to`, then release; a frame after each event.
    void drag(Vec2 from, Vec2 to, int steps = 10);
    void click(Vec2 p);
    void touchDown(int finger, Vec2 p);
    void touchMove(int finger, Vec2 p);
    void touchUp(int finger, Vec2 p);
    void key(Key k);  // down in one frame, up in the next
    void scroll(float notches);
    void resize(int width, int height);

    Node* find(const std::string& nameOrPath) const;
    template <class T>
    T* component(const std::string& nodeNameOrPath) const {
        Node* n = find(nodeNameOrPath);
        return n ? n->getComponent<T>() : nullptr;
    }
    const std::vector<std::string>& logLines() const { return m_engine->log().lines(); }
    bool logged(const std::string& fragment) const { return m_engine->log().contains(fragment); }

private:
    HarnessOptions m_options;
    std::string m_dataDir;
    bool m_ownsDataDir = false;
    Vec2 m_pointer{0, 0};
    std::unique_ptr<Engine> m_engine;
};

}  // namespace fp
