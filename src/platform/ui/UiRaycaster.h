#pragma once
// "All UI elements under a screen point", front-most first. Draw order is hierarchy order on a
// canvas (a node's children are in front of it, later siblings in front of earlier ones); among
// canvases the one whose camera draws later (higher depth), then the higher sorting order, then
// the later one in the scene is in front. Elements are:
//   - graphics with raycastTarget on active nodes whose rectangle holds the point, inside every
//     RectMask above them;
//   - nodes on the UI layer with a collider that a ray from a canvas's camera hits: inside a
//     canvas they take their place in its draw order (the piece model in a button is in front of
//     the button); those on no canvas come after all canvases, nearest first.
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/PointerEvents.h"

namespace fp {

class Scene;

constexpr int kUiLayer = 5;

std::vector<UiHit> raycastUi(Scene& scene, Vec2 screenPoint);

}  // namespace fp
