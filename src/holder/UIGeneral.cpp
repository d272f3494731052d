#include "holder/UIGeneral.h"

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace fp {

dlg_SetCursor UIGeneral::set_Cursor;

namespace {
// Which UIGeneral the static callback reaches; cleared when that one goes.
UIGeneral* s_cursorOwner = nullptr;
}  // namespace

Camera* UIGeneral::findInterfaceCamera() const {
    // The interface camera sits on a child "UI Camera" or, as in the puzzle scene, is the
    // camera of the canvas this node is on.
    if (Node* child = node()->findChild("UI Camera"))
        if (auto* camera = child->getComponent<Camera>()) return camera;
    Canvas* canvas = Canvas::rootOf(*node());
    return canvas ? canvas->camera : nullptr;
}

void UIGeneral::start() {
    Log& log = engine().log();
    UICamera = findInterfaceCamera();
    rect_Canvas = node()->getComponent<RectTransform>();
    Node* ring = node()->findChild("Shockwave");
    rect_Circle = ring ? ring->getComponent<RectTransform>() : nullptr;
    if (!UICamera) log.write("UIGeneral on " + node()->path() + ": no interface camera, the cursor ring cannot follow touches");
    if (!rect_Canvas) log.write("UIGeneral on " + node()->path() + ": no rectangle on its node");
    if (!rect_Circle) log.write("UIGeneral on " + node()->path() + ": no ring \"Shockwave\" with a rectangle");
    if (ring) ring->setActive(false);
    s_cursorOwner = this;
    set_Cursor = dlg_SetCursor([this](Vec2 pos) { Set_Cursor(pos); });
}

void UIGeneral::onDestroy() {
    if (s_cursorOwner != this) return;
    s_cursorOwner = nullptr;
    set_Cursor = dlg_SetCursor();
}

void UIGeneral::Set_Cursor(Vec2 pos) {
    if (!rect_Circle) return;
    Node* ring = rect_Circle->node();
    if (ring->activeSelf()) ring->setActive(false);  // restarts the ring's growth
    ring->setActive(true);
    // The ring hangs in this node's rectangle: its anchored position is measured from its
    // anchors, the point found is measured from this node's origin.
    const Vec2 anchorPoint = rect_Circle->localPositionIn(rect_Circle->parentRect()) - rect_Circle->anchoredPosition();
    rect_Circle->setAnchoredPosition(Get_PositionInCanvas(pos) - anchorPoint);
}

Vec2 UIGeneral::Get_PositionInCanvas(Vec2 pos) const {
    Vec2 local(0, 0);
    if (!rect_Canvas || !UICamera || !rect_Canvas->screenPointToLocal(pos, UICamera, local)) return {0, 0};
    return local;
}

}  // namespace fp
