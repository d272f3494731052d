#pragma once
// The cursor ring of the stage menu: a ring ("Shockwave", a child of this component's node)
// shown where a finger touches down. The menu reaches it through the static callback
// set_Cursor, which the UIGeneral that started last holds. The ring grows and switches itself
// off (CircleCtrl); a new touch restarts it at the new point.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "puzzle/GameCallbacks.h"

namespace fp {

class Camera;
class RectTransform;

class UIGeneral : public ComponentOf<UIGeneral> {
public:
    static dlg_SetCursor set_Cursor;

    void start() override;
    void onDestroy() override;

    // Shows the ring at a screen position (pixels).
    void Set_Cursor(Vec2 pos);
    // The point of this node's rectangle under a screen position, in its own coordinates;
    // (0, 0) when the point cannot be converted.
    Vec2 Get_PositionInCanvas(Vec2 pos) const;

private:
    Camera* findInterfaceCamera() const;

    Camera* UICamera = nullptr;
    RectTransform* rect_Canvas = nullptr;
    RectTransform* rect_Circle = nullptr;
};

}  // namespace fp
