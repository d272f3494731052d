#pragma once
// A window with the game's two cameras (the 3D one, and one that draws the UI canvas over it)
// and helpers that place pictures on the canvas.
#include "WindowFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace fp::test {

inline constexpr int kUiLayer = 5;  // the layer the UI camera draws

class UiWindowTest : public WindowTest {
protected:
    void buildCanvas(const Color& background = {0, 0, 1, 1}) {
        addCamera(background)->cullingMask = ~(1u << kUiLayer);
        Node* cameraNode = scene->createNode("UI Camera");
        cameraNode->setLayer(kUiLayer);
        uiCamera = cameraNode->addComponent<Camera>();
        uiCamera->depth = 1;
        uiCamera->clearFlags = Camera::ClearFlags::DepthOnly;
        uiCamera->cullingMask = 1u << kUiLayer;
        Node* n = scene->createNode("Canvas");
        n->setLayer(kUiLayer);
        n->addComponent<RectTransform>();
        canvas = n->addComponent<Canvas>();
        canvas->camera = uiCamera;
    }

    RectTransform* addRect(const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size,
                           Node* parent = nullptr) {
        Node* n = scene->createNode(name, parent ? parent : canvas->node());
        n->setLayer(kUiLayer);
        auto* rt = n->addComponent<RectTransform>();
        rt->setAnchors(anchor, anchor);
        rt->setPivot(pivot);
        rt->setAnchoredPosition(position);
        rt->setSizeDelta(size);
        return rt;
    }

    Image* addImage(const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size, const Color& color,
                    Node* parent = nullptr) {
        auto* image = addRect(name, anchor, pivot, position, size, parent)->node()->addComponent<Image>();
        image->color = color;
        return image;
    }

    // Screen pixels of a point given in canvas units from the canvas's lower-left corner.
    Vec2 pixelOf(Vec2 canvasUnits) const {
        return canvasUnits * (static_cast<float>(harness->engine().screen().height) / 720.0f);
    }

    Camera* uiCamera = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace fp::test
