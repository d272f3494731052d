#pragma once
// The game in a browser page: a WebGL 2 context on the page's canvas for the one renderer, the
// canvas kept at the window's size times the device's pixel ratio, html5.h input, the OpenAL
// sound device (browsers let it sound only after the first touch, click or key), and the frame
// loop on the browser's animation frame.
//
// Use:
//   WebApp app(engine);
//   if (!app.open(options)) ...;   // the log says why
//   app.run();                     // hands the loop to the browser; never returns
#include <memory>
#include <string>

#include "platform/glrender/GlRenderer.h"
#include "platform/web/WebInputBridge.h"

namespace fp {

class Engine;
class OpenAlMixer;

struct WebOptions {
    std::string canvas = "#canvas";
    bool sound = true;
    // Scenes after the first wait (on a black frame) until every file of the game is loaded.
    std::string firstScene = "scTitle";
};

class WebApp {
public:
    explicit WebApp(Engine& engine);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    bool open(const WebOptions& options);
    // One frame: the canvas's size, a game step (which draws). False once the game quit.
    bool runFrame();
    [[noreturn]] void run();

    const CanvasGeometry& geometry() const { return m_geometry; }
    WebInputBridge& input() { return m_input; }

private:
    void updateGeometry();
    void holdScenesUntilFilesLoaded();
    void draw();

    Engine& m_engine;
    WebOptions m_options;
    int m_context = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    std::unique_ptr<GlRenderer> m_renderer;
    std::shared_ptr<OpenAlMixer> m_mixer;
    WebInputBridge m_input;
    CanvasGeometry m_geometry;
    double m_lastFrameMs = 0;
    double m_lastFlushMs = 0;
    std::string m_heldScene;  // asked for before the files were there
};

}  // namespace fp
