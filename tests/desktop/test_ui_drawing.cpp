// What a person sees of the UI canvas: pictures where their anchors put them on 16:9 and on
// ultra-wide screens, tinted and partly filled; texts drawn from a distance-field atlas with
// their outline; masks that clip scroll lists; the whole UI in a few draw calls.
#include <gtest/gtest.h>

#include <cmath>

#include "UiWindowFixture.h"
#include "WindowFixture.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/StandardLoaders.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextOutline.h"

namespace fp::test {
namespace {

const Rgb kBackground{0, 0, 255};

std::shared_ptr<Texture> pictureOf(const std::string& name, int size, std::vector<uint8_t> rgba) {
    auto picture = std::make_shared<Texture>();
    picture->name = name;
    picture->width = picture->height = size;
    picture->rgba = std::move(rgba);
    return picture;
}

// A 64x64 picture of opaque white texels where `white(x, y)` says, clear black ones elsewhere.
template <class IsWhite>
std::shared_ptr<Texture> whiteAndClear(const std::string& name, IsWhite white) {
    auto picture = std::make_shared<Texture>();
    picture->name = name;
    picture->width = picture->height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = white(x, y) ? 255 : 0;
            picture->rgba.insert(picture->rgba.end(), {v, v, v, v});
        }
    return picture;
}

using UiDrawing = UiWindowTest;

TEST_F(UiDrawing, PicturesSitWhereTheirAnchorsSayOnWideAndUltraWideScreens) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    const Color magenta{1, 0, 1, 1}, green{0, 1, 0, 1};
    addImage("Menu button", {1, 1}, {1, 1}, {-20, -20}, {100, 100}, magenta);
    addImage("Park button", {0, 0}, {0, 0}, {20, 50}, {160, 80}, green);
    addImage("Message", {0.5f, 1}, {0.5f, 1}, {0, -10}, {400, 60}, {1, 1, 0, 1});
    struct Screen {
        int width, height;
    };
    for (Screen s : {Screen{1280, 720}, Screen{2560, 1080}}) {
        app->resize(s.width, s.height);
        ASSERT_EQ(engine().screen().width, s.width);
        ASSERT_EQ(engine().screen().height, s.height);
        Frame frame = drawFrame();
        ASSERT_EQ(frame.width, s.width);
        const float canvasWidth = 720.0f * static_cast<float>(s.width) / static_cast<float>(s.height);
        struct Box {
            Vec2 min, max;
            Rgb color;
        };
        const Box boxes[] = {
            {{canvasWidth - 120, 600}, {canvasWidth - 20, 700}, {255, 0, 255}},
            {{20, 50}, {180, 130}, {0, 255, 0}},
            {{canvasWidth / 2 - 200, 650}, {canvasWidth / 2 + 200, 710}, {255, 255, 0}},
        };
        for (const Box& b : boxes) {
            const Vec2 lo = pixelOf(b.min), hi = pixelOf(b.max);
            const Vec2 inset(3), outset(3);
            for (Vec2 inside : {lo + inset, hi - inset, Vec2(lo.x + 3, hi.y - 3), Vec2(hi.x - 3, lo.y + 3)})
                EXPECT_COLOR(frame.at(inside), b.color) << s.width << "x" << s.height << " at " << inside.x << ", " << inside.y;
            for (Vec2 outside : {lo - outset, hi + outset})
                EXPECT_COLOR(frame.at(outside), kBackground) << s.width << "x" << s.height;
        }
    }
}

TEST_F(UiDrawing, FilledPicturesShowTheirFillAmount) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    Image* ring = addImage("Timer", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, {1, 1, 1, 1});
    ring->type = Image::Type::Filled;
    const Vec2 centre = pixelOf({640, 360});
    const Vec2 topRight = centre + pixelOf({50, 50}), topLeft = centre + pixelOf({-50, 50}),
               bottomLeft = centre + pixelOf({-50, -50}), bottomRight = centre + pixelOf({50, -50});
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        bool shown[4];  // top right, bottom right, bottom left, top left
    };
    const Case cases[] = {
        {Image::FillMethod::Radial360, Image::RadialTop, 0.25f, {true, false, false, false}},
        {Image::FillMethod::Radial360, Image::RadialTop, 0.75f, {true, true, true, false}},
        {Image::FillMethod::Radial360, Image::RadialBottom, 0.25f, {false, false, true, false}},
        {Image::FillMethod::Horizontal, Image::Left, 0.5f, {false, false, true, true}},
        {Image::FillMethod::Vertical, Image::Top, 0.5f, {true, false, false, true}},
        {Image::FillMethod::Radial360, Image::RadialTop, 0.0f, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        ring->fillMethod = c.method;
        ring->fillOrigin = c.origin;
        ring->fillAmount = c.amount;
        Frame frame = drawFrame();
        const Vec2 at[4] = {topRight, bottomRight, bottomLeft, topLeft};
        for (int q = 0; q < 4; ++q)
            EXPECT_COLOR(frame.at(at[q]), c.shown[q] ? Rgb({255, 255, 255}) : kBackground)
                << "method " << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount
                << " quarter " << q;
    }
}

TEST_F(UiDrawing, PictureIsTintedAndTheRightWayUp) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    // Top row first: red, green / blue, white.
    auto picture = pictureOf("quarters", 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    Image* image = addImage("Flag", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, {1, 1, 1, 1});
    image->sprite = picture;
    const Vec2 c = pixelOf({640, 360});
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(c + pixelOf({-50, 50})), Rgb({255, 0, 0}));
    EXPECT_COLOR(frame.at(c + pixelOf({50, 50})), Rgb({0, 255, 0}));
    EXPECT_COLOR(frame.at(c + pixelOf({-50, -50})), Rgb({0, 0, 255}));
    EXPECT_COLOR(frame.at(c + pixelOf({50, -50})), Rgb({255, 255, 255}));

    image->color = {1, 0.5f, 0.5f, 0.5f};
    frame = drawFrame();
    EXPECT_COLOR(frame.at(c + pixelOf({50, -50})), Rgb({128, 64, 191}));  // half of (255, 128, 128) over blue
}

// An all-white picture stands for "no picture" (a fade's black screen): it draws its tint
// alone. One clear texel makes it a picture like any other.
TEST_F(UiDrawing, APlainWhitePictureShowsItsTintAndANearlyWhiteOneItsTexels) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    auto white = pictureOf("white", 4, std::vector<uint8_t>(4 * 4 * 4, 255));
    auto holed = std::make_shared<Texture>(*white);
    holed->name = "white with a clear corner";
    holed->rgba[3] = 0;  // the top left texel
    Image* plain = addImage("Plain", {0, 0}, {0, 0}, {100, 100}, {200, 200}, {1, 0.5f, 0.5f, 0.5f});
    plain->sprite = white;
    Image* corner = addImage("Corner", {0, 0}, {0, 0}, {400, 100}, {200, 200}, {1, 0.5f, 0.5f, 0.5f});
    corner->sprite = holed;
    Frame frame = drawFrame();
    const Rgb tinted({128, 64, 191});  // half of (255, 128, 128) over blue
    EXPECT_COLOR(frame.at(pixelOf({200, 200})), tinted);
    EXPECT_COLOR(frame.at(pixelOf({110, 290})), tinted) << "the plain picture's top left";
    EXPECT_COLOR(frame.at(pixelOf({500, 200})), tinted);
    EXPECT_COLOR(frame.at(pixelOf({410, 290})), kBackground) << "the clear texel";
}

TEST_F(UiDrawing, ShrunkPictureShowsItsAverageAndClearTexelsDoNotDarkenIt) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    // Fine stripes of opaque white and clear black, drawn an eighth of their size.
    auto stripes = whiteAndClear("stripes", [](int x, int y) { return (x + y) % 2 == 0; });
    Image* image = addImage("Far sign", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {8, 8}, {1, 1, 1, 1});
    image->sprite = stripes;
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(pixelOf({640, 360})), Rgb({128, 128, 255})) << "half white over blue, not grey";
}

// Columns of 5 opaque white and 3 clear texels. Drawn an eighth of its size, a pixel shows the
// average, 5/8 white; read from the picture itself it would show whichever texels it landed on
// (all white, each pixel's centre falling between two white columns).
TEST_F(UiDrawing, PictureDrawnSmallerShowsItsAverageAndAtItsSizeItsOwnTexels) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    auto columns = whiteAndClear("columns", [](int x, int) { return x % 8 < 5; });
    struct Case {
        const char* name;
        float size;  // screen pixels across (the window is 720 high: a canvas unit is a pixel)
        Vec2 probe;  // from the picture's lower-left corner, in pixels
        Rgb expected;
    };
    const Case cases[] = {
        {"an eighth of its size", 8, {2.5f, 4.5f}, Rgb({160, 160, 255})},
        {"an eighth, next pixel", 8, {5.5f, 4.5f}, Rgb({160, 160, 255})},
        {"its own size, a white column", 64, {2.5f, 30.5f}, Rgb({255, 255, 255})},
        {"its own size, a clear column", 64, {6.5f, 30.5f}, kBackground},
    };
    Image* image = addImage("Columns", {0, 0}, {0, 0}, {100, 100}, {8, 8}, {1, 1, 1, 1});
    image->sprite = columns;
    for (const Case& c : cases) {
        image->node()->getComponent<RectTransform>()->setSizeDelta({c.size, c.size});
        Frame frame = drawFrame();
        EXPECT_COLOR(frame.at(Vec2(100, 100) + c.probe), c.expected) << c.name;
    }
}

TEST_F(UiDrawing, LaterSiblingsCoverEarlierOnesAndMasksClipTheirChildren) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    addImage("Under", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}, {1, 0, 0, 1});
    auto* viewport = addRect("Viewport", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    viewport->node()->addComponent<RectMask>();
    // A list entry partly scrolled out of the viewport.
    addImage("Entry", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {100, 100}, {0, 1, 0, 1}, viewport->node());
    const Vec2 c = pixelOf({640, 360});
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(c + pixelOf({0, 30})), Rgb({0, 255, 0})) << "inside the viewport";
    EXPECT_COLOR(frame.at(c + pixelOf({0, 80})), Rgb({255, 0, 0})) << "scrolled out: clipped";
    EXPECT_COLOR(frame.at(c + pixelOf({120, 0})), Rgb({255, 0, 0}));
}

TEST_F(UiDrawing, PieceModelsInAScrolledListAreClippedToItsViewport) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    auto* viewport = addRect("Viewport", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    viewport->node()->addComponent<RectMask>();
    auto square = squareMesh(1);
    auto addModel = [&](const std::string& name, Vec2 at) {
        Node* n = addMesh(name, square, {at.x, at.y, -10}, unlit({1, 0, 0, 1}), viewport->node());
        n->setLayer(kUiLayer);
        n->setLocalScale({80, 80, 1});
    };
    addModel("Half out", {0, 100});   // its upper half is above the viewport
    addModel("Scrolled away", {0, 250});
    const Vec2 c = pixelOf({640, 360});
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(c + pixelOf({0, 80})), Rgb({255, 0, 0}));
    EXPECT_COLOR(frame.at(c + pixelOf({0, 120})), kBackground);
    EXPECT_COLOR(frame.at(c + pixelOf({0, 250})), kBackground);
    EXPECT_EQ(app->lastStats().meshesDrawn, 1) << "the one out of sight is not even sent";
}

// The UI is drawn after the opaque models of its camera: where one stands in front of a
// picture, the picture's depth test keeps the model in front.
TEST_F(UiDrawing, AModelInFrontOfAPictureStaysInFront) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    addImage("Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}, {0, 1, 0, 1});
    Node* model = addMesh("Model", squareMesh(1), {0, 0, -10}, unlit({1, 0, 0, 1}), canvas->node());
    model->setLayer(kUiLayer);
    model->setLocalScale({80, 80, 1});
    const Vec2 c = pixelOf({640, 360});
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(c), Rgb({255, 0, 0})) << "the model, not the card behind it";
    EXPECT_COLOR(frame.at(c + pixelOf({100, 0})), Rgb({0, 255, 0}));
}

// A fade at its darkest covers the whole screen: the world under it is not drawn at all. A fade
// any lighter, turned so that it leaves the corners, or short of an edge shows the world.
TEST_F(UiDrawing, AFadeAtItsDarkestOverTheWholeScreenHidesTheWorldWhichIsNotDrawn) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    addMesh("World", squareMesh(100), {0, 0, 300}, unlit({1, 0, 0, 1}));
    Image* fade = addImage("Fade", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {4000, 4000}, {0, 0, 0, 1});
    RectTransform* rect = fade->node()->getComponent<RectTransform>();
    struct Case {
        const char* name;
        float alpha;
        float degrees;
        Vec2 size;
        bool worldDrawn;
        Rgb centre, corner;
    };
    const Case cases[] = {
        {"darkest", 1, 0, {4000, 4000}, false, Rgb({0, 0, 0}), Rgb({0, 0, 0})},
        {"a shade lighter", 0.99f, 0, {4000, 4000}, true, Rgb({3, 0, 0}), Rgb({0, 0, 3})},
        {"turned, leaving the corners", 1, 45, {1100, 1100}, true, Rgb({0, 0, 0}), kBackground},
        {"short of the top and bottom", 1, 0, {4000, 700}, true, Rgb({0, 0, 0}), kBackground},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fade->color = {0, 0, 0, c.alpha};
        rect->setSizeDelta(c.size);
        fade->node()->setLocalEulerAngles({0, 0, c.degrees});
        Frame frame = drawFrame();
        EXPECT_EQ(app->lastStats().cameras, c.worldDrawn ? 2 : 1);
        EXPECT_COLOR(frame.at(pixelOf({640, 360})), c.centre);
        EXPECT_COLOR(frame.at(pixelOf({2, 2})), c.corner);
    }
}

// What the darkest fade hides is not drawn, yet seen: nothing of it can be seen to move, so it
// joins the still backdrop at once, and the frame that the fade lifts from starts from its copy.
// Many places hidden so go into their copy over the covered frames, and no frame draws them
// all; a fade that lifts sooner has the rest go in at once.
TEST_F(UiDrawing, TheWorldUnderAFadeAtItsDarkestGoesIntoTheStillBackdropMeanwhile) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    const ManyPlaces many = addWallAndManyPlaces();
    const std::vector<Node*>& places = many.nodes;
    const long placeTriangles = many.triangles;
    ASSERT_GE(placeTriangles, 3 * 16000) << "too many for one frame";
    Image* fade = addImage("Fade", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {4000, 4000}, {0, 0, 0, 1});
    for (int coveredFrames : {3, 1}) {
        SCOPED_TRACE(coveredFrames);
        for (Node* place : places) place->setLocalPosition(place->localPosition() + Vec3(0, 1, 0));  // a new stage
        fade->color.a = 1;
        for (int frame = 0; frame < coveredFrames; ++frame) {
            app->runFrame();
            EXPECT_EQ(app->lastStats().cameras, 1) << "the world's camera is covered";
            EXPECT_LT(app->lastStats().triangles, placeTriangles) << "a slice of the places";
        }
        fade->color.a = 0.5f;
        const Frame lifted = drawFrame();
        EXPECT_EQ(app->lastStats().stillMeshes, 7) << "the wall and the places, from their copy";
        if (coveredFrames == 3) {
            EXPECT_LT(app->lastStats().triangles, placeTriangles);
        }
        expectSameAsWhole(lifted);
    }
}

TEST_F(UiDrawing, ManyButtonsWithLabelsTakeAFewDrawCalls) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    auto sprite = std::make_shared<Texture>();
    sprite->name = "button";
    sprite->width = sprite->height = 1;
    sprite->rgba = {255, 255, 255, 255};
    auto dot = std::make_shared<Texture>(*sprite);
    dot->name = "dot";
    for (int i = 0; i < 48; ++i) {
        Vec2 at{-560.0f + 80.0f * static_cast<float>(i % 15), -250.0f + 120.0f * static_cast<float>(i / 15)};
        Image* button = addImage("Button", {0.5f, 0.5f}, {0.5f, 0.5f}, at, {70, 70}, {0.2f, 0.6f, 0.2f, 1});
        button->sprite = sprite;
        Image* mark = addImage("Mark", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20}, {1, 1, 0, 1}, button->node());
        mark->sprite = dot;
    }
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(pixelOf({640 - 560, 360 - 250})), Rgb({255, 255, 0}));
    EXPECT_COLOR(frame.at(pixelOf({640 - 560 + 25, 360 - 250})), Rgb({51, 153, 51}));
    EXPECT_EQ(app->lastStats().uiQuads, 96);
    EXPECT_LE(app->lastStats().drawCalls, 3);  // the clear-coloured world draws nothing
}

// A one-glyph font whose atlas is the distance field of a square filling the middle half of
// the glyph's box.
std::shared_ptr<Font> squareFont() {
    constexpr int size = 64, spread = 8;
    auto atlas = std::make_shared<Texture>();
    atlas->name = "square atlas";
    atlas->width = atlas->height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = std::fabs(static_cast<float>(x) + 0.5f - size / 2.0f), dy = std::fabs(static_cast<float>(y) + 0.5f - size / 2.0f);
            float inside = size / 4.0f - std::max(dx, dy);  // > 0 inside the square
            auto v = static_cast<uint8_t>(std::clamp(0.5f + inside / (2.0f * spread), 0.0f, 1.0f) * 255.0f);
            atlas->rgba.insert(atlas->rgba.end(), {255, 255, 255, v});
        }
    auto font = std::make_shared<Font>();
    font->name = "squares";
    font->atlas = atlas;
    Glyph g;
    g.advance = 1;
    g.bearing = {0, 1};
    g.size = {1, 1};
    g.uv = {0, 0, 1, 1};
    font->glyphs['A'] = g;
    return font;
}

TEST_F(UiDrawing, DistanceFieldTextIsDrawnWhereItsLayoutSaysWithItsOutline) {
    SKIP_WITHOUT_WINDOW();
    buildCanvas();
    auto* rt = addRect("Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    auto* text = rt->node()->addComponent<Text>();
    text->font = squareFont();
    text->fontSize = 160;
    text->text = "A";
    text->alignment = TextAlignment::MiddleCenter;
    text->color = {1, 1, 1, 1};
    auto* outline = rt->node()->addComponent<TextOutline>();
    outline->color = {0, 0, 0, 1};
    outline->distance = {6, -6};

    drawFrame();  // lays the text out
    ASSERT_EQ(text->layout().glyphs.size(), 1u);
    const Rect box = text->layout().glyphs[0].box;
    auto screenOfLocal = [&](Vec2 local) { return canvas->worldToScreenPoint(rt->node()->transformPoint({local.x, local.y, 0})); };
    const Vec2 centre = screenOfLocal(box.center());
    const float quarter = box.width / 4;  // the square's half size
    Frame frame = drawFrame();
    EXPECT_COLOR(frame.at(centre), Rgb({255, 255, 255}));
    EXPECT_COLOR(frame.at(screenOfLocal(box.center() + Vec2(quarter - 3, quarter - 3))), Rgb({255, 255, 255}));
    // Just outside the square: the outline; well outside: the background.
    EXPECT_COLOR(frame.at(screenOfLocal(box.center() + Vec2(quarter + 3, 0))), Rgb({0, 0, 0}));
    EXPECT_COLOR(frame.at(screenOfLocal(box.center() + Vec2(0, -quarter - 3))), Rgb({0, 0, 0}));
    EXPECT_COLOR(frame.at(screenOfLocal(box.center() + Vec2(quarter + 12, 0))), kBackground);

    outline->setEnabled(false);
    frame = drawFrame();
    EXPECT_COLOR(frame.at(screenOfLocal(box.center() + Vec2(quarter + 3, 0))), kBackground);
}

// With the game's own font: Korean glyphs come from its atlas and each is its own shape, not
// the same missing-glyph box.
TEST_F(UiDrawing, KoreanTextIsDrawnInItsOwnGlyphs) {
    SKIP_WITHOUT_WINDOW();
    AssetRegistry assets({FP_ASSETS_DIR}, &engine().log());
    installStandardLoaders(assets);
    std::string error;
    auto font = std::static_pointer_cast<Font>(assets.load(typeid(Font), "Fonts/Game", error));
    if (!font) GTEST_SKIP() << "the game font is not built here: " << error;
    buildCanvas();
    auto* rt = addRect("Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 200});
    auto* text = rt->node()->addComponent<Text>();
    text->font = font;
    text->fontSize = 120;
    text->text = "가나다";
    text->alignment = TextAlignment::MiddleCenter;
    text->color = {1, 1, 1, 1};
    drawFrame();
    const auto& glyphs = text->layout().glyphs;
    ASSERT_EQ(glyphs.size(), 3u);
    Frame frame = drawFrame();
    std::vector<std::vector<bool>> shapes;
    for (const TextGlyph& g : glyphs) {
        EXPECT_TRUE(g.fromAtlas) << "U+" << std::hex << g.codepoint;
        std::vector<bool> shape;
        int lit = 0;
        for (int v = 0; v < 24; ++v)
            for (int u = 0; u < 24; ++u) {
                Vec2 local = g.box.min() + g.box.size() * Vec2((static_cast<float>(u) + 0.5f) / 24, (static_cast<float>(v) + 0.5f) / 24);
                Vec2 p = canvas->worldToScreenPoint(rt->node()->transformPoint({local.x, local.y, 0}));
                bool on = near(frame.at(p), {255, 255, 255}, 60);
                shape.push_back(on);
                lit += on ? 1 : 0;
            }
        EXPECT_GT(lit, 24) << "U+" << std::hex << g.codepoint << " shows ink";
        EXPECT_LT(lit, 24 * 24 * 3 / 4) << "U+" << std::hex << g.codepoint << " is not a filled box";
        shapes.push_back(shape);
    }
    EXPECT_NE(shapes[0], shapes[1]);
    EXPECT_NE(shapes[1], shapes[2]);
}

}  // namespace
}  // namespace fp::test
