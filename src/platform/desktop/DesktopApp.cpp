#include "platform/desktop/DesktopApp.h"

#include <SDL2/SDL.h>
#include <stb_image_write.h>

#include <cstring>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/desktop/OpenAlMixer.h"
#include "platform/glrender/Gl.h"

namespace fp {

namespace {

constexpr int kMinWindowSize = 64;
constexpr int kMaxWindowSize = 16384;

int clampSize(int v, int fallback) { return v >= kMinWindowSize && v <= kMaxWindowSize ? v : fallback; }

// How Mesa's software GL lays out a window's pixels: rows from the top down (a framebuffer
// asks for that with GL_MESA_framebuffer_flip_y), BGRA where GLES can make such a buffer.
BufferLayout windowBufferLayout(bool gles) {
    BufferLayout layout;
    if (!SDL_GL_ExtensionSupported("GL_MESA_framebuffer_flip_y")) return layout;
    layout.setFramebufferParameter = reinterpret_cast<void (*)(GLenum, GLenum, GLint)>(
        SDL_GL_GetProcAddress("glFramebufferParameteriMESA"));
    layout.bgra = gles && SDL_GL_ExtensionSupported("GL_EXT_texture_format_BGRA8888");
    return layout;
}

void setContextAttributes(bool gles, bool depthAndStencil) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    if (!gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Without multisampling the frame is drawn straight into the window, which then needs
    // depth and stencil; multisampled frames are drawn offscreen and copied in.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthAndStencil ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depthAndStencil ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
}

// SDL's video and its GL library stay up from the first window until the process ends:
// reopening a window is quick, and the display's and driver's memory stays accounted for
// (unloaded, the driver leaves a little behind each time, in code no report can name).
bool startVideoOnce(std::string& error) {
    static bool started = false;
    if (started) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_GL_LoadLibrary(nullptr);  // if it fails here, window creation says why
    started = true;
    return true;
}

std::string glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool isSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

}  // namespace

DesktopApp::DesktopApp(Engine& engine)
    : m_engine(engine), m_input(engine.input()), m_startTime(std::chrono::steady_clock::now()) {}

DesktopApp::~DesktopApp() { close(); }

bool DesktopApp::open(const DesktopOptions& options) {
    if (m_window) return true;
    m_options = options;
    m_options.width = clampSize(options.width, 1280);
    m_options.height = clampSize(options.height, 720);
    Log& log = m_engine.log();
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");       // a mouse stays a mouse
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back key reaches the game
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (std::string error; !startVideoOnce(error)) {
        log.write("window: cannot open a display: " + error);
        return false;
    }
    bool ok = false;
    for (bool depthAndStencil : {true, false}) {  // without them, frames are drawn offscreen
        ok = (!m_options.forceCoreProfile && createWindowAndContext(true, depthAndStencil)) ||
             createWindowAndContext(false, depthAndStencil);
        if (ok) break;
    }
    if (!ok) {
        close();
        return false;
    }
    m_glVersion = glString(GL_VERSION);
    int samples = m_options.samples;
    if (samples > 1 && isSoftwareRenderer(glString(GL_RENDERER)) && !m_options.multisampleOnSoftwareGl) {
        log.write("window: software GL: drawing without multisampling to keep the frame rate");
        samples = 0;
    }
    // Software GL has no vsync to keep to, and a swap there copies the whole frame into the
    // window: copying only what changed saves most of that copy.
    const bool copiesChanges =
        m_options.showByCopyingChanges && isSoftwareRenderer(glString(GL_RENDERER)) && m_subBuffers.attach();
    m_renderer = std::make_unique<GlRenderer>(log);
    if (!m_renderer->init(m_gles ? GlslDialect::Es300 : GlslDialect::Core330, samples, copiesChanges,
                          copiesChanges ? windowBufferLayout(m_gles) : BufferLayout{})) {
        log.write("window: the renderer cannot start on " + m_glVersion);
        close();
        return false;
    }
    const bool unpaced = m_options.frames && !m_options.paceLimitedRuns;
    m_pacer = FramePacer(m_options.maxFramesPerSecond);
    const bool vsync = m_options.vsync && !unpaced && !copiesChanges && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) SDL_GL_SetSwapInterval(0);
    m_pacer.setVsync(vsync);
    updateGeometry();
    m_mixer = OpenAlMixer::install(m_engine, m_options.sound);
    hookIntoEngine();
    log.write("window: " + std::to_string(m_geometry.windowWidth) + "x" + std::to_string(m_geometry.windowHeight) +
              " (" + std::to_string(m_geometry.drawableWidth) + "x" + std::to_string(m_geometry.drawableHeight) +
              " pixels) on " + SDL_GetCurrentVideoDriver() + ", " + m_glVersion + " (" + glString(GL_RENDERER) +
              "), " + (vsync ? "vsync" : "frame cap") + (copiesChanges ? ", shown by copying what changed" : ""));
    return true;
}

bool DesktopApp::createWindowAndContext(bool gles, bool depthAndStencil) {
    destroyWindow();
    setContextAttributes(gles, depthAndStencil);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const char* kind = gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    m_window = SDL_CreateWindow(m_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                m_options.width, m_options.height, flags);
    if (!m_window) {
        m_engine.log().write(std::string("window: no ") + kind + " window: " + SDL_GetError());
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context || SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context)) != 0) {
        m_engine.log().write(std::string("window: no ") + kind + " context: " + SDL_GetError());
        destroyWindow();
        return false;
    }
    m_gles = gles;
    m_fullscreen = m_options.fullscreen;
    return true;
}

void DesktopApp::destroyWindow() {
    m_subBuffers.detach();
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_window) SDL_DestroyWindow(m_window);
    m_context = nullptr;
    m_window = nullptr;
}

void DesktopApp::close() {
    m_self.reset();
    if (m_renderer && m_window) SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
    m_renderer.reset();  // frees its GL objects while the context still exists
    destroyWindow();
}

void DesktopApp::hookIntoEngine() {
    m_self = std::make_shared<DesktopApp*>(this);
    std::weak_ptr<DesktopApp*> link = m_self;
    m_engine.addFrameHook(Engine::Phase::Draw, [link] {
        if (auto self = link.lock()) (*self)->draw();
    });
}

void DesktopApp::updateGeometry() {
    if (!m_window) return;
    const WindowGeometry before = m_geometry;
    SDL_GetWindowSize(m_window, &m_geometry.windowWidth, &m_geometry.windowHeight);
    SDL_GL_GetDrawableSize(m_window, &m_geometry.drawableWidth, &m_geometry.drawableHeight);
    if (m_geometry.drawableWidth <= 0 || m_geometry.drawableHeight <= 0) {
        m_geometry.drawableWidth = m_geometry.windowWidth;
        m_geometry.drawableHeight = m_geometry.windowHeight;
    }
    const bool resized = m_framesRun > 0 && (m_geometry.drawableWidth != before.drawableWidth ||
                                             m_geometry.drawableHeight != before.drawableHeight);
    if (resized) m_subBuffers.windowResized(m_window);  // the resized frame is drawn and shown whole
    m_engine.screen() = {std::max(m_geometry.drawableWidth, 1), std::max(m_geometry.drawableHeight, 1)};
}

void DesktopApp::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            updateGeometry();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            m_hidden = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_EXPOSED:
            m_hidden = false;
            ++m_timesUncovered;
            updateGeometry();
            if (m_renderer) m_renderer->forgetLastFrame();  // what the window showed may be gone
            break;
        case SDL_WINDOWEVENT_CLOSE:
            m_quit = true;
            break;
        default:
            break;
    }
}

void DesktopApp::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) m_quit = true;
        if (event.type == SDL_WINDOWEVENT) handleWindowEvent(event);
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat)
            setFullscreen(!m_fullscreen);
        m_input.handle(event, m_geometry);
    }
}

// Nothing to draw while minimized: sleep in the event queue until the window is back.
void DesktopApp::waitWhileHidden() {
    while (m_hidden && !m_quit) {
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) break;
        if (event.type == SDL_QUIT) m_quit = true;
        if (event.type == SDL_WINDOWEVENT) handleWindowEvent(event);
        m_input.handle(event, m_geometry);
    }
    m_pacer.restart(std::chrono::steady_clock::now());
    m_nextFrameSeconds = std::chrono::duration<double>(m_pacer.period()).count();
}

void DesktopApp::draw() {
    if (m_renderer) m_renderer->render(m_engine.scene(), m_geometry.drawableWidth, m_geometry.drawableHeight);
}

bool DesktopApp::runFrame() {
    if (!m_window) return false;
    auto frameStart = std::chrono::steady_clock::now();
    pollEvents();
    if (m_hidden) {
        waitWhileHidden();
        frameStart = std::chrono::steady_clock::now();
    }
    if (m_quit || m_engine.quitRequested()) return false;
    m_engine.step(static_cast<float>(m_options.fixedFrameSeconds.value_or(m_nextFrameSeconds)));
    // A frame in which nothing changed is not drawn: the window shows it already.
    const bool unchanged = m_renderer->frameUnchanged();
    if (!unchanged) {
        m_renderer->present(0, m_geometry.drawableWidth, m_geometry.drawableHeight);
        m_windowHoldsLastFrame = m_subBuffers.attached() &&
                                 m_subBuffers.show(m_window, m_renderer->windowChanges(),
                                                   m_geometry.drawableWidth, m_geometry.drawableHeight);
        if (!m_subBuffers.attached()) {
            SDL_GL_SwapWindow(m_window);
        } else if (!m_windowHoldsLastFrame) {
            // Swapped while the window was being resized: the next frame is drawn and shown whole.
            m_renderer->forgetLastFrame();
        }
    }
    auto now = std::chrono::steady_clock::now();
    if (m_options.frameTimed) m_options.frameTimed(std::chrono::duration<double>(now - frameStart).count());
    if (m_framesRun++ == 0) m_firstFrameSeconds = std::chrono::duration<double>(now - m_startTime).count();
    FramePacer::FrameEnd end = m_pacer.frameEnded(now);
    m_nextFrameSeconds = end.seconds;
    const bool unpaced = m_options.frames && !m_options.paceLimitedRuns;
    // Without a swap nothing waited for the display: the frame waits out its period here.
    const auto wakeAt = unchanged ? std::max(end.wakeAt, frameStart + m_pacer.period()) : end.wakeAt;
    if (!unpaced && wakeAt > now) std::this_thread::sleep_until(wakeAt);
    if (m_options.frames && m_framesRun >= *m_options.frames) return false;
    return !m_quit && !m_engine.quitRequested();
}

int DesktopApp::run() {
    while (runFrame()) {
    }
    if (!m_options.screenshot.empty() && !saveScreenshot(m_options.screenshot)) return 1;
    return 0;
}

bool DesktopApp::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!m_renderer) return false;
    // What was drawn into the window is gone with the swap: the same scene is drawn again
    // whole (not shown) and read. A window shown by copying what changed keeps it.
    if (m_renderer->drewIntoWindow() && !m_windowHoldsLastFrame) {
        m_renderer->forgetLastFrame();
        draw();
    }
    return m_renderer->readFrame(rgba, width, height);
}

bool DesktopApp::saveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readFrame(rgba, w, h) || rgba.empty()) {
        m_engine.log().write("screenshot: no frame has been drawn");
        return false;
    }
    // The window shows no transparency, so neither does the picture of it.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        m_engine.log().write("screenshot: cannot write " + path);
        return false;
    }
    m_engine.log().write("screenshot: " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return true;
}

void DesktopApp::setFullscreen(bool on) {
    if (!m_window) return;
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        m_engine.log().write(std::string("window: cannot switch full screen: ") + SDL_GetError());
        return;
    }
    m_fullscreen = on;
    updateGeometry();
}

void DesktopApp::resize(int width, int height) {
    if (!m_window) return;
    SDL_SetWindowSize(m_window, clampSize(width, m_geometry.windowWidth), clampSize(height, m_geometry.windowHeight));
    updateGeometry();
}

}  // namespace fp

// Sanitizer builds: the system's display, GL and SDL libraries (and D-Bus, which SDL uses)
// keep allocations until the process ends, in code built without frame pointers; they are not
// the game's leaks. Their dynamic thread-local storage, tracked, can also crash the leak
// checker when there is no display (SDL then draws offscreen), so it is left untracked.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FP_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FP_ADDRESS_SANITIZER 1
#endif
#ifdef FP_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libSDL2\n"
           "leak:libEGL\n"
           "leak:libGLX\n"
           "leak:libGLdispatch\n"
           "leak:libglapi\n"
           "leak:swrast_dri\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libwayland\n"
           "leak:libopenal\n"
           "leak:libasound\n";
}
#endif
