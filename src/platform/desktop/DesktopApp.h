#pragma once
// The game in a desktop window: an SDL2 window with an OpenGL ES 3 context (a GL 3.3 core
// context with the same shaders where ES is missing), the renderer, the sound device, and the
// frame loop that feeds window events into the engine's input and steps the engine.
//
// Use:
//   DesktopApp app(engine);
//   if (!app.open(options)) ...;   // the log says why
//   return app.run();              // until the window closes, the game quits or the frames run out
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/FramePacer.h"
#include "platform/desktop/SdlInputBridge.h"
#include "platform/desktop/SubBufferPresenter.h"
#include "platform/glrender/GlRenderer.h"

struct SDL_Window;

namespace fp {

class Engine;
class OpenAlMixer;

struct DesktopOptions {
    std::string title = "Fossil Puzzle";
    int width = 1280;  // window size in points; the drawable may have more pixels (HiDPI)
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    double maxFramesPerSecond = 60;
    int samples = 4;    // multisampling of the frame; fewer (or none) where not available
    // Software GL (llvmpipe and the like) spends a third of a frame on 4x multisampling, which
    // the frame rate cannot afford: there it is off unless asked for here.
    bool multisampleOnSoftwareGl = false;
    bool sound = true;  // open the sound device (else silent)
    // On software GL under X: frames are shown by copying what changed into the window, which
    // keeps its pixels, instead of by swapping its buffers (SubBufferPresenter.h).
    bool showByCopyingChanges = true;
    bool forceCoreProfile = false;  // skip the GLES context and use GL 3.3 core
    std::optional<int> frames;      // stop after this many frames
    bool paceLimitedRuns = false;   // with `frames`: still wait for vsync or the cap
    // Step the game by this much each frame instead of the wall time (repeatable screenshots).
    std::optional<double> fixedFrameSeconds;
    std::string screenshot;         // when it stops: a PNG of the last frame
    // Told the work time of every frame (events, game step, drawing, the swap; not the wait
    // for the next frame), in seconds.
    std::function<void(double)> frameTimed;
};

class DesktopApp {
public:
    explicit DesktopApp(Engine& engine);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opens the window, the GL context, the renderer and (if asked) the sound device, and
    // hooks the renderer into the engine's frame. False, with the reason in the log, when there
    // is no display or no usable GL; the engine is then untouched.
    bool open(const DesktopOptions& options);
    // Runs frames until the window closes, the game quits or the frame limit is reached, then
    // writes the screenshot if one was asked for. Returns the exit code: 0, or 1 when the
    // screenshot could not be written.
    int run();
    // One frame: window events, engine step (which draws), present. False once it should stop.
    bool runFrame();
    void close();

    bool saveScreenshot(const std::string& path);
    // The last frame as RGBA, top row first (drawn again first when it went straight into the
    // window, whose buffers the swap took).
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Draws the current scene again, as it stands, without showing it (to read it back).
    void redraw() { draw(); }

    void setFullscreen(bool on);
    bool fullscreen() const { return m_fullscreen; }
    // Resizes the window (points).
    void resize(int width, int height);

    bool isOpen() const { return m_window != nullptr; }
    GlRenderer& renderer() { return *m_renderer; }
    const RenderStats& lastStats() const { return m_renderer->stats(); }
    const WindowGeometry& geometry() const { return m_geometry; }
    // "OpenGL ES 3.2 Mesa ..." and the like.
    const std::string& glVersion() const { return m_glVersion; }
    bool usesGlesContext() const { return m_gles; }
    bool vsyncTrusted() const { return m_pacer.vsyncTrusted(); }
    OpenAlMixer* mixer() const { return m_mixer.get(); }
    // Seconds from this object's construction (or the time given here) to the first frame on
    // the screen; 0 until then.
    void setStartTime(std::chrono::steady_clock::time_point start) { m_startTime = start; }
    double firstFrameSeconds() const { return m_firstFrameSeconds; }
    long framesRun() const { return m_framesRun; }
    // Whether frames are shown by copying what changed into the window, not by swapping (on
    // software GL under X).
    bool showsByCopyingChanges() const { return m_subBuffers.attached(); }
    // How often the window was shown or uncovered (its next frame is then drawn whole).
    int timesUncovered() const { return m_timesUncovered; }

private:
    bool createWindowAndContext(bool gles, bool depthAndStencil);
    void destroyWindow();
    void hookIntoEngine();
    void updateGeometry();
    void pollEvents();
    void handleWindowEvent(const SDL_Event& event);
    void waitWhileHidden();
    void draw();

    Engine& m_engine;
    DesktopOptions m_options;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;  // SDL_GLContext
    bool m_gles = true;
    std::string m_glVersion;
    std::unique_ptr<GlRenderer> m_renderer;
    // On software GL: frames shown by copying what changed, not by swapping.
    SubBufferPresenter m_subBuffers;
    bool m_windowHoldsLastFrame = false;  // shown by a copy out of it, not swapped away
    std::shared_ptr<OpenAlMixer> m_mixer;
    SdlInputBridge m_input;
    WindowGeometry m_geometry;
    FramePacer m_pacer;
    double m_nextFrameSeconds = 1.0 / 60.0;
    bool m_fullscreen = false;
    bool m_hidden = false;
    int m_timesUncovered = 0;
    bool m_quit = false;
    long m_framesRun = 0;
    std::chrono::steady_clock::time_point m_startTime;
    double m_firstFrameSeconds = 0;
    // The engine's draw hook outlives this object; it looks here to see whether it still may draw.
    std::shared_ptr<DesktopApp*> m_self;
};

}  // namespace fp
