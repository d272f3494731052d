/*
 * Answers questions from the page's JavaScript about the running scene, as JSON text. install
 * stores pointers to the engine and the canvas geometry, which must stay alive while the page may
 * ask, and the exported functions read through them. One function finds a node and describes it
 * with positions in CSS pixels; the other reports the scene and page state. Both put the reply
 * into one shared string, so a caller must copy it before asking again.
 */
#include "platform/web/WebTestHook.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/web/WebInputBridge.h"
#include "platform/web/WebPage.h"

namespace fp {

namespace {

Engine* g_engine = nullptr;
const CanvasGeometry* g_canvas = nullptr;

// Canvas pixels (origin bottom left) to the page's CSS pixels on the canvas (origin top left).
nlohmann::json cssPoint(Vec2 screen) {
    // g_canvas is set by now: describe is reached only through g_engine, and install sets both
    // together. With a canvas 1200 pixels high shown at 600 CSS pixels, y 900 from the bottom
    // becomes (1200 - 900) * 0.5 = 150 from the top.
    const double sx = g_canvas->cssWidth / g_canvas->pixelWidth;
    const double sy = g_canvas->cssHeight / g_canvas->pixelHeight;
    return {{"x", screen.x * sx}, {"y", (g_canvas->pixelHeight - screen.y) * sy}};
}

nlohmann::json describe(Node& node, Scene& scene) {
    nlohmann::json out{{"found", true}, {"shown", !node.isDestroyed() && node.activeInHierarchy()}};
    if (auto* rect = node.getComponent<RectTransform>()) {
        const Rect r = rect->screenRect();
        out["centre"] = cssPoint(screenCenterOf(node));
        nlohmann::json topLeft = cssPoint({r.x, r.y + r.height});
        nlohmann::json bottomRight = cssPoint({r.x + r.width, r.y});
        out["rect"] = {{"left", topLeft["x"]}, {"top", topLeft["y"]}, {"right", bottomRight["x"]},
                       {"bottom", bottomRight["y"]}};
    } else if (Camera* camera = Camera::main(scene)) {
        // A node without a RectTransform gets only a centre, through the main camera; with no such
        // camera the reply has neither centre nor rect.
        const Vec3 p = camera->worldToScreenPoint(node.position());
        out["centre"] = cssPoint({p.x, p.y});
    }
    const Quat q = node.localRotation();
    out["rotation"] = {q.w, q.x, q.y, q.z};
    const Vec3 s = node.localScale();
    out["scale"] = {s.x, s.y, s.z};
    nlohmann::json children = nlohmann::json::array();
    for (size_t i = 0; i < node.childCount(); ++i)
        if (Node* c = node.child(i); c && !c->isDestroyed()) children.push_back(c->name());
    out["children"] = children;
    return out;
}

// A slash path from the top of the scene; else its first name anywhere in the scene and the rest
// of the path below that node.
Node* lookUp(Scene& scene, const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return scene.find(path);
    if (Node* node = scene.findPath(path)) return node;
    Node* first = scene.find(path.substr(0, slash));
    return first ? first->find(path.substr(slash + 1)) : nullptr;
}

// Static, so the pointer handed to the page outlives the exported function's return; the next
// reply replaces the text.
std::string& answer() {
    static std::string text;
    return text;
}

}  // namespace

void WebTestHook::install(Engine& engine, const CanvasGeometry& canvas) {
    g_engine = &engine;
    g_canvas = &canvas;
}

}  // namespace fp

extern "C" {

// A node by slash path (see lookUp), or by name anywhere in the scene.
EMSCRIPTEN_KEEPALIVE const char* fp_test_where(const char* path) {
    using fp::g_engine;
    nlohmann::json out{{"found", false}};
    fp::Scene* scene = g_engine ? g_engine->scene() : nullptr;
    // A null path becomes an empty one, which is answered with found false.
    const std::string wanted = path ? path : "";
    if (scene && !wanted.empty()) {
        if (fp::Node* node = fp::lookUp(*scene, wanted)) out = fp::describe(*node, *scene);
    }
    fp::answer() = out.dump();
    return fp::answer().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* fp_test_status() {
    using fp::g_engine;
    fp::Scene* scene = g_engine ? g_engine->scene() : nullptr;
    // Before install there is no engine: the scene name is then empty and the time 0, while the
    // page's own values are still reported.
    nlohmann::json out{{"scene", scene ? scene->name() : ""},
                       {"allFiles", fp::WebPage::allFilesLoaded()},
                       {"storageLoaded", fp::WebPage::storageLoaded()},
                       {"flushesStored", fp::WebPage::flushQueue().stored()},
                       {"flushesFailed", fp::WebPage::flushQueue().failed()},
                       {"flushing", fp::WebPage::flushQueue().busy()},
                       {"time", g_engine ? g_engine->time().time() : 0.0}};
    fp::answer() = out.dump();
    return fp::answer().c_str();
}
}
