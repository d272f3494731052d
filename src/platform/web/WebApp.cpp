#include "platform/web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/desktop/OpenAlMixer.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebTestHook.h"

namespace fp {

namespace {

constexpr double kFlushEveryMs = 3000;  // settings written outside saves reach IndexedDB this often
constexpr int kMaxCanvasPixels = 4096;
constexpr const char* kWaitingScene = "scLoading";  // shown while the game's files arrive

constexpr int kSamples = 4;

std::string glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// Browsers name their renderer "WebKit WebGL"; where they allow it, the real GPU (or SwiftShader,
// Chromium's software GL) is behind the debug-renderer extension.
std::string unmaskedRenderer(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) {
    constexpr GLenum kUnmaskedRenderer = 0x9246;  // UNMASKED_RENDERER_WEBGL
    if (!emscripten_webgl_enable_extension(context, "WEBGL_debug_renderer_info")) return "";
    char* name = emscripten_webgl_get_parameter_utf8(kUnmaskedRenderer);
    if (!name) return "";
    std::string text = name;
    free(name);
    return text;
}

bool isSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"SwiftShader", "llvmpipe", "softpipe", "Software"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

WebApp* g_app = nullptr;  // the browser's callbacks find the page's one app here

// Browsers start sound only from a user's gesture: the sound device's context is resumed on the
// first touch, click or key (and again after the browser suspended it).
EM_JS(void, fp_js_resume_sound_on_gesture, (), {
    var resume = function() {
        if (typeof AL === "undefined" || !AL.currentCtx || !AL.currentCtx.audioCtx) return;
        var ctx = AL.currentCtx.audioCtx;
        if (ctx.state !== "running") ctx.resume();
    };
    ["touchend", "mouseup", "keydown"].forEach(function(name) {
        window.addEventListener(name, resume, {capture: true, passive: true});
    });
});

// The browser's back navigation reaches the game as its back key: one history entry of the
// page's own is kept so that "back" stays on the page.
EM_JS(void, fp_js_catch_back_navigation, (), {
    if (!window.history || !window.history.pushState) return;
    window.history.pushState({fossilPuzzle: true}, "");
    window.addEventListener("popstate", function() {
        window.history.pushState({fossilPuzzle: true}, "");
        Module._fp_web_back();
    });
    document.addEventListener("visibilitychange", function() {
        if (document.visibilityState === "hidden") Module._fp_web_page_hidden();
    });
});

}  // namespace

WebApp::WebApp(Engine& engine) : m_engine(engine), m_input(engine.input()) { g_app = this; }

WebApp::~WebApp() {
    if (g_app == this) g_app = nullptr;
    m_renderer.reset();
    if (m_context) emscripten_webgl_destroy_context(m_context);
}

bool WebApp::open(const WebOptions& options) {
    m_options = options;
    Log& log = m_engine.log();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_TRUE;
    // No multisampled canvas: the renderer copies its still backdrop out of the frame, which a
    // multisampled canvas does not allow; it multisamples a frame of its own instead.
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    m_context = emscripten_webgl_create_context(m_options.canvas.c_str(), &attrs);
    if (m_context <= 0 || emscripten_webgl_make_context_current(m_context) != EMSCRIPTEN_RESULT_SUCCESS) {
        log.write("page: this browser gives no WebGL 2 context");
        m_context = 0;
        return false;
    }
    // Software GL (SwiftShader, llvmpipe) cannot afford multisampling, as on the desktop.
    const std::string renderer = glString(GL_RENDERER) + " " + glString(GL_VERSION) + " " + unmaskedRenderer(m_context);
    const int samples = isSoftwareRenderer(renderer) ? 0 : kSamples;
    m_renderer = std::make_unique<GlRenderer>(log);
    if (!m_renderer->init(GlslDialect::Es300, samples)) {
        log.write("page: the renderer cannot start on WebGL 2");
        return false;
    }
    // Without multisampling the frame is drawn straight into the canvas, and Chromium shows
    // nothing of a still backdrop copied into a canvas: the backdrop is then drawn every frame,
    // and so is every frame whole (no kept frame).
    if (samples == 0) {
        m_renderer->options().keepStillBackdrop = false;
        m_renderer->options().redrawOnlyWhatChanged = false;
    }
    updateGeometry();
    m_input.listen(m_options.canvas.c_str(), &m_geometry);
    m_mixer = OpenAlMixer::install(m_engine, m_options.sound);
    fp_js_resume_sound_on_gesture();
    fp_js_catch_back_navigation();
    holdScenesUntilFilesLoaded();
    m_engine.addFrameHook(Engine::Phase::Draw, [this] { draw(); });
    WebTestHook::install(m_engine, m_geometry);
    WebPage::setLog(&log);
    m_lastFrameMs = emscripten_get_now();
    m_lastFlushMs = m_lastFrameMs;
    log.write("page: canvas " + std::to_string(m_geometry.pixelWidth) + "x" + std::to_string(m_geometry.pixelHeight) +
              " pixels on " + renderer + (samples ? ", multisampled" : ""));
    return true;
}

// The first scene needs only the title's files; any other waits until every file is there,
// then loads. Meanwhile the page shows the title's dinosaur without its "tap" line (the waiting
// scene, made of the title's pictures only), or a plain frame if even that cannot load.
void WebApp::holdScenesUntilFilesLoaded() {
    auto library = m_engine.service<ContentLibrary>();
    if (!library) return;
    std::string firstScene = m_options.firstScene;
    m_engine.setSceneLoader([this, library, firstScene](Engine& e, const std::string& name,
                                                        std::string& error) -> std::unique_ptr<Scene> {
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
            error = "scene name \"" + name + "\" is not a plain name";
            return nullptr;
        }
        if (name != firstScene && !WebPage::allFilesLoaded()) {
            m_heldScene = name;
            e.log().write("page: " + name + " waits for the game's files");
            std::string why;
            if (auto waiting = library->loadScene(e, kWaitingScene, why)) return waiting;
            e.log().write("page: the waiting scene does not load (" + why + ")");
            return std::make_unique<Scene>(e, "Loading");
        }
        return library->loadScene(e, name, error);
    });
    WebPage::whenAllFilesLoaded([this] {
        if (m_heldScene.empty()) return;
        std::string scene = std::move(m_heldScene);
        m_heldScene.clear();
        m_engine.loadScene(scene);
    });
}

void WebApp::updateGeometry() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(m_options.canvas.c_str(), &cssWidth, &cssHeight);
    if (!(cssWidth > 0) || !(cssHeight > 0)) return;
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, 4.0);
    const int width = std::clamp(static_cast<int>(std::lround(cssWidth * ratio)), 1, kMaxCanvasPixels);
    const int height = std::clamp(static_cast<int>(std::lround(cssHeight * ratio)), 1, kMaxCanvasPixels);
    m_geometry.cssWidth = cssWidth;
    m_geometry.cssHeight = cssHeight;
    // Compared with the element itself, not with what was asked last: a fresh canvas is 300x150
    // whatever this app assumed before its first frame.
    int canvasWidth = 0, canvasHeight = 0;
    emscripten_get_canvas_element_size(m_options.canvas.c_str(), &canvasWidth, &canvasHeight);
    if (width != canvasWidth || height != canvasHeight)
        emscripten_set_canvas_element_size(m_options.canvas.c_str(), width, height);
    m_geometry.pixelWidth = width;
    m_geometry.pixelHeight = height;
    m_engine.screen() = {width, height};
}

void WebApp::draw() {
    if (m_renderer) m_renderer->render(m_engine.scene(), m_geometry.pixelWidth, m_geometry.pixelHeight);
}

bool WebApp::runFrame() {
    const double now = emscripten_get_now();
    const double seconds = std::max(0.0, (now - m_lastFrameMs) / 1000.0);
    m_lastFrameMs = now;
    updateGeometry();
    if (m_engine.quitRequested()) return false;
    m_engine.step(static_cast<float>(seconds));
    m_renderer->present(0, m_geometry.pixelWidth, m_geometry.pixelHeight);
    if (now - m_lastFlushMs > kFlushEveryMs) {
        m_lastFlushMs = now;
        WebPage::flushSoon();
    }
    return !m_engine.quitRequested();
}

void WebApp::run() {
    emscripten_set_main_loop_arg(
        [](void* app) {
            if (!static_cast<WebApp*>(app)->runFrame()) emscripten_cancel_main_loop();
        },
        this, 0, EM_TRUE);
    __builtin_unreachable();
}

}  // namespace fp

extern "C" {
EMSCRIPTEN_KEEPALIVE void fp_web_back() {
    if (fp::g_app) fp::g_app->input().back();
}
EMSCRIPTEN_KEEPALIVE void fp_web_page_hidden() { fp::WebPage::flushSoon(); }
}
