/*
 * Runs an engine in a data folder of its own and plays input into it. Each input call queues its
 * event and then steps a frame, so the game sees events one frame at a time, as it would from a
 * player. The constructor readies the engine and its content before the caller's setup, and the
 * destructor takes them down in reverse.
 */
#include "platform/headless/Harness.h"

#include <cstdlib>
#include <filesystem>

#include "platform/content/ContentLibrary.h"

#ifndef FP_DEFAULT_CONTENT_DIR
#define FP_DEFAULT_CONTENT_DIR "content"
#endif

namespace fp {

namespace {
std::string makeTempFolder() {
    // mkdtemp replaces the X's in place, so the pattern holds the real path afterwards; an empty
    // result means no folder could be made.
    std::string pattern = (std::filesystem::temp_directory_path() / "fossil-puzzle-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}
}  // namespace

Harness::Harness(HarnessOptions options) : m_options(std::move(options)) {
    if (m_options.contentDir.empty()) m_options.contentDir = FP_DEFAULT_CONTENT_DIR;
    m_dataDir = m_options.dataDir;
    if (m_dataDir.empty()) {
        m_dataDir = makeTempFolder();
        // Set only for a folder made here; one named by the caller is left on disk.
        m_ownsDataDir = true;
    }
    Paths paths{m_dataDir, m_dataDir};
    m_engine = std::make_unique<Engine>(paths);
    m_engine->log().setEchoToStderr(m_options.echoLog);
    m_engine->random().setSeed(m_options.seed);
    m_engine->screen() = {m_options.screenWidth, m_options.screenHeight};
    ContentLibrary::install(*m_engine, m_options.contentDir);
    // Runs last, so setup finds the seed, screen and content in place and may override them.
    if (m_options.setup) m_options.setup(*m_engine);
}

Harness::~Harness() {
    // The engine must be gone before its folder is deleted. The error code below keeps a failed
    // removal from throwing out of the destructor.
    m_engine.reset();
    if (m_ownsDataDir && !m_dataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }
}

bool Harness::loadScene(const std::string& name) {
    m_engine->loadScene(name);
    // The name is compared as well, so an earlier scene that is still current does not pass for
    // the one asked for.
    return m_engine->lastSceneError().empty() && m_engine->scene() && m_engine->scene()->name() == name;
}

Scene& Harness::emptyScene(const std::string& name) {
    return m_engine->setScene(std::make_unique<Scene>(*m_engine, name));
}

void Harness::step(int frames) {
    // A frame here ends with its writes on disk, as if the disk answered at once: a test can
    // read what a frame saved.
    for (int i = 0; i < frames; ++i) {
        m_engine->step(m_options.frameTime);
        m_engine->diskWriter().finish();
    }
}

void Harness::stepSeconds(float seconds) {
    // The small slack keeps rounding in the summed frame times from costing an extra frame.
    double target = m_engine->time().time() + seconds - 1e-6;
    while (m_engine->time().time() < target) step();
}

void Harness::press(Vec2 p) {
    m_pointer = p;
    // The move comes before the button, so the press happens at p and not at the old position.
    m_engine->input().mouseMove(p);
    m_engine->input().mouseDown(p);
    step();
}

void Harness::moveTo(Vec2 p) {
    m_pointer = p;
    m_engine->input().mouseMove(p);
    step();
}

void Harness::release(Vec2 p) {
    m_pointer = p;
    m_engine->input().mouseMove(p);
    m_engine->input().mouseUp(p);
    step();
}

// Lets go wherever the last press or move left the pointer.
void Harness::release() { release(m_pointer); }

// From x = 0 to 100 in 10 steps, the moves go to 10, 20 and so on up to 100, taking 12 frames with
// the press and release. With 0 steps it only presses and releases.
void Harness::drag(Vec2 from, Vec2 to, int steps) {
    press(from);
    for (int i = 1; i <= steps; ++i) moveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    release(to);
}

void Harness::click(Vec2 p) {
    press(p);
    release(p);
}

// Touches leave m_pointer alone, so they do not affect a later release().
void Harness::touchDown(int finger, Vec2 p) {
    m_engine->input().touchDown(finger, p);
    step();
}

void Harness::touchMove(int finger, Vec2 p) {
    m_engine->input().touchMove(finger, p);
    step();
}

void Harness::touchUp(int finger, Vec2 p) {
    m_engine->input().touchUp(finger, p);
    step();
}

void Harness::key(Key k) {
    m_engine->input().keyDown(k);
    step();
    m_engine->input().keyUp(k);
    step();
}

void Harness::scroll(float notches) {
    m_engine->input().scroll(notches);
    step();
}

// Steps no frame itself; the new size is there for the next one.
void Harness::resize(int width, int height) { m_engine->screen() = {width, height}; }

Node* Harness::find(const std::string& nameOrPath) const {
    Scene* s = m_engine->scene();
    if (!s) return nullptr;
    if (nameOrPath.find('/') != std::string::npos) return s->findPath(nameOrPath);
    return s->find(nameOrPath);
}

}  // namespace fp
