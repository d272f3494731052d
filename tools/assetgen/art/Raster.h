#pragma once
// A small 2D vector rasterizer for the game's pictures. Every shape is a signed distance
// function (negative inside, in design units), so edges come out anti-aliased, outlines are
// grown copies of a shape, and soft shadows and glows are the same shapes with a wide edge.
// Design units map to pixels through the canvas transform (offset + uniform scale), which lets
// one drawing be reused at another size (the app icon reuses the title's head).
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace assetgen::raster {

using glm::vec2;

// A colour with straight (not premultiplied) alpha, components 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};
Rgba hex(uint32_t rgb, float alpha = 1.0f);  // 0xRRGGBB
Rgba mix(const Rgba& a, const Rgba& b, float t);
Rgba withAlpha(Rgba c, float alpha);
Rgba lighter(const Rgba& c, float amount);  // towards white
Rgba darker(const Rgba& c, float amount);   // towards black

struct Box {
    vec2 lo{std::numeric_limits<float>::max()};
    vec2 hi{-std::numeric_limits<float>::max()};
    bool empty() const { return lo.x > hi.x || lo.y > hi.y; }
    Box grown(float by) const;
    Box united(const Box& o) const;
    // 0 inside; otherwise the distance from p to the box.
    float distanceTo(vec2 p) const;
};

class Shape {
public:
    using Fn = std::function<float(vec2)>;
    Shape() = default;  // empty: nothing inside
    Shape(Fn fn, Box box);
    float distance(vec2 p) const;
    const Box& box() const { return m_box; }
    bool empty() const { return !m_fn || m_box.empty(); }

private:
    std::shared_ptr<const Fn> m_fn;
    Box m_box;
};

// Primitives.
Shape circle(vec2 centre, float radius);
Shape ellipse(vec2 centre, vec2 radii, float degrees = 0);
Shape roundedRect(vec2 lo, vec2 hi, float radius);
Shape capsule(vec2 a, vec2 b, float radius);
// A capsule whose radius changes from ra at a to rb at b (a tapering limb or horn).
Shape taperedCapsule(vec2 a, float ra, vec2 b, float rb);
Shape polygon(std::vector<vec2> points);
Shape polyline(const std::vector<vec2>& points, float radius);
// A cubic curve drawn as a stroke of the given radius.
Shape curve(vec2 p0, vec2 p1, vec2 p2, vec2 p3, float radius);
Shape ring(vec2 centre, float radius, float width);
Shape star(vec2 centre, int points, float outer, float inner, float degrees = 0);
// A distance grid (e.g. of rendered text): `values` are distances in design units at the
// centres of w x h cells of `cell` design units starting at `origin`.
Shape sampledField(std::vector<float> values, int w, int h, vec2 origin, float cell);

// Combinations.
Shape unite(const Shape& a, const Shape& b);
Shape unite(const std::vector<Shape>& shapes);
Shape smoothUnite(const Shape& a, const Shape& b, float blend);  // an organic blend of two
Shape subtract(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape grow(const Shape& a, float by);  // by > 0 grows (rounding corners), < 0 shrinks
Shape band(const Shape& a, float width);  // the outline of a: a ribbon `width` wide on its edge
Shape moved(const Shape& a, vec2 by);
Shape rotated(const Shape& a, float degrees, vec2 around);  // clockwise on the picture
Shape scaled(const Shape& a, float factor, vec2 around);
Shape mirroredX(const Shape& a, float axisX);

// What a shape is filled with, as a function of the design-space position.
using Paint = std::function<Rgba(vec2)>;
Paint solid(Rgba c);
Paint linear(vec2 p0, Rgba c0, vec2 p1, Rgba c1);
Paint radial(vec2 centre, float radius, Rgba inner, Rgba outer);

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }

    // pixel = offset + rotate(design, degrees) * scale; degrees turn clockwise on the picture
    // (its y axis points down).
    void setTransform(vec2 offset, float scale, float degrees = 0);
    void resetTransform() { setTransform(vec2(0), 1.0f); }

    // `softness` widens the edge to that many pixels either side (shadows, glows).
    void fill(const Shape& shape, const Paint& paint, float opacity = 1.0f, float softness = 0.0f);
    void fill(const Shape& shape, Rgba colour, float opacity = 1.0f, float softness = 0.0f);
    // Draws another canvas of the same size over this one.
    void composite(const Canvas& over, float opacity = 1.0f);

    Rgba pixel(int x, int y) const;  // straight alpha
    std::vector<uint8_t> rgba8() const;

private:
    int m_width;
    int m_height;
    vec2 m_offset{0};
    float m_scale = 1;
    float m_degrees = 0;
    std::vector<float> m_premultiplied;  // r, g, b, a per pixel
};

}  // namespace assetgen::raster
