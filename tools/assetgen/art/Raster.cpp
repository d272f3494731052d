/*
 * Builds pictures from distance functions and paints them into a buffer of float pixels. A Shape
 * pairs a function with a bounding box, and combining shapes wraps the inputs in a new function,
 * so a drawing is a tree that is evaluated afresh at the pixels a fill visits. The box limits
 * which pixels those are, so it must enclose everything the function counts as inside. Fills and
 * composites blend onto what the canvas already holds, so their order matters, and the transform
 * has to be set before the fills it should affect.
 */
#include "art/Raster.h"

#include <algorithm>
#include <cmath>

namespace assetgen::raster {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

vec2 rotate(vec2 p, float degrees) {
    float r = glm::radians(degrees);
    float c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

Box boxOf(const std::vector<vec2>& points) {
    Box b;
    for (vec2 p : points) {
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
    }
    return b;
}

// Maps all four corners, because after a rotation any of them can be the outermost: a 2 x 2 box
// turned by 45 degrees needs one about 2.83 wide. An empty box is passed through, since its
// corners are huge sentinel values that must not be mapped.
Box transformedBox(const Box& b, const std::function<vec2(vec2)>& map) {
    if (b.empty()) return b;
    return boxOf({map(b.lo), map(b.hi), map({b.lo.x, b.hi.y}), map({b.hi.x, b.lo.y})});
}

float segmentDistance(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float len2 = glm::dot(ba, ba);
    // h is the position of the nearest point along the segment, from 0 at a to 1 at b. When both
    // ends coincide it stays 0, which avoids dividing by zero and gives the distance to that
    // point.
    float h = len2 > 0 ? clamp01(glm::dot(pa, ba) / len2) : 0.0f;
    return glm::length(pa - ba * h);
}

}  // namespace

Rgba hex(uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

// t is not clamped here, so values outside 0..1 extrapolate. The gradient paints clamp it before
// calling.
Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba withAlpha(Rgba c, float alpha) {
    c.a = alpha;
    return c;
}

// The target colour takes the alpha of c, so only the colour channels move and transparency is
// kept.
Rgba lighter(const Rgba& c, float amount) { return mix(c, {1, 1, 1, c.a}, amount); }
Rgba darker(const Rgba& c, float amount) { return mix(c, {0, 0, 0, c.a}, amount); }

Box Box::grown(float by) const {
    if (empty()) return *this;
    Box b{lo - vec2(by), hi + vec2(by)};
    // A negative amount can push lo past hi. That result becomes the default empty box.
    return b.empty() ? Box{} : b;
}

Box Box::united(const Box& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {glm::min(lo, o.lo), glm::max(hi, o.hi)};
}

float Box::distanceTo(vec2 p) const {
    if (empty()) return std::numeric_limits<float>::max();
    vec2 d = glm::max(glm::max(lo - p, p - hi), vec2(0));
    return glm::length(d);
}

// The function sits behind a shared pointer, so copying a Shape shares it. That keeps it cheap for
// the combining functions to capture their inputs by value.
Shape::Shape(Fn fn, Box box) : m_fn(std::make_shared<const Fn>(std::move(fn))), m_box(box) {}

float Shape::distance(vec2 p) const {
    // An empty shape is infinitely far away for practical purposes, so taking a minimum with it
    // changes nothing. A shape with an inverted box, such as a circle of negative radius, also
    // counts as empty.
    if (empty()) return std::numeric_limits<float>::max();
    return (*m_fn)(p);
}

Shape circle(vec2 centre, float radius) {
    return {[=](vec2 p) { return glm::length(p - centre) - radius; }, Box{centre - vec2(radius), centre + vec2(radius)}};
}

Shape ellipse(vec2 centre, vec2 radii, float degrees) {
    // The radii are divisors below, so they are kept above zero.
    radii = glm::max(radii, vec2(1e-3f));
    // The larger radius in both directions covers the ellipse at every angle, so the box need not
    // be worked out from the rotation.
    float reach = std::max(radii.x, radii.y);
    return {[=](vec2 p) {
                vec2 q = rotate(p - centre, -degrees);
                // A close approximation of the distance to an ellipse, exact on its edge.
                float k0 = glm::length(q / radii);
                float k1 = glm::length(q / (radii * radii));
                // At the centre k1 is 0 and the quotient undefined, so the depth there is given
                // directly as the smaller radius.
                if (k1 < 1e-6f) return -std::min(radii.x, radii.y);
                return k0 * (k0 - 1.0f) / k1;
            },
            Box{centre - vec2(reach), centre + vec2(reach)}};
}

Shape roundedRect(vec2 lo, vec2 hi, float radius) {
    vec2 centre = (lo + hi) * 0.5f;
    vec2 half = glm::abs(hi - lo) * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    return {[=](vec2 p) {
                // Measures against the rectangle shrunk by the radius, then takes the radius off
                // again, which rounds the corners. For a 10 x 4 rectangle from (0, 0) with radius
                // 1, the point (12, 2) gives q = (3, -1), a length of 3 and a distance of 2.
                // Inside the shrunk rectangle the length is 0 and the larger, negative component
                // supplies the depth.
                vec2 q = glm::abs(p - centre) - half + vec2(radius);
                return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            },
            Box{centre - half, centre + half}};
}

Shape capsule(vec2 a, vec2 b, float radius) {
    return {[=](vec2 p) { return segmentDistance(p, a, b) - radius; },
            Box{glm::min(a, b) - vec2(radius), glm::max(a, b) + vec2(radius)}};
}

Shape taperedCapsule(vec2 a, float ra, vec2 b, float rb) {
    float h = glm::length(b - a);
    // If one end circle contains the other there are no sides to draw, and the square root below
    // could get a negative argument. The larger circle is then the whole shape.
    if (h <= std::abs(ra - rb) + 1e-4f) return ra > rb ? circle(a, ra) : circle(b, rb);
    vec2 axis = (b - a) / h;
    vec2 side(axis.y, -axis.x);
    float slope = (ra - rb) / h;
    float along = std::sqrt(1.0f - slope * slope);
    Box box{glm::min(a - vec2(ra), b - vec2(rb)), glm::max(a + vec2(ra), b + vec2(rb))};
    return {[=](vec2 p) {
                vec2 d = p - a;
                // The shape is symmetric about its axis, so the point is folded onto one side: q.x
                // is the distance from the axis, q.y the position along it from a.
                vec2 q(std::abs(glm::dot(d, side)), glm::dot(d, axis));
                // k tells which part is nearest: below 0 the circle at a, above along * h the
                // circle at b, otherwise the straight side. With ra 3, rb 1 and h 10, slope is
                // 0.2; a point 5 beside a has k = -1 and so distance 5 - 3 = 2.
                float k = glm::dot(q, vec2(-slope, along));
                if (k < 0) return glm::length(q) - ra;
                if (k > along * h) return glm::length(q - vec2(0, h)) - rb;
                return glm::dot(q, vec2(along, slope)) - ra;
            },
            box};
}

Shape polygon(std::vector<vec2> points) {
    if (points.size() < 3) return {};
    // The box must be computed before the points are moved into the function below.
    Box box = boxOf(points);
    return {[pts = std::move(points)](vec2 p) {
                // Distances stay squared through the loop, so a single square root at the end is
                // enough.
                float d = glm::dot(p - pts[0], p - pts[0]);
                float sign = 1.0f;
                for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                    vec2 e = pts[j] - pts[i];
                    vec2 w = p - pts[i];
                    float len2 = glm::dot(e, e);
                    vec2 b = w - e * (len2 > 0 ? clamp01(glm::dot(w, e) / len2) : 0.0f);
                    d = std::min(d, glm::dot(b, b));
                    // Each edge that a horizontal ray from p crosses flips the sign, so an odd
                    // number of crossings means inside and the winding direction does not matter.
                    // One comparison includes equality and the other does not, so a vertex shared
                    // by two edges is not counted twice.
                    bool c1 = p.y >= pts[i].y, c2 = p.y < pts[j].y, c3 = e.x * w.y > e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
                }
                return sign * std::sqrt(d);
            },
            box};
}

Shape polyline(const std::vector<vec2>& points, float radius) {
    if (points.empty()) return {};
    // A single point has no segments, and the loop below would report it as infinitely far away.
    if (points.size() == 1) return circle(points[0], radius);
    Box box = boxOf(points).grown(radius);
    return {[pts = points, radius](vec2 p) {
                float d = std::numeric_limits<float>::max();
                for (size_t i = 0; i + 1 < pts.size(); ++i) d = std::min(d, segmentDistance(p, pts[i], pts[i + 1]));
                return d - radius;
            },
            box};
}

// Evaluates the cubic Bezier polynomial at 25 evenly spaced values of t and strokes the 24
// straight pieces between them. The ends fall on p0 and p3, while p1 and p2 only pull the curve
// towards them.
Shape curve(vec2 p0, vec2 p1, vec2 p2, vec2 p3, float radius) {
    constexpr int kSteps = 24;
    std::vector<vec2> pts;
    for (int i = 0; i <= kSteps; ++i) {
        float t = static_cast<float>(i) / kSteps, u = 1 - t;
        pts.push_back(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
    }
    return polyline(pts, radius);
}

Shape ring(vec2 centre, float radius, float width) {
    float half = width * 0.5f;
    return {[=](vec2 p) { return std::abs(glm::length(p - centre) - radius) - half; },
            Box{centre - vec2(radius + half), centre + vec2(radius + half)}};
}

Shape star(vec2 centre, int points, float outer, float inner, float degrees) {
    points = std::max(points, 3);
    std::vector<vec2> pts;
    for (int k = 0; k < points * 2; ++k) {
        // Starts at -90 degrees, which is straight up because y points down, and alternates outer
        // and inner corners. Five points give ten corners, 36 degrees apart.
        float angle = glm::radians(-90.0f + degrees + 180.0f * static_cast<float>(k) / static_cast<float>(points));
        float r = (k % 2 == 0) ? outer : inner;
        pts.push_back(centre + r * vec2(std::cos(angle), std::sin(angle)));
    }
    return polygon(std::move(pts));
}

Shape sampledField(std::vector<float> values, int w, int h, vec2 origin, float cell) {
    if (w <= 0 || h <= 0 || values.size() != static_cast<size_t>(w) * static_cast<size_t>(h) || cell <= 0) return {};
    Box box{origin, origin + vec2(static_cast<float>(w), static_cast<float>(h)) * cell};
    return {[v = std::move(values), w, h, origin, cell, box](vec2 p) {
                // Values belong to cell centres, hence the half-cell shift: with origin 0 and cell
                // 2, x = 3 becomes 1.0, exactly column 1. Clamping keeps the four lookups inside
                // the grid.
                vec2 g = (p - origin) / cell - vec2(0.5f);
                vec2 c = glm::clamp(g, vec2(0), vec2(static_cast<float>(w - 1), static_cast<float>(h - 1)));
                int x0 = static_cast<int>(c.x), y0 = static_cast<int>(c.y);
                int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
                float fx = c.x - static_cast<float>(x0), fy = c.y - static_cast<float>(y0);
                auto at = [&](int x, int y) { return v[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
                float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
                float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
                // Beyond the grid the nearest edge value is used and the distance to the box
                // added, so the field keeps rising with distance.
                return top + (bottom - top) * fy + box.distanceTo(p);
            },
            box};
}

Shape unite(const Shape& a, const Shape& b) { return unite(std::vector<Shape>{a, b}); }

Shape unite(const std::vector<Shape>& shapes) {
    std::vector<Shape> parts;
    Box box;
    for (const Shape& s : shapes)
        if (!s.empty()) {
            parts.push_back(s);
            box = box.united(s.box());
        }
    if (parts.empty()) return {};
    // One remaining part is returned as it is, without an extra layer of function calls.
    if (parts.size() == 1) return parts[0];
    return {[parts](vec2 p) {
                float best = std::numeric_limits<float>::max();
                for (const Shape& s : parts) {
                    // Outside its box a shape is at least as far away as the box is.
                    float boxDistance = s.box().distanceTo(p);
                    // Skips the costly distance call when this shape cannot beat the best so far.
                    // A point inside the box is always evaluated, because the box says nothing
                    // about how deep inside the shape it is.
                    if (boxDistance > 0 && boxDistance >= best) continue;
                    best = std::min(best, s.distance(p));
                }
                return best;
            },
            box};
}

Shape smoothUnite(const Shape& a, const Shape& b, float blend) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    blend = std::max(blend, 1e-3f);
    return {[=](vec2 p) {
                float da = a.distance(p), db = b.distance(p);
                // h goes from 0 (only b counts) to 1 (only a counts) and is 0.5 where both are
                // equally far. Once the distances differ by blend or more, the result is the plain
                // minimum.
                float h = clamp01(0.5f + 0.5f * (db - da) / blend);
                // The last term deepens the seam by at most blend / 4, at h = 0.5, which is why
                // the box grows by that much. With blend 4, a point on both edges gets -1 and so
                // lies inside.
                return db + (da - db) * h - blend * h * (1 - h);
            },
            a.box().united(b.box()).grown(blend * 0.25f)};
}

Shape subtract(const Shape& a, const Shape& b) {
    if (a.empty() || b.empty()) return a;
    // A point is inside only when it is inside a and outside b. Cutting never adds area, so the
    // box of a still fits.
    return {[=](vec2 p) { return std::max(a.distance(p), -b.distance(p)); }, a.box()};
}

Shape intersect(const Shape& a, const Shape& b) {
    if (a.empty() || b.empty()) return {};
    Box box{glm::max(a.box().lo, b.box().lo), glm::min(a.box().hi, b.box().hi)};
    // Boxes that do not overlap mean the shapes cannot either, so the result is empty and fill
    // skips it.
    if (box.empty()) return {};
    return {[=](vec2 p) { return std::max(a.distance(p), b.distance(p)); }, box};
}

Shape grow(const Shape& a, float by) {
    if (a.empty()) return a;
    // When shrinking, the box keeps its size. It is then larger than needed but still encloses the
    // shape.
    Box box = a.box().grown(std::max(by, 0.0f));
    return {[=](vec2 p) { return a.distance(p) - by; }, box};
}

Shape band(const Shape& a, float width) {
    if (a.empty()) return a;
    float half = width * 0.5f;
    // The absolute value makes the old edge the middle of the ribbon: width 4 covers 2 units on
    // either side of it.
    return {[=](vec2 p) { return std::abs(a.distance(p)) - half; }, a.box().grown(half)};
}

Shape moved(const Shape& a, vec2 by) {
    if (a.empty()) return a;
    // To move a shape the sample point is moved the opposite way, and rotated and scaled invert
    // their maps likewise. The box takes the forward map.
    return {[=](vec2 p) { return a.distance(p - by); }, Box{a.box().lo + by, a.box().hi + by}};
}

Shape rotated(const Shape& a, float degrees, vec2 around) {
    if (a.empty()) return a;
    Box box = transformedBox(a.box(), [&](vec2 p) { return around + rotate(p - around, degrees); });
    return {[=](vec2 p) { return a.distance(around + rotate(p - around, -degrees)); }, box};
}

Shape scaled(const Shape& a, float factor, vec2 around) {
    if (a.empty() || factor <= 0) return {};
    Box box = transformedBox(a.box(), [&](vec2 p) { return around + (p - around) * factor; });
    // The sample point is scaled down, so the distance must be scaled back up to stay in design
    // units. A unit circle doubled about its centre gives (2 - 1) * 2 = 2 at a point 4 away,
    // matching 4 - 2.
    return {[=](vec2 p) { return a.distance(around + (p - around) / factor) * factor; }, box};
}

Shape mirroredX(const Shape& a, float axisX) {
    if (a.empty()) return a;
    Box box = transformedBox(a.box(), [&](vec2 p) { return vec2(2 * axisX - p.x, p.y); });
    // A mirror is its own inverse, so the box and the sample point use the same map.
    return {[=](vec2 p) { return a.distance({2 * axisX - p.x, p.y}); }, box};
}

Paint solid(Rgba c) {
    return [c](vec2) { return c; };
}

Paint linear(vec2 p0, Rgba c0, vec2 p1, Rgba c1) {
    vec2 d = p1 - p0;
    // If both ends coincide, the lower limit prevents a division by zero and c0 is used
    // everywhere.
    float len2 = std::max(glm::dot(d, d), 1e-6f);
    return [=](vec2 p) { return mix(c0, c1, clamp01(glm::dot(p - p0, d) / len2)); };
}

Paint radial(vec2 centre, float radius, Rgba inner, Rgba outer) {
    radius = std::max(radius, 1e-3f);
    return [=](vec2 p) { return mix(inner, outer, clamp01(glm::length(p - centre) / radius)); };
}

// The size is at least 1 x 1, and the buffer starts out fully transparent.
Canvas::Canvas(int width, int height)
    : m_width(std::max(width, 1)),
      m_height(std::max(height, 1)),
      m_premultiplied(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0.0f) {}

void Canvas::setTransform(vec2 offset, float scale, float degrees) {
    m_offset = offset;
    // fill divides by the scale, so zero and negative values are replaced by 1.
    m_scale = scale > 0 ? scale : 1.0f;
    m_degrees = degrees;
}

void Canvas::fill(const Shape& shape, Rgba colour, float opacity, float softness) {
    fill(shape, solid(colour), opacity, softness);
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity, float softness) {
    if (shape.empty() || opacity <= 0) return;
    softness = std::max(softness, 0.0f);
    auto toPixel = [&](vec2 design) { return m_offset + rotate(design, m_degrees) * m_scale; };
    // The padding covers the soft edge plus one pixel for anti-aliasing. It is given in pixels,
    // hence the division by the scale before the box is mapped to the canvas.
    Box box = transformedBox(shape.box().grown((softness + 1.0f) / m_scale), toPixel);
    int x0 = std::max(0, static_cast<int>(std::floor(box.lo.x)));
    int y0 = std::max(0, static_cast<int>(std::floor(box.lo.y)));
    int x1 = std::min(m_width - 1, static_cast<int>(std::ceil(box.hi.x)));
    int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(box.hi.y)));
    // The full width of the transition in pixels: one for a hard edge, 8 for a softness of 4.
    const float edge = std::max(1.0f, 2.0f * softness);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            vec2 pixelCentre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // Undoes the transform in reverse order, since shapes and paints are evaluated in
            // design units.
            vec2 design = rotate((pixelCentre - m_offset) / m_scale, -m_degrees);
            float d = shape.distance(design) * m_scale;
            // Coverage is 0.5 on the edge itself. For a hard edge it reaches 1 half a pixel inside
            // and 0 half a pixel outside.
            float t = clamp01(0.5f - d / edge);
            if (t <= 0) continue;
            // Wide edges are eased at both ends so that no band shows. With softness 4, a pixel 2
            // outside has t = 0.25 and coverage of about 0.16.
            float coverage = softness > 0.5f ? t * t * (3 - 2 * t) : t;
            Rgba c = paint(design);
            float a = clamp01(c.a) * coverage * opacity;
            if (a <= 0) continue;
            float* px = &m_premultiplied[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
            float keep = 1 - a;
            // Stored colours are already multiplied by alpha, so blending is one weighted sum per
            // channel. Half-opaque white on an empty pixel stores 0.5 in all four channels, and a
            // second coat makes them 0.75.
            px[0] = clamp01(c.r) * a + px[0] * keep;
            px[1] = clamp01(c.g) * a + px[1] * keep;
            px[2] = clamp01(c.b) * a + px[2] * keep;
            px[3] = a + px[3] * keep;
        }
    }
}

void Canvas::composite(const Canvas& over, float opacity) {
    // Canvases of different size are ignored without a message.
    if (over.m_width != m_width || over.m_height != m_height) return;
    for (size_t i = 0; i < m_premultiplied.size(); i += 4) {
        float a = over.m_premultiplied[i + 3] * opacity;
        float keep = 1 - a;
        for (size_t c = 0; c < 3; ++c) m_premultiplied[i + c] = over.m_premultiplied[i + c] * opacity + m_premultiplied[i + c] * keep;
        m_premultiplied[i + 3] = a + m_premultiplied[i + 3] * keep;
    }
}

Rgba Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    const float* px = &m_premultiplied[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    if (px[3] <= 0) return {};
    // Divides alpha back out to give straight colour. The check above keeps an empty pixel from
    // dividing by zero.
    return {px[0] / px[3], px[1] / px[3], px[2] / px[3], px[3]};
}

std::vector<uint8_t> Canvas::rgba8() const {
    const size_t n = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    std::vector<uint8_t> out(n * 4, 0);
    std::vector<bool> known(n, false);
    auto toByte = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
    for (size_t i = 0; i < n; ++i) {
        const float* px = &m_premultiplied[i * 4];
        // Visibility is decided after rounding, so an alpha too faint for one step of 255 counts
        // as fully transparent. Such pixels get their colour from the bleed below.
        uint8_t alpha = toByte(px[3]);
        if (alpha == 0) continue;
        for (size_t c = 0; c < 3; ++c) out[i * 4 + c] = toByte(px[c] / px[3]);
        out[i * 4 + 3] = alpha;
        known[i] = true;
    }
    // Fully transparent pixels take the colour of their visible neighbours, so that filtering a
    // scaled picture does not pull a dark fringe in from the invisible black around a shape.
    constexpr int kBleedPasses = 6;
    for (int pass = 0; pass < kBleedPasses; ++pass) {
        // Newly coloured pixels are marked in a copy, so they cannot feed others in the same pass.
        // Colour thus spreads evenly, one pixel per pass, whatever the scan order.
        std::vector<bool> next = known;
        bool changed = false;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x);
                if (known[i]) continue;
                int sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height) continue;
                        size_t j = static_cast<size_t>(ny) * static_cast<size_t>(m_width) + static_cast<size_t>(nx);
                        if (!known[j]) continue;
                        for (size_t c = 0; c < 3; ++c) sum[c] += out[j * 4 + c];
                        ++count;
                    }
                if (count == 0) continue;
                // Adding half the count rounds to the nearest value: a sum of 11 over 4 neighbours
                // gives 3. Alpha is left at 0, so the pixel stays invisible.
                for (size_t c = 0; c < 3; ++c) out[i * 4 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
                next[i] = true;
                changed = true;
            }
        known.swap(next);
        if (!changed) break;
    }
    return out;
}

}  // namespace assetgen::raster
