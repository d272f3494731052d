/*
 * Runs the game frame by frame and swaps scenes. step() gives input, hooks, the scene and the
 * scheduler their turns in a fixed order. A scene asked for while a frame runs is only noted by
 * loadScene(), and step() loads it once the frame is over. performSceneLoad() builds the new scene
 * first and only then lets setScene() tear down the old one, so a failed load changes nothing on
 * screen.
 */
#include "platform/core/Engine.h"

#include "platform/core/Scene.h"
#include "platform/storage/Files.h"

namespace fp {

Engine::Engine(Paths paths, bool persistentSettings) : m_paths(std::move(paths)) {
    std::string error;
    if (!m_paths.dataDir.empty()) {
        if (makeDirectories(m_paths.dataDir, &error)) {
            // The log file is opened before the settings are set up, so that trouble with the
            // settings folder is recorded in it too.
            if (!m_log.openFile(m_paths.logFile())) m_log.write("log: cannot write " + m_paths.logFile());
        } else {
            m_log.write("data folder: " + error);
        }
    }
    std::string settingsPath;
    if (persistentSettings && !m_paths.configDir.empty()) {
        if (makeDirectories(m_paths.configDir, &error))
            settingsPath = m_paths.settingsFile();
        else
            m_log.write("settings folder: " + error + "; settings last until the game ends");
    }
    m_settings = std::make_unique<Settings>(settingsPath, &m_log);
    m_settings->writeThrough(&m_diskWriter);
}

Engine::~Engine() {
    if (m_scene) m_scene->tearDown();
    m_scene.reset();
    m_scheduler.clear();
}

void Engine::loadScene(const std::string& name) {
    // The error, if any, is this request's own: a scene that asked for another can tell that
    // its request failed (and that it is still running) from lastSceneError().
    m_lastSceneError.clear();
    if (m_inFrame) {
        // A later request in the same frame overwrites this one: only the last name is loaded.
        m_pendingScene = name;
        m_hasPendingScene = true;
        return;
    }
    performSceneLoad(name);
}

Scene& Engine::setScene(std::unique_ptr<Scene> scene) {
    if (m_scene) m_scene->tearDown();
    m_scene = std::move(scene);
    // The scene goes live only after m_scene points to it, so its components already find it
    // through scene().
    m_scene->goLive();
    return *m_scene;
}

void Engine::performSceneLoad(const std::string& name) {
    if (!m_sceneLoader) {
        m_lastSceneError = "no scene loader";
        m_log.write("scene " + name + " not loaded: " + m_lastSceneError);
        return;
    }
    std::string error;
    auto scene = m_sceneLoader(*this, name, error);
    if (!scene) {
        m_lastSceneError = error;
        m_log.write("scene " + name + " not loaded: " + error);
        return;
    }
    m_lastSceneError.clear();
    setScene(std::move(scene));
}

void Engine::addFrameHook(Phase phase, std::function<void()> hook) { m_hooks.emplace(phase, std::move(hook)); }

void Engine::runHooks(Phase phase) {
    auto range = m_hooks.equal_range(phase);
    // Equal keys of a multimap keep their insertion order, so the hooks of a phase run in the
    // order they were added.
    for (auto it = range.first; it != range.second; ++it) it->second();
}

void Engine::step(float wallSeconds) {
    m_inFrame = true;
    m_diskWriter.deliverReplies();
    m_time.advance(wallSeconds);
    m_scheduler.beginFrame();
    m_input.beginFrame();
    runHooks(Phase::PointerEvents);
    if (m_scene) {
        m_scene->runPendingStarts();
        m_scene->runUpdates();
    }
    m_scheduler.resumeFrame(m_time.deltaTime());
    // Flushed before drawing, and once more below for what the end-of-frame sequences destroy.
    if (m_scene) m_scene->flushDestroys();
    runHooks(Phase::Draw);
    m_scheduler.resumeEndOfFrame();
    if (m_scene) m_scene->flushDestroys();
    runHooks(Phase::AfterFrame);
    m_inFrame = false;
    if (m_hasPendingScene) {
        m_hasPendingScene = false;
        performSceneLoad(m_pendingScene);
    }
}

}  // namespace fp
