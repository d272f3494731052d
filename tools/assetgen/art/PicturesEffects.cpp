// The touch ring, the glow behind new things and the particle textures. These are light and
// mostly white so that the effect's own colour tints them.
#include <cmath>

#include "art/Drawing.h"
#include "art/Pictures.h"

namespace assetgen {

using namespace raster;

namespace {

// A fixed pseudo-random sequence, so the smoke puffs come out the same on every run.
float hash01(int i) {
    // Unsigned arithmetic wraps on overflow, so the bits are the same on every run. The low 24
    // bits fit a float exactly, and the result lies between 0 and 1 with both ends possible.
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 0x9E3779B9u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void drawRing(Canvas& c) {
    c.fill(ring({128, 128}, 104, 22), {1, 1, 1, 0.35f}, 1.0f, 10);
    c.fill(ring({128, 128}, 104, 16), {1, 1, 1, 1});
    c.fill(ring({128, 128}, 98, 3), {1, 1, 1, 0.5f}, 1.0f, 2);
}

void drawGlow(Canvas& c, const Palette& p) {
    const vec2 centre(128, 128);
    Rgba warm = lighter(p.yellow, 0.3f);
    for (int i = 0; i < 12; ++i) {
        float a = glm::radians(30.0f * static_cast<float>(i));
        vec2 d(std::cos(a), std::sin(a));
        // Each ray narrows outwards and ends 108 + 4 = 112 pixels from the centre, which leaves 16
        // pixels for its softened rim inside the 256-pixel picture.
        c.fill(taperedCapsule(centre + d * 20.0f, 16, centre + d * 108.0f, 4), withAlpha(warm, 0.45f), 1.0f, 8);
    }
    // Drawn last to cover the crowded inner ends of the rays. The gradient reaches zero alpha at
    // 70, the disc's own radius, so the disc shows no hard edge.
    c.fill(circle(centre, 70), radial(centre, 70, withAlpha(lighter(warm, 0.5f), 0.95f), withAlpha(warm, 0.0f)), 1.0f,
           12);
}

void drawFire(Canvas& c) {
    const vec2 centre(64, 72);
    // y points down, so the taper from row 72 to row 14 runs upwards and forms the flame's tip.
    Shape flame = smoothUnite(circle(centre, 40), taperedCapsule(centre, 34, {64, 14}, 6), 18);
    c.fill(grow(flame, 6), radial(centre, 62, {1.0f, 0.62f, 0.2f, 0.8f}, {1.0f, 0.35f, 0.1f, 0.0f}), 1.0f, 16);
    c.fill(flame, radial(centre + vec2(0, 6), 48, {1.0f, 0.97f, 0.8f, 1.0f}, {1.0f, 0.62f, 0.18f, 0.0f}), 1.0f, 12);
}

void drawSmoke(Canvas& c) {
    std::vector<Shape> puffs;
    // The offsets 0, 20 and 40 give angle, radius and reach separate hash inputs. A puff extends
    // at most 32 + 26 = 58 pixels from the middle, so it stays inside the 64 available.
    for (int i = 0; i < 8; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / 8.0f + hash01(i) * 0.5f;
        float r = 16.0f + hash01(i + 20) * 10.0f;
        float reach = 24.0f + hash01(i + 40) * 8.0f;
        puffs.push_back(circle(vec2(64, 64) + reach * vec2(std::cos(a), std::sin(a)), r));
    }
    // Closes the hole in the middle: a puff of radius 16 at reach 32 comes no nearer than 16
    // pixels to the centre.
    puffs.push_back(circle({64, 64}, 32));
    Shape cloud = unite(puffs);
    c.fill(cloud, radial({56, 54}, 64, {1, 1, 1, 1}, {0.86f, 0.86f, 0.88f, 0.85f}), 1.0f, 6);
    // Shading inside the puff so it reads as round.
    c.fill(intersect(cloud, circle({80, 84}, 44)), {0.66f, 0.66f, 0.7f, 0.35f}, 1.0f, 14);
    c.fill(circle({50, 46}, 14), {1, 1, 1, 0.6f}, 1.0f, 10);
}

void drawSpark(Canvas& c) {
    const vec2 centre(32, 32);
    c.fill(circle(centre, 22), radial(centre, 22, {1, 0.95f, 0.7f, 0.7f}, {1, 0.8f, 0.4f, 0}), 1.0f, 6);
    // Two tapers meet at their thick ends, so the streak is widest in the middle. The upright
    // streak below is shorter, 44 pixels against 56.
    c.fill(unite(taperedCapsule({4, 32}, 1, centre, 5), taperedCapsule(centre, 5, {60, 32}, 1)), {1, 1, 0.9f, 1}, 1.0f, 1.5f);
    c.fill(unite(taperedCapsule({32, 10}, 1, centre, 3.5f), taperedCapsule(centre, 3.5f, {32, 54}, 1)), {1, 1, 0.9f, 1},
           1.0f, 1.5f);
    c.fill(circle(centre, 6), {1, 1, 1, 1}, 1.0f, 2);
}

void drawStar(Canvas& c, const Palette& p) {
    const vec2 centre(64, 66);
    c.fill(circle(centre, 56), radial(centre, 56, withAlpha(lighter(p.yellow, 0.5f), 0.6f), withAlpha(p.yellow, 0)), 1.0f,
           10);
    Shape s = grow(star(centre, 5, 40, 19), 5);
    c.fill(s, linear({0, 20}, {1, 1, 0.85f, 1}, {0, 110}, lighter(p.yellow, 0.2f)));
    c.fill(intersect(grow(s, -6), above(58)), {1, 1, 1, 0.5f});
}

Picture effect(std::string path, int size, std::function<void(Canvas&, const Palette&, Lettering&)> draw) {
    Picture p;
    p.path = std::move(path);
    p.width = p.height = size;
    p.draw = std::move(draw);
    return p;
}

}  // namespace

// The drawers use fixed pixel coordinates, so each size must match its drawer: drawRing is centred
// on 128 and needs 256, drawSpark on 32 and needs 64. Changing a size here does not rescale the
// drawing.
std::vector<Picture> effectPictures() {
    return {effect("UI/Ring.png", 256, [](Canvas& c, const Palette&, Lettering&) { drawRing(c); }),
            effect("UI/Glow.png", 256, [](Canvas& c, const Palette& p, Lettering&) { drawGlow(c, p); }),
            effect("Particles/Fire.png", 128, [](Canvas& c, const Palette&, Lettering&) { drawFire(c); }),
            effect("Particles/Smoke.png", 128, [](Canvas& c, const Palette&, Lettering&) { drawSmoke(c); }),
            effect("Particles/Spark.png", 64, [](Canvas& c, const Palette&, Lettering&) { drawSpark(c); }),
            effect("Particles/Star.png", 128, [](Canvas& c, const Palette& p, Lettering&) { drawStar(c, p); })};
}

}  // namespace assetgen
