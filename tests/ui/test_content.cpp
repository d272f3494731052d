/*
 * Loads scenes from JSON text through ContentLibrary and checks the live UI components that come
 * out. The two loading tests share kScene, which holds a button bound to a counter, a label, a
 * half-filled ring and a scrolling list. contentOptions prepares the engine beforehand, since the
 * text refers by name to the Counter type, its handler and the test font. The first test clicks
 * and scrolls the loaded scene, the second copies parts of it to see which references follow the
 * copy, and the last feeds in broken components and checks the error text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

#include "UiFixture.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Assets.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextOutline.h"

namespace fp {
namespace {

// Target of the button binding in kScene. The total shows both how often the handler ran and which
// argument it got: 3 for each click.
class Counter : public ComponentOf<Counter> {
public:
    int total = 0;
    void add(int n) { total += n; }
};

// Serves "Fonts/Test", a font with fallback metrics; nothing else.
class FontShelf : public AssetProvider {
public:
    std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) override {
        // The result is an untyped pointer, so the type is compared as well as the path. Without
        // that, a request for another kind of asset under this path would be handed a Font.
        if (type == typeid(Font) && path == "Fonts/Test") return font;
        error = "not on the shelf";
        return nullptr;
    }
    std::shared_ptr<Font> font = std::make_shared<Font>();
};

HarnessOptions contentOptions() {
    HarnessOptions options = uitest::uiOptions();
    auto base = options.setup;
    // The fixture's setup is captured by value and run first, so this one extends it instead of
    // replacing it.
    options.setup = [base](Engine& engine) {
        base(engine);
        // Both names must match kScene, which uses "Counter" as a component type and "Add" as the
        // handler in onClick.
        engine.registry().add<Counter>("Counter").handler("Add", &Counter::add);
        engine.setService<AssetProvider>(std::make_shared<FontShelf>());
    };
    return options;
}

// The camera's cullingMask of 32 is 1 << 5, so it covers layer 5, where the drawn elements are.
// Its orthographicSize of 360 is half the reference height of 720. In a raw string the \n of the
// label stays two characters, and the JSON parser turns it into the line break.
const char* kScene = R"({"nodes": [
  {"name": "UI Camera", "position": [0, 0, -100],
   "components": [{"type": "Camera", "projection": "orthographic", "orthographicSize": 360, "cullingMask": 32}]},
  {"name": "Canvas", "layer": 5,
   "components": [{"type": "Canvas", "camera": {"node": "UI Camera", "component": "Camera"},
                   "referenceResolution": [1280, 720], "planeDistance": 50},
                  {"type": "RectTransform"}],
   "children": [
     {"name": "Counter", "components": [{"type": "Counter"}]},
     {"name": "Btn_Go", "layer": 5,
      "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
         "anchoredPosition": [-20, 20], "sizeDelta": [100, 80]},
        {"type": "Image", "color": [1, 0, 0, 1], "raycastTarget": true},
        {"type": "Button", "interactable": true, "targetGraphic": {"node": ".", "component": "Image"},
         "onClick": [{"node": "Canvas/Counter", "component": "Counter", "handler": "Add", "arg": 3}]}],
      "children": [
        {"name": "Label", "layer": 5,
         "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Text", "text": "Go\nnow", "font": "Fonts/Test", "fontSize": 20, "alignment": "middleCenter",
            "horizontalOverflow": "wrap", "verticalOverflow": "truncate", "lineSpacing": 1, "raycastTarget": false},
           {"type": "TextOutline", "color": [0, 0, 0, 1], "distance": [2, -2]}]}]},
     {"name": "Ring", "layer": 5,
      "components": [
        {"type": "RectTransform", "sizeDelta": [80, 80]},
        {"type": "Image", "imageType": "filled", "fillMethod": "radial360", "fillOrigin": 2,
         "fillClockwise": false, "fillAmount": 0.5}]},
     {"name": "List", "layer": 5,
      "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [140, 0]},
        {"type": "Image"},
        {"type": "ScrollRect", "content": {"node": "./Viewport/Content", "component": "RectTransform"},
         "viewport": {"node": "./Viewport", "component": "RectTransform"}, "vertical": true, "horizontal": false}],
      "children": [
        {"name": "Viewport", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "RectMask"}],
         "children": [
           {"name": "Content", "components": [
              {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
               "sizeDelta": [0, 2220]}]}]}]}]}]})";

TEST(UiContent, EveryUiComponentLoadsFromContentAndButtonsCallTheirBindings) {
    Harness h(contentOptions());
    std::string error;
    auto loaded = ContentLibrary::sceneFromText(h.engine(), "ui.json", kScene, error);
    ASSERT_TRUE(loaded) << error;
    h.engine().setScene(std::move(loaded));
    h.step();

    // Bottom right, 20 in from both edges.
    const Vec2 go = h.find("Btn_Go")->getComponent<RectTransform>()->screenRect().center();
    // Anchor and pivot are both the bottom right corner, so the centre lies half the 100x80 size
    // further in: (1210, 60).
    EXPECT_NEAR(go.x, 1280 - 20 - 50, 1e-3f);
    EXPECT_NEAR(go.y, 20 + 40, 1e-3f);
    h.click(go);
    h.click(go);
    // Two clicks with the argument 3 from the content give 6.
    EXPECT_EQ(h.component<Counter>("Counter")->total, 6);

    auto* label = h.component<Text>("Label");
    ASSERT_EQ(label->layout().lines.size(), 2u);
    EXPECT_EQ(label->layout().lines[1].text, "now");
    EXPECT_EQ(h.component<TextOutline>("Label")->distance, Vec2(2, -2));
    // The node path "." means the node that holds the component, so the button finds its own
    // Image.
    EXPECT_EQ(h.component<Button>("Btn_Go")->targetGraphic, h.component<Image>("Btn_Go"));
    auto* ring = h.component<Image>("Ring");
    EXPECT_EQ(ring->type, Image::Type::Filled);
    EXPECT_EQ(ring->fillOrigin, Image::RadialTop);

    auto* list = h.component<ScrollRect>("List");
    EXPECT_EQ(list->content, h.component<RectTransform>("Content"));
    list->setVerticalNormalizedPosition(0);
    // Position 0 is the bottom end. The list is as high as the canvas, 720, so content of 2220 has
    // moved up by 1500.
    EXPECT_NEAR(list->content->anchoredPosition().y, 2220 - 720, 1e-3f);
}

TEST(UiContent, ACopyOfAListScrollsItsOwnContent) {
    Harness h(contentOptions());
    std::string error;
    auto loaded = ContentLibrary::sceneFromText(h.engine(), "ui.json", kScene, error);
    ASSERT_TRUE(loaded) << error;
    Scene& scene = h.engine().setScene(std::move(loaded));
    Node* original = h.find("List");
    Node* copy = scene.instantiate(*original, original->parent());
    h.step();
    auto* copied = copy->getComponent<ScrollRect>();
    // The copy's reference must lead into its own subtree. If it still named the original's
    // content, scrolling the copy would move the original, which the check below would show as a
    // position other than 1, the top.
    EXPECT_EQ(copied->content, copy->find("Viewport/Content")->getComponent<RectTransform>());
    copied->setVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(original->getComponent<ScrollRect>()->verticalNormalizedPosition(), 1.0f);

    // A copied button keeps its bindings but not callbacks added by code.
    Node* button = h.find("Btn_Go");
    int calls = 0;
    button->getComponent<Button>()->addListener([&calls] { ++calls; });
    Node* buttonCopy = scene.instantiate(*button, button->parent());
    // Called directly, without a pointer, because the copy lies exactly over the original.
    buttonCopy->getComponent<Button>()->click();
    EXPECT_EQ(calls, 0);
    // The Counter is outside the copied subtree, so the copy's binding still reaches the one
    // original: a single call adds 3.
    EXPECT_EQ(h.component<Counter>("Counter")->total, 3);
}

TEST(UiContent, BadUiValuesInContentAreReportedWithTheirPlace) {
    struct Case {
        const char* component;
        const char* expectedInError;
    };
    // Each entry is meant to fail for one reason, so the rest of it is valid: the first text has a
    // font, and the last button names the existing node "N" so that only the handler is unknown.
    // The numeric fillMethod expects an accepted name, radial360, in the message.
    const Case cases[] = {
        {R"({"type": "Text", "font": "Fonts/Test", "alignment": "sideways"})", "alignment"},
        // A text without a font would be drawn blank: the scene does not load.
        {R"({"type": "Text", "text": "Hello"})", "font"},
        {R"({"type": "Image", "fillMethod": 3})", "radial360"},
        {R"({"type": "RectTransform", "pivot": [0.5]})", "pivot"},
        {R"({"type": "ScrollRect", "content": {"node": "Nowhere"}})", "Nowhere"},
        {R"({"type": "Button", "onClick": [{"node": "N", "component": "Button", "handler": "Press"}]})", "Press"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        Harness h(contentOptions());
        std::string text = std::string(R"({"nodes": [{"name": "N", "components": [)") + c.component + "]}]}";
        std::string error;
        // A bad value yields no scene at all, not one with the component left out. The message
        // must carry the source name as well as the detail.
        EXPECT_EQ(ContentLibrary::sceneFromText(h.engine(), "bad.json", text, error), nullptr);
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expectedInError), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace fp
