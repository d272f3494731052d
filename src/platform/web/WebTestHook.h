#pragma once
// A read-only window into the game for the browser test: where a named node is on the screen,
// whether it shows, its children's names, its local rotation and scale; and the page's state
// (scene, files, stored saves). It answers questions only: it never moves the game.
//
// From the page: Module.fpTest.where("UI Canvas/Panel_Menu") and Module.fpTest.status() (the
// loader wraps the exported functions below), each returning a JSON text.
namespace fp {

class Engine;
struct CanvasGeometry;

class WebTestHook {
public:
    static void install(Engine& engine, const CanvasGeometry& canvas);
};

}  // namespace fp
