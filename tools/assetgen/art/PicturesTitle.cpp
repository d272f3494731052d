// The title screen's friendly dinosaur (head and separate lower jaw), the title lettering and
// the app icon.
#include <cmath>

#include "art/Drawing.h"
#include "art/Pictures.h"

namespace assetgen {

using namespace raster;

namespace {

// Must agree with kJawTop and TitleLayout. The hinge falls at head row 192 + 94 + 74 = 360, so the
// shut jaw's upper edge lies at 360 - 168 + 156 = 348, two rows above this line and hidden behind
// the head. Moving one value alone can open a gap.
constexpr float kMouthLine = 350;  // head picture row where the upper jaw ends
constexpr float kJawTop = 156;     // jaw picture row of the lower jaw's upper edge

// The head faces left: turning the jaw anticlockwise about its hinge (behind, on the right)
// opens the mouth. The jaw is drawn behind the head.
Shape headShape() {
    Shape cranium = ellipse({338, 172}, {142, 124});
    Shape snout = unite(ellipse({176, 262}, {146, 84}, -6), roundedRect({34, 270}, {380, 380}, 64));
    Shape brow = circle({300, 118}, 66);
    // The cut at the mouth line comes before the neck is joined, because the neck reaches down to
    // row 290 + 70 = 360 and would otherwise be cut flat as well.
    Shape upper = intersect(smoothUnite(smoothUnite(cranium, snout, 70), brow, 40), above(kMouthLine));
    Shape neck = taperedCapsule({402, 226}, 88, {420, 290}, 70);
    return smoothUnite(upper, neck, 30);
}

Shape jawShape() {
    Shape bar = roundedRect({24, kJawTop}, {372, kJawTop + 44}, 22);
    Shape chin = ellipse({236, kJawTop + 44}, {148, 62}, 3);
    // The chin ellipse rises to about row 200 - 62 = 138, above the jaw's edge at 156, so the
    // joined shape is trimmed to keep that edge straight.
    return intersect(smoothUnite(bar, chin, 30), below(kJawTop));
}

// The inside of the mouth: a wedge from the hinge that fills the gap as the jaw swings open
// (while the mouth is shut it lies behind the head).
Shape mouthShape() {
    // Angles are measured from straight left, positive upwards. The wedge belongs to the jaw
    // picture and turns with it: at 16 degrees open its 30-degree edge still points 14 degrees
    // above level, so the gap stays filled. Opening much beyond 30 degrees would need a taller
    // wedge.
    const vec2 apex(TitleLayout::kHingeX, TitleLayout::kHingeY - 18);
    auto towards = [&](float degrees) {
        float r = glm::radians(degrees);
        return apex + 320.0f * vec2(-std::cos(r), -std::sin(r));
    };
    Shape wedge = polygon({apex, towards(-4), towards(10), towards(20), towards(30)});
    // The corners lie 320 from the apex and the circle cuts at 290, so the front becomes a smooth
    // arc. Its highest point is row 150 - 290 * sin(30) = 5, just inside the picture.
    return intersect(wedge, circle(apex, 290));
}

void drawCrest(Canvas& c, const Palette& p) {
    const vec2 spikes[][3] = {{{356, 58}, {386, 16}, {404, 68}},
                              {{414, 86}, {454, 56}, {454, 114}},
                              {{448, 140}, {490, 128}, {474, 180}}};
    // The base corners lie inside the cranium. drawHead paints the head afterwards, which hides
    // them and leaves the tips showing.
    for (const auto& s : spikes) {
        Shape spike = grow(polygon({s[0], s[1], s[2]}), 8);
        CandyStyle style;
        style.outline = 5;
        style.lip = 0;
        style.shadow = false;
        drawCandy(c, spike, p.dinoCrest, p, style);
    }
}

// Every part is placed relative to the centre and painted from back to front, so the eye can be
// moved by changing that one point. The pupil sits left of the middle, towards the snout.
void drawEye(Canvas& c, const Palette& p, vec2 centre) {
    Shape white = ellipse(centre, {44, 50});
    c.fill(grow(white, 6), p.outline);
    c.fill(white, linear(centre - vec2(0, 50), {1, 1, 1, 1}, centre + vec2(0, 50), hex(0xE9EEF2)));
    vec2 pupil = centre + vec2(-12, 8);
    c.fill(circle(pupil, 27), hex(0x2B1A12));
    c.fill(circle(pupil + vec2(-9, -10), 10), {1, 1, 1, 1});
    c.fill(circle(pupil + vec2(9, 11), 4.5f), {1, 1, 1, 0.9f});
    // A kind, raised brow.
    c.fill(curve(centre + vec2(-50, -58), centre + vec2(-20, -82), centre + vec2(26, -82), centre + vec2(50, -62), 8),
           p.outline);
}

void drawTeeth(Canvas& c, const Palette& p, float y, float direction, std::initializer_list<float> xs, float size) {
    for (float x : xs) {
        Shape tooth = grow(polygon({{x - size, y}, {x + size, y}, {x, y + direction * size * 1.5f}}), 2.5f);
        c.fill(grow(tooth, 3), p.outline);
        c.fill(tooth, hex(0xFFFDF4));
    }
}

// The order matters: the crest goes under the head, markings go over the skin, and the teeth come
// last so that their bases overlap the edge of the mouth.
void drawHead(Canvas& c, const Palette& p) {
    Shape head = headShape();
    drawCrest(c, p);
    CandyStyle style;
    style.outline = 8;
    style.lip = 0;
    style.gloss = 0.3f;
    style.shadowDrop = 6;
    drawCandy(c, head, p.dinoSkin, p, style);
    // The pale throat, and a lighter lip along the mouth.
    c.fill(intersect(head, ellipse({448, 350}, {52, 86}, -12)), linear({0, 270}, p.dinoBelly, {0, 384}, darker(p.dinoBelly, 0.06f)));
    // Only the first entry spells out its type; the others are converted to it. Clipping against
    // the head keeps a spot from spilling over the outline if it is moved near the edge.
    for (auto [x, y, r] : {std::tuple{388.0f, 96.0f, 16.0f}, {424.0f, 150.0f, 12.0f}, {360.0f, 210.0f, 14.0f},
                           {228.0f, 206.0f, 11.0f}, {396.0f, 262.0f, 10.0f}})
        c.fill(intersect(head, circle({x, y}, r)), p.dinoSpots, 0.8f);
    c.fill(ellipse({86, 226}, {13, 8}, -20), darker(p.dinoSkin, 0.5f));
    c.fill(ellipse({262, 292}, {32, 18}), lighter(p.pink, 0.2f), 0.8f, 5);
    c.fill(curve({302, 318}, {318, 314}, {330, 302}, {336, 288}, 5), p.outline, 0.9f);
    drawEye(c, p, {300, 160});
    drawTeeth(c, p, kMouthLine - 3, 1, {84, 124, 164, 204, 244}, 11);
}

// The mouth's inside is painted first so that the jaw covers its lower part. The tongue and teeth
// follow, standing up from the jaw's edge.
void drawJaw(Canvas& c, const Palette& p) {
    Shape mouth = mouthShape();
    c.fill(mouth, radial({TitleLayout::kHingeX, TitleLayout::kHingeY}, 300, hex(0x4E1A24), hex(0x8E3042)));
    CandyStyle style;
    style.outline = 8;
    style.lip = 10;
    style.gloss = 0;
    style.shadowDrop = 6;
    Shape jaw = jawShape();
    drawCandy(c, jaw, p.dinoSkin, p, style);
    c.fill(intersect(jaw, below(kJawTop + 28)), linear({0, kJawTop + 28}, p.dinoBelly, {0, kJawTop + 100}, darker(p.dinoBelly, 0.12f)));
    // Softens the seam where the belly colour begins, 28 rows below the jaw's edge. The clip keeps
    // the band off the outline.
    c.fill(intersect(jaw, band(below(kJawTop + 28), 3)), darker(p.dinoSkin, 0.15f), 0.5f);
    // The ellipse spans rows 138 to 178 but is cut at 160, so the tongue rises behind the edge and
    // does not cover the jaw's front.
    Shape tongue = intersect(ellipse({190, kJawTop + 2}, {96, 20}), above(kJawTop + 4));
    c.fill(grow(tongue, 3), darker(p.pink, 0.45f));
    c.fill(tongue, linear({0, kJawTop - 18}, lighter(p.pink, 0.2f), {0, kJawTop}, p.pink));
    // With the mouth shut, jaw x plus 36 gives head x, so these teeth fall at 98, 140 and 182,
    // between the upper ones at 84, 124, 164 and 204.
    drawTeeth(c, p, kJawTop + 3, -1, {62, 104, 146}, 10);
}

// Each letter its own colour, slightly turned and bobbing, like toy blocks.
void drawTitle(Canvas& c, const Palette& p, Lettering& letters) {
    const std::string text = "Fossil Puzzle";
    std::vector<Shape> shapes = letters.letters(text, {512, 160}, 146, 2);
    const Rgba colours[] = {p.orange, p.yellow, p.green, p.blue, p.red, p.purple};
    std::vector<Shape> placed;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const Box& b = shapes[i].box();
        vec2 centre = (b.lo + b.hi) * 0.5f;
        // Signs alternate while the size cycles through 3, 4 and 5 degrees, giving -3, 4, -5, 3,
        // -4, 5 before it repeats.
        float wobble = (i % 2 == 0 ? -1.0f : 1.0f) * (3.0f + static_cast<float>(i % 3));
        float bob = std::sin(static_cast<float>(i) * 1.3f) * 9.0f;
        // Each letter turns about the middle of its own box before it is shifted, so turning does
        // not move it along the line.
        placed.push_back(moved(rotated(shapes[i], wobble, centre), {0, bob}));
    }
    // The borders are drawn around the joined word, before any letter. Bordering letters one by
    // one would paint a wide border over the neighbour already drawn.
    Shape all = unite(placed);
    c.fill(moved(grow(all, 20), {0, 10}), hex(0x2A1408), 0.35f, 10);
    c.fill(grow(all, 20), p.outline);
    c.fill(grow(all, 11), {1, 1, 1, 1});
    for (size_t i = 0; i < placed.size(); ++i) {
        Rgba base = colours[i % 6];
        // Uses the box after turning and bobbing, so the gradient and the gloss on the top 40
        // percent follow the letter.
        const Box& b = placed[i].box();
        c.fill(grow(placed[i], 3), p.outline);
        c.fill(placed[i], linear({0, b.lo.y}, lighter(base, 0.3f), {0, b.hi.y}, darker(base, 0.1f)));
        c.fill(intersect(grow(placed[i], -5), above(b.lo.y + (b.hi.y - b.lo.y) * 0.4f)), {1, 1, 1, 0.35f});
    }
}

void drawBone(Canvas& c, const Palette& p, vec2 a, vec2 b, float r) {
    // a and b must differ, because a zero-length direction cannot be normalised. The knobs sit
    // 0.9r to each side with radius 1.05r, so the two at each end overlap on the axis.
    vec2 d = glm::normalize(b - a), side(-d.y, d.x);
    Shape bone = unite({capsule(a, b, r), circle(a + side * r * 0.9f, r * 1.05f), circle(a - side * r * 0.9f, r * 1.05f),
                        circle(b + side * r * 0.9f, r * 1.05f), circle(b - side * r * 0.9f, r * 1.05f)});
    CandyStyle style;
    style.outline = 5;
    style.lip = 4;
    style.shadowDrop = 3;
    drawCandy(c, bone, lighter(p.bone, 0.25f), p, style);
}

// Draws the jaw with its hinge at `hingePixel`, turned open by `openDegrees` (anticlockwise on
// screen, as the title scene turns it).
void drawJawAt(Canvas& c, const Palette& p, vec2 hingePixel, float scale, float openDegrees) {
    const vec2 hinge(TitleLayout::kHingeX, TitleLayout::kHingeY);
    const float r = glm::radians(-openDegrees);
    // The canvas turns about the origin, not the hinge. This finds where the turn takes the hinge,
    // and the offset then brings it to hingePixel. With scale 1, no opening and the head at {0,
    // 0}, the offset is {366 - 330, 360 - 168} = {36, 192}.
    vec2 turned(hinge.x * std::cos(r) - hinge.y * std::sin(r), hinge.x * std::sin(r) + hinge.y * std::cos(r));
    c.setTransform(hingePixel - turned * scale, scale, -openDegrees);
    drawJaw(c, p);
    c.resetTransform();
}

void drawHeadWithJaw(Canvas& c, const Palette& p, vec2 headTopLeft, float scale, float openDegrees) {
    // The jaw must come first so the head hides its hinge and the inside of the mouth. The hinge
    // offset is in head pixels and needs scaling: at 0.4 it is {146.4, 144} from the head's
    // corner.
    drawJawAt(c, p, headTopLeft + TitleLayout::hingeInHead() * scale, scale, openDegrees);
    c.setTransform(headTopLeft, scale);
    drawHead(c, p);
    c.resetTransform();
}

void drawIcon(Canvas& c, const Palette& p) {
    Shape tile = roundedRect({4, 4}, {252, 252}, 56);
    c.fill(tile, linear({0, 4}, hex(0x8FD6FF), {0, 252}, hex(0xFFE7A8)));
    // The ellipse is centred below the tile, so only its top, from row 200 down, shows as ground.
    // Clipping keeps it within the tile's rounded corners.
    c.fill(intersect(tile, ellipse({128, 300}, {210, 100})), p.sand);
    c.fill(intersect(tile, circle({214, 46}, 26)), hex(0xFFE066), 0.9f);
    drawBone(c, p, {62, 220}, {194, 220}, 14);
    drawHeadWithJaw(c, p, {22, 18}, 0.4f, 16);
}

}  // namespace

void drawTitleHead(Canvas& canvas, const Palette& palette) { drawHead(canvas, palette); }
void drawTitleJaw(Canvas& canvas, const Palette& palette) { drawJaw(canvas, palette); }

void drawTitlePreview(Canvas& canvas, const Palette& palette, float openDegrees, vec2 headTopLeft) {
    drawHeadWithJaw(canvas, palette, headTopLeft, 1.0f, openDegrees);
}

std::vector<Picture> titlePictures() {
    std::vector<Picture> list;
    Picture head;
    head.path = "Title/Head.png";
    head.width = TitleLayout::kHeadWidth;
    head.height = TitleLayout::kHeadHeight;
    // A braced list of pairs that start with a string becomes a JSON object; the inner number
    // pairs become arrays.
    head.layout = {{"pivot", {0.5, 0.5}}, {"anchoredPosition", {0, TitleLayout::kHeadAnchorY}}};
    head.draw = [](Canvas& c, const Palette& p, Lettering&) { drawHead(c, p); };
    list.push_back(head);

    Picture jaw;
    jaw.path = "Title/Jaw.png";
    jaw.width = TitleLayout::kJawWidth;
    jaw.height = TitleLayout::kJawHeight;
    // Pivot with y up, as the canvas layout counts it. The jaw goes behind the head: the inside
    // of its mouth is hidden there until the jaw swings open.
    const double pivotX = std::round(1e4 * TitleLayout::kHingeX / TitleLayout::kJawWidth) / 1e4;
    // Rounded to four decimals to keep the manifest tidy. Subtracting from 1 turns the row into a
    // height: 1 - 168 / 304 gives 0.4474, and x above gives 330 / 384 = 0.8594.
    const double pivotY = std::round(1e4 * (1.0 - TitleLayout::kHingeY / TitleLayout::kJawHeight)) / 1e4;
    jaw.layout = {{"pivot", {pivotX, pivotY}},
                  {"anchoredPosition", {TitleLayout::kJawAnchorX, TitleLayout::kJawAnchorY}},
                  {"behind", "Title/Head.png"}};
    jaw.draw = [](Canvas& c, const Palette& p, Lettering&) { drawJaw(c, p); };
    list.push_back(jaw);

    Picture title;
    title.path = "Title/Title.png";
    title.width = 1024;
    title.height = 320;
    // drawTitle already has the signature that draw expects, so it needs no wrapper. It centres
    // the word on {512, 160}, half this picture's size.
    title.draw = drawTitle;
    list.push_back(title);

    Picture icon;
    icon.path = "Icon/AppIcon.png";
    icon.width = 256;
    icon.height = 256;
    icon.draw = [](Canvas& c, const Palette& p, Lettering&) { drawIcon(c, p); };
    list.push_back(icon);
    return list;
}

}  // namespace assetgen
