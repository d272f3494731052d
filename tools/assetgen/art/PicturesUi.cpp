// Buttons, panels, marks, badges, button symbols and the loading bar.
#include <cmath>

#include "art/Drawing.h"
#include "art/Pictures.h"

namespace assetgen {

using namespace raster;

namespace {


// Fills in the common fields and leaves the border at zero and the layout empty, which means a
// picture that is not sliced.
Picture picture(std::string path, int w, int h, std::function<void(Canvas&, const Palette&, Lettering&)> draw) {
    Picture p;
    p.path = std::move(path);
    p.width = w;
    p.height = h;
    p.draw = std::move(draw);
    return p;
}

// Works on its own copy and returns it, so it can wrap a call to picture directly. Twice the
// border must stay below the picture's width and height, or no middle is left to stretch.
Picture sliced(Picture p, int border) {
    p.border = {border, border, border, border};
    return p;
}

// A candy button in one colour; nine-slice friendly: corners, lip and gloss stay in the borders
// or run evenly across the middle.
Picture button(const std::string& name, Rgba Palette::*colour, bool white = false) {
    // The colour is a pointer to a Palette member, looked up when the picture is drawn. When white
    // is set the pointer is not followed, so it may be null. The 52-pixel border clears the
    // rounded corners, which end 8 + 34 = 42 pixels from the sides and 16 + 34 = 50 from the
    // bottom.
    return sliced(picture("UI/Button_" + name + ".png", 128, 128,
                          [colour, white](Canvas& c, const Palette& p, Lettering&) {
                              Rgba base = white ? Rgba{1, 1, 1, 1} : p.*colour;
                              drawCandy(c, roundedRect({8, 6}, {120, 112}, 34), base, p);
                          }),
                  52);
}

// Builds just the bow, on a 128-pixel grid scaled by k about {64, 64}. The legs stand at 64 - 25 =
// 39 and 64 + 25 = 89 with radius 6.5, half the ring's thickness of 13, so they continue the arch
// without a step.
Shape padlock(float cx, float cy, float size) {
    float k = size / 128.0f;
    auto at = [&](float x, float y) { return vec2(cx + (x - 64) * k, cy + (y - 64) * k); };
    Shape arch = intersect(ring(at(64, 52), 25 * k, 13 * k), above(at(0, 52).y));
    Shape legs = unite(capsule(at(39, 52), at(39, 70), 6.5f * k), capsule(at(89, 52), at(89, 70), 6.5f * k));
    return unite(arch, legs);
}

void drawLock(Canvas& c, const Palette& p) {
    CandyStyle metal;
    metal.outline = 5;
    metal.lip = 0;
    metal.shadow = false;
    // The bow goes first: its legs reach row 70 + 6.5 = 76.5, and the body, which starts at row
    // 62, covers their ends.
    drawCandy(c, padlock(64, 64, 128), hex(0xC3CCD6), p, metal);
    CandyStyle body;
    body.outline = 6;
    body.lip = 7;
    Shape box = roundedRect({24, 62}, {104, 118}, 16);
    drawCandy(c, box, p.yellow, p, body);
    Shape keyhole = unite(circle({64, 84}, 9), taperedCapsule({64, 86}, 5, {64, 102}, 7));
    c.fill(keyhole, p.outline);
}

void drawCheckBadge(Canvas& c, const Palette& p) {
    drawCandy(c, circle({64, 62}, 50), p.green, p);
    drawSymbol(c, polyline({{38, 64}, {56, 82}, {90, 44}}, 9), p, 4);
}

// Disc and text share the centre {64, 62}, so move both together. The caller picks em to suit the
// text: 50 for two Latin letters, 60 for a single Korean syllable.
void drawLanguage(Canvas& c, const Palette& p, Lettering& letters, Rgba colour, const std::string& text, float em) {
    drawCandy(c, circle({64, 62}, 52), colour, p);
    drawSymbol(c, letters.text(text, {64, 62}, em), p, 4);
}

// Direction can have any length except zero. Width is half the base: tip {20, 52} pointing left
// with length 32 and width 24 gives base corners at {52, 28} and {52, 76}. The final growth pushes
// all sides out by 3, so the drawn tip lies slightly beyond the given one.
Shape arrowHead(vec2 tip, vec2 direction, float length, float width) {
    vec2 d = glm::normalize(direction);
    vec2 side(-d.y, d.x);
    vec2 base = tip - d * length;
    return grow(polygon({tip, base + side * width, base - side * width}), 3);
}

Shape restartSymbol() {
    // A ring with a gap at the top right; the arrow at the top points clockwise into the gap.
    const vec2 c(64, 68);
    // A wedge from the ring's centre, reaching well past its outer edge at 34 + 8.5 = 42.5 so that
    // it cuts right through.
    Shape gap = polygon({c, c + vec2(10, -80), c + vec2(80, -60), c + vec2(80, -20)});
    Shape arc = subtract(ring(c, 34, 17), gap);
    // The arrow is added after the cut, or the wedge would remove part of it. Its base is at {58,
    // 34}, on the ring's midline just left of the top, so it overlaps the end of the arc.
    return unite(arc, arrowHead(c + vec2(22, -34), {1, 0}, 28, 22));
}

Shape homeSymbol() {
    Shape roof = grow(polygon({{64, 20}, {108, 60}, {20, 60}}), 5);
    Shape walls = roundedRect({34, 54}, {94, 106}, 6);
    // The door is cut after roof and walls are joined. It runs to row 112, past the walls' end at
    // 106, so its lower rounded corners fall outside and the doorway is open at the bottom.
    return subtract(unite(roof, walls), roundedRect({54, 76}, {74, 112}, 6));
}

// A three-toed dinosaur footprint: a broad heel and short, thick toes set apart from it.
Shape footprintSymbol() {
    const vec2 heel(64, 86);
    Shape print = ellipse(heel, {28, 24});
    for (float degrees : {-40.0f, 0.0f, 40.0f}) {
        // Zero degrees is straight up, as y points down; 40 leans to the right. The middle toe
        // begins at row 86 - 45 + 12 = 53, which leaves 9 pixels above the heel's top at 62.
        vec2 d(std::sin(glm::radians(degrees)), -std::cos(glm::radians(degrees)));
        print = unite(print, taperedCapsule(heel + d * 45.0f, 12, heel + d * 68.0f, 6));
    }
    return print;
}

// Shared by the put-all and eject-all symbols, so a change here alters both. The floor's top is
// row 84, and the space between the posts is left for the arrow.
Shape traySymbol() { return unite(roundedRect({26, 84}, {102, 106}, 8), unite(capsule({26, 74}, {26, 96}, 7), capsule({102, 74}, {102, 96}, 7))); }

Shape putAllSymbol() {
    // The arrowhead stops at about row 76 + 3 = 79, just above the tray's floor.
    Shape arrow = unite(capsule({64, 18}, {64, 52}, 9), arrowHead({64, 76}, {0, 1}, 26, 22));
    return unite(traySymbol(), arrow);
}

Shape ejectAllSymbol() {
    // The shaft ends at row 78 + 9 = 87 and runs into the floor at 84, so the arrow seems to rise
    // out of the tray.
    Shape arrow = unite(capsule({64, 52}, {64, 78}, 9), arrowHead({64, 16}, {0, -1}, 28, 24));
    return unite(traySymbol(), arrow);
}

// A loudspeaker facing right: a small box and its cone.
Shape speakerSymbol() {
    Shape box = roundedRect({14, 48}, {38, 80}, 5);
    Shape cone = grow(polygon({{34, 50}, {62, 26}, {62, 102}, {34, 78}}), 4);
    return unite(box, cone);
}

// Sound on: two sound waves in front of the speaker.
Shape soundOnSymbol() {
    // The triangle's apex is the centre of both rings, so clipping with it leaves arcs of about 39
    // degrees above and below the level on the right. The inner one starts at 56 + 26 - 4.5 =
    // 77.5, clear of the cone.
    Shape inFront = polygon({{56, 64}, {128, 6}, {128, 122}});
    Shape waves = unite(ring({56, 64}, 26, 9), ring({56, 64}, 44, 9));
    return unite(speakerSymbol(), intersect(waves, inFront));
}

// Sound off: a cross in front of the speaker instead of the waves.
Shape soundOffSymbol() {
    // Both strokes cross at {95, 64}, level with the speaker's middle.
    return unite(speakerSymbol(), unite(capsule({80, 48}, {110, 80}, 8), capsule({110, 48}, {80, 80}, 8)));
}

Shape bulbSymbol() { return unite(circle({64, 48}, 30), roundedRect({48, 66}, {80, 86}, 8)); }

void drawHint(Canvas& c, const Palette& p, Lettering&) {
    for (int i = 0; i < 5; ++i) {
        // Angles run from -160 to -20 in steps of 35, and negative means upwards here, so the
        // third ray at -90 points straight up and the others fan out evenly around it.
        float a = glm::radians(-160.0f + 35.0f * static_cast<float>(i));
        vec2 d(std::cos(a), std::sin(a));
        drawSymbol(c, capsule(vec2(64, 48) + d * 40.0f, vec2(64, 48) + d * 52.0f, 4), p, 3, p.yellow);
    }
    // Drawn over the rays, with the socket on top of the bulb's lower end and the glint last.
    drawSymbol(c, bulbSymbol(), p, 5, hex(0xFFE46B));
    drawSymbol(c, unite(roundedRect({50, 88}, {78, 98}, 5), roundedRect({54, 100}, {74, 108}, 4)), p, 4,
               hex(0xC3CCD6));
    c.fill(curve({52, 40}, {52, 30}, {60, 26}, {66, 26}, 4), {1, 1, 1, 0.85f});
}

// Meant for counts from 1 to 3; the sizes are chosen so that the row fits 128 pixels.
void drawStars(Canvas& c, const Palette& p, int count) {
    const float radius = count == 1 ? 44.0f : count == 2 ? 27.0f : 21.0f;
    const float spacing = count == 2 ? 56.0f : 40.0f;
    // Centres the row on 64. Three stars get 64 - 40 = 24, then 64 and 104; two get 36 and 92.
    // With one star the spacing drops out.
    float start = 64 - spacing * static_cast<float>(count - 1) * 0.5f;
    for (int i = 0; i < count; ++i) {
        float x = start + spacing * static_cast<float>(i);
        // Lifts the middle star of three, so the group forms a shallow arch.
        float y = count == 3 && i == 1 ? 52.0f : 68.0f;
        // The star is made 4 pixels smaller and then grown by 4, which blunts the points while
        // keeping roughly the wanted radius.
        Shape s = grow(star({x, y}, 5, radius - 4, (radius - 4) * 0.5f), 4);
        CandyStyle style;
        style.outline = count == 1 ? 6.0f : 4.5f;
        style.lip = 0;
        style.shadowDrop = 3;
        drawCandy(c, s, p.yellow, p, style);
    }
}

// Keeps the function, not the shape, so the outline is built each time the picture is drawn.
Picture symbol(const std::string& name, std::function<Shape()> make, float outline = 6) {
    return picture("UI/Symbol_" + name + ".png", 128, 128,
                   [make, outline](Canvas& c, const Palette& p, Lettering&) { drawSymbol(c, make(), p, outline); });
}

Picture foldArrow(bool right) {
    return picture(std::string("Sprites/Arrow_") + (right ? "Right" : "Left") + ".png", 96, 128,
                   [right](Canvas& c, const Palette& p, Lettering&) {
                       Shape arrow = grow(polygon({{22, 62}, {70, 22}, {70, 102}}), 10);
                       // The arrow is designed facing left. Mirroring about 48, the middle of the
                       // 96-pixel width, moves the tip from 22 to 74 and the base from 70 to 26.
                       if (right) arrow = mirroredX(arrow, 48);
                       CandyStyle style;
                       style.lip = 6;
                       drawCandy(c, arrow, p.orange, p, style);
                   });
}

// Alpha scales each layer, including the shadow and the highlight, so one drawing serves both the
// solid and the see-through panel. Layers go from the outside in, and each smaller one leaves a
// rim of the one beneath.
void drawPanel(Canvas& c, const Palette& p, float alpha) {
    Shape body = roundedRect({5, 5}, {123, 121}, 36);
    c.fill(moved(grow(body, 3), {0, 3}), hex(0x2A1408), 0.25f * alpha, 4);
    c.fill(grow(body, 3), withAlpha(p.outline, alpha));
    c.fill(body, withAlpha(p.panelEdge, alpha));
    Shape inner = grow(body, -9);
    c.fill(inner, linear({0, 14}, withAlpha(lighter(p.cream, 0.4f), alpha), {0, 114}, withAlpha(p.cream, alpha)));
    c.fill(band(grow(inner, -3), 2), {1, 1, 1, 0.5f * alpha});
}

void drawSlot(Canvas& c, const Palette& p) {
    Shape body = roundedRect({6, 6}, {122, 122}, 26);
    c.fill(grow(body, 2), darker(p.sand, 0.35f));
    c.fill(body, linear({0, 6}, darker(p.sand, 0.12f), {0, 122}, lighter(p.sand, 0.2f)));
    // A hollow in the sand: the shadow falls from the top edge inwards.
    Shape rim = subtract(body, moved(grow(body, -4), {0, 7}));
    // The cut-out copy is 4 pixels smaller and 7 lower, so the shadow is 4 + 7 = 11 pixels thick
    // at the top and 4 at the sides. At the bottom the copy passes the edge and none is left.
    c.fill(rim, darker(p.sand, 0.3f), 0.6f, 3);
    c.fill(band(grow(body, -2), 2), {1, 1, 1, 0.35f});
}

void drawLoadingBar(Canvas& c, const Palette& p) {
    Shape bar = roundedRect({4, 4}, {508, 44}, 20);
    c.fill(bar, linear({0, 4}, lighter(p.green, 0.35f), {0, 44}, darker(p.green, 0.1f)));
    for (int i = 0; i < 14; ++i) {
        float x = 20.0f + 40.0f * static_cast<float>(i);
        // Slanted stripes, 18 wide and 40 apart, leaning 20 pixels across the bar's height.
        // Clipping keeps them inside the rounded ends.
        c.fill(intersect(bar, polygon({{x, 4}, {x + 18, 4}, {x - 2, 44}, {x - 20, 44}})), {1, 1, 1, 0.18f});
    }
    c.fill(intersect(grow(bar, -4), above(20)), linear({0, 6}, {1, 1, 1, 0.55f}, {0, 20}, {1, 1, 1, 0.05f}));
}

void drawLoadingFrame(Canvas& c, const Palette& p) {
    Shape track = roundedRect({4, 4}, {508, 60}, 24);
    c.fill(moved(track, {0, 3}), hex(0x2A1408), 0.25f, 4);
    c.fill(track, p.outline);
    // Insetting by 5 leaves the outline colour showing as an even rim around the hollow track.
    c.fill(grow(track, -5), linear({0, 8}, darker(p.cream, 0.35f), {0, 56}, darker(p.cream, 0.15f)));
}

void drawNewBadge(Canvas& c, const Palette& p, Lettering& letters) {
    CandyStyle style;
    style.outline = 4;
    style.lip = 5;
    style.shadowDrop = 3;
    drawCandy(c, roundedRect({8, 9}, {120, 53}, 22), p.red, p, style);
    drawSymbol(c, letters.text("NEW", {64, 31}, 30, 1), p, 3);
}

}  // namespace

std::vector<Picture> interfacePictures() {
    std::vector<Picture> list;
    // Null is allowed here because the white flag makes button ignore the pointer.
    list.push_back(button("White", nullptr, true));
    list.push_back(button("Green", &Palette::green));
    list.push_back(button("Yellow", &Palette::yellow));
    list.push_back(button("Orange", &Palette::orange));
    list.push_back(button("Red", &Palette::red));
    list.push_back(button("Blue", &Palette::blue));
    list.push_back(button("Purple", &Palette::purple));
    // Not sliced, since stretching the middle would spoil the circle.
    list.push_back(picture("UI/Button_Round.png", 128, 128, [](Canvas& c, const Palette& p, Lettering&) {
        drawCandy(c, circle({64, 60}, 52), {1, 1, 1, 1}, p);
    }));
    // The corners end 5 + 36 = 41 pixels from the sides and 7 + 36 = 43 from the bottom, inside
    // the 44-pixel border. A larger corner radius in drawPanel would need a larger border here.
    list.push_back(sliced(picture("UI/Panel.png", 128, 128,
                                  [](Canvas& c, const Palette& p, Lettering&) { drawPanel(c, p, 1.0f); }),
                          44));
    list.push_back(sliced(picture("UI/Panel_Holder.png", 128, 128,
                                  [](Canvas& c, const Palette& p, Lettering&) { drawPanel(c, p, 0.8f); }),
                          44));
    list.push_back(sliced(picture("UI/Slot.png", 128, 128, [](Canvas& c, const Palette& p, Lettering&) { drawSlot(c, p); }), 36));
    list.push_back(foldArrow(false));
    list.push_back(foldArrow(true));
    list.push_back(picture("UI/Mark_Locked.png", 128, 128, [](Canvas& c, const Palette& p, Lettering&) { drawLock(c, p); }));
    list.push_back(
        picture("UI/Mark_Completed.png", 128, 128, [](Canvas& c, const Palette& p, Lettering&) { drawCheckBadge(c, p); }));
    list.push_back(picture("UI/New.png", 128, 64, drawNewBadge));
    list.push_back(picture("UI/Lang_EN.png", 128, 128, [](Canvas& c, const Palette& p, Lettering& l) {
        drawLanguage(c, p, l, p.blue, "EN", 50);
    }));
    list.push_back(picture("UI/Lang_KO.png", 128, 128, [](Canvas& c, const Palette& p, Lettering& l) {
        drawLanguage(c, p, l, p.red, "한", 60);
    }));
    // The bar is shown filled from the left (fill amount), not sliced.
    list.push_back(picture("UI/LoadingBar.png", 512, 48, [](Canvas& c, const Palette& p, Lettering&) { drawLoadingBar(c, p); }));
    Picture frame =
        picture("UI/LoadingBar_Frame.png", 512, 64, [](Canvas& c, const Palette& p, Lettering&) { drawLoadingFrame(c, p); });
    // Order is left, bottom, right, top. The track's corners end 4 + 24 = 28 pixels in, and 30
    // above and below leaves 64 - 60 = 4 rows to stretch.
    frame.border = {34, 30, 34, 30};
    list.push_back(frame);
    list.push_back(picture("UI/White.png", 4, 4, [](Canvas& c, const Palette&, Lettering&) {
        // The square reaches one pixel past every side, so the border pixels are fully covered and
        // not softened at the edge.
        c.fill(roundedRect({-1, -1}, {5, 5}, 0), {1, 1, 1, 1});
    }));

    list.push_back(picture("UI/Symbol_Hint.png", 128, 128, drawHint));
    list.push_back(symbol("Menu", [] {
        return unite({capsule({34, 40}, {94, 40}, 9), capsule({34, 64}, {94, 64}, 9), capsule({34, 88}, {94, 88}, 9)});
    }));
    list.push_back(symbol("Back", [] {
        // The curve starts at x 48, inside the arrowhead's base at 20 + 32 = 52, so the two join
        // without a gap.
        return unite(curve({48, 52}, {104, 44}, {108, 102}, {66, 100}, 9), arrowHead({20, 52}, {-1, 0}, 32, 24));
    }));
    list.push_back(symbol("Restart", restartSymbol));
    list.push_back(symbol("Home", homeSymbol));
    list.push_back(symbol("Ok", [] { return polyline({{32, 66}, {54, 88}, {98, 40}}, 11); }));
    list.push_back(symbol("Close", [] { return unite(capsule({38, 38}, {90, 90}, 11), capsule({90, 38}, {38, 90}, 11)); }));
    list.push_back(symbol("Park", footprintSymbol));
    list.push_back(symbol("PutAll", putAllSymbol));
    list.push_back(symbol("EjectAll", ejectAllSymbol));
    list.push_back(symbol("SoundOn", soundOnSymbol));
    list.push_back(symbol("SoundOff", soundOffSymbol));
    list.push_back(symbol("Up", [] { return polyline({{30, 78}, {64, 44}, {98, 78}}, 12); }));
    list.push_back(symbol("Down", [] { return polyline({{30, 50}, {64, 84}, {98, 50}}, 12); }));
    for (int stars = 1; stars <= 3; ++stars) {
        static const char* names[] = {"Easy", "Normal", "Hard"};
        // stars is captured by value because the drawing runs after the loop has ended. One star
        // stands for Easy and three for Hard.
        list.push_back(picture(std::string("UI/Symbol_") + names[stars - 1] + ".png", 128, 128,
                               [stars](Canvas& c, const Palette& p, Lettering&) { drawStars(c, p, stars); }));
    }
    return list;
}

}  // namespace assetgen
