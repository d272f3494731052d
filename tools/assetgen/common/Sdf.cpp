/*
 * Evaluates a solid as a signed distance: the static makers fill a Primitive, Shape keeps added
 * and subtracted primitives, and Shape::distance folds them into one number. The added ones merge
 * first through smoothMin, then the subtracted ones are carved out through smoothMax, so the order
 * of add and subtract calls between the two groups does not matter. Each primitive's bounding box
 * is stored when it enters the Shape and lets distance skip distant primitives. Shape::gradient
 * samples that same distance to get a direction.
 */
#include "common/Sdf.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Polynomial blend that only acts while a and b differ by less than k, and dips deepest, by k/4,
// where they are equal. With a = b = 1 and k = 0.4, h is 1 and the result is 0.9.
float smoothMin(float a, float b, float k) {
    if (k <= 0) return std::min(a, b);
    float h = std::max(k - std::abs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float smoothMax(float a, float b, float k) { return -smoothMin(-a, -b, k); }

// Exact distance to a cone with rounded ends between a and b (radii ra, rb).
float roundCone(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, float r1, float r2) {
    glm::vec3 ba = b - a;
    float l2 = glm::dot(ba, ba);
    // The ends coincide, so the larger sphere stands for the whole cone; going on would divide by
    // a zero l2.
    if (l2 < 1e-12f) return glm::length(p - a) - std::max(r1, r2);
    float rr = r1 - r2;
    float a2 = l2 - rr * rr;
    float il2 = 1.0f / l2;
    glm::vec3 pa = p - a;
    float y = glm::dot(pa, ba);
    float z = y - l2;
    glm::vec3 xv = pa * l2 - ba * y;
    float x2 = glm::dot(xv, xv);
    float y2 = y * y * l2;
    float z2 = z * z * l2;
    float k = (rr >= 0 ? 1.0f : -1.0f) * rr * rr * x2;
    // x2, y2 and z2 all carry the factor l2 squared, which il2 removes after the root. The tests
    // pick the nearest part without a root: the cap at b, then the cap at a, otherwise the slanted
    // side.
    if ((z >= 0 ? 1.0f : -1.0f) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
    if ((y >= 0 ? 1.0f : -1.0f) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

}  // namespace

glm::mat3 axesFromEuler(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::mat3 rx(1, 0, 0, 0, std::cos(r.x), std::sin(r.x), 0, -std::sin(r.x), std::cos(r.x));
    glm::mat3 ry(std::cos(r.y), 0, -std::sin(r.y), 0, 1, 0, std::sin(r.y), 0, std::cos(r.y));
    glm::mat3 rz(std::cos(r.z), std::sin(r.z), 0, -std::sin(r.z), std::cos(r.z), 0, 0, 0, 1);
    // Applied to a vector, the product turns about z first, then x, then y. Degrees (0, 90, 0)
    // send local x to world -z.
    return ry * rx * rz;
}

Primitive Primitive::sphere(const glm::vec3& c, float r) {
    Primitive p;
    p.kind = Kind::Sphere;
    p.a = c;
    p.ra = r;
    return p;
}

Primitive Primitive::ellipsoid(const glm::vec3& c, const glm::vec3& radii, const glm::mat3& axes) {
    Primitive p;
    p.kind = Kind::Ellipsoid;
    p.a = c;
    p.radii = glm::max(radii, glm::vec3(1e-4f));
    // The transpose is the inverse only while the axes are orthonormal, so they must not carry
    // scale.
    p.toLocal = glm::transpose(axes);
    return p;
}

Primitive Primitive::cone(const glm::vec3& a, const glm::vec3& b, float ra, float rb) {
    Primitive p;
    p.kind = Kind::RoundCone;
    p.a = a;
    p.b = b;
    p.ra = std::max(ra, 1e-4f);
    p.rb = std::max(rb, 1e-4f);
    return p;
}

Primitive Primitive::box(const glm::vec3& c, const glm::vec3& halfSize, float rounding, const glm::mat3& axes) {
    Primitive p;
    p.kind = Kind::RoundBox;
    p.a = c;
    p.radii = glm::max(halfSize, glm::vec3(1e-4f));
    // Rounding beyond the smallest half size would make the inner box in distance negative: half
    // sizes (1, 2, 0.5) cut a rounding of 0.8 to 0.5.
    p.ra = std::clamp(rounding, 0.0f, glm::min(p.radii.x, glm::min(p.radii.y, p.radii.z)));
    p.toLocal = glm::transpose(axes);
    return p;
}

float Primitive::distance(const glm::vec3& p) const {
    switch (kind) {
        case Kind::Sphere:
            return glm::length(p - a) - ra;
        case Kind::Ellipsoid: {
            glm::vec3 q = toLocal * (p - a);
            // An estimate, zero on the surface but not exact everywhere else. On an axis it is
            // exact: radii (2, 1, 1) and q = (4, 0, 0) give k0 = 2, k1 = 1 and distance 2.
            float k0 = glm::length(q / radii);
            float k1 = glm::length(q / (radii * radii));
            // At the centre k1 vanishes; the nearest surface there lies one smallest radius away.
            if (k1 < 1e-12f) return -glm::min(radii.x, glm::min(radii.y, radii.z));
            return k0 * (k0 - 1.0f) / k1;
        }
        case Kind::RoundCone:
            return roundCone(p, a, b, ra, rb);
        case Kind::RoundBox: {
            // Measures against a box shrunk by ra, then takes ra off again, which rounds the
            // corners and keeps the outer size.
            glm::vec3 q = glm::abs(toLocal * (p - a)) - (radii - glm::vec3(ra));
            return glm::length(glm::max(q, glm::vec3(0))) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - ra;
        }
    }
    return 1e30f;
}

Box Primitive::bounds() const {
    Box box;
    switch (kind) {
        case Kind::Sphere:
            box.add(a - glm::vec3(ra));
            box.add(a + glm::vec3(ra));
            break;
        case Kind::RoundCone:
            box.add(a - glm::vec3(ra));
            box.add(a + glm::vec3(ra));
            box.add(b - glm::vec3(rb));
            box.add(b + glm::vec3(rb));
            break;
        case Kind::Ellipsoid:
        case Kind::RoundBox: {
            // The local axes are the rows of toLocal.
            glm::mat3 axes = glm::transpose(toLocal);
            glm::vec3 extent(0);
            for (int i = 0; i < 3; ++i) extent += glm::abs(axes[i]) * radii[i];
            box.add(a - extent);
            box.add(a + extent);
            break;
        }
    }
    return box;
}

void Shape::add(const Primitive& p) {
    m_add.push_back(p);
    m_addBounds.push_back(p.bounds());
}

void Shape::subtract(const Primitive& p) {
    m_sub.push_back(p);
    m_subBounds.push_back(p.bounds());
}

void Shape::append(const Shape& other) {
    for (const Primitive& p : other.m_add) add(p);
    for (const Primitive& p : other.m_sub) subtract(p);
}

float Shape::distance(const glm::vec3& p) const {
    // An empty shape keeps this huge value, so every point counts as outside.
    float d = 1e30f;
    for (size_t i = 0; i < m_add.size(); ++i) {
        // A primitive farther than the blend reach cannot change the result.
        if (m_addBounds[i].distanceTo(p) > d + m_blend) continue;
        d = smoothMin(d, m_add[i].distance(p), m_blend);
    }
    for (size_t i = 0; i < m_sub.size(); ++i) {
        if (m_subBounds[i].distanceTo(p) > m_blend * 0.5f + 1e-6f) continue;
        // Negating the cutter's distance turns its inside into outside: with no blend, d = -0.3
        // and a cutter distance of -0.2 give 0.2.
        d = smoothMax(d, -m_sub[i].distance(p), m_blend * 0.5f);
    }
    return d;
}

glm::vec3 Shape::gradient(const glm::vec3& p, float h) const {
    glm::vec3 g(distance(p + glm::vec3(h, 0, 0)) - distance(p - glm::vec3(h, 0, 0)),
                distance(p + glm::vec3(0, h, 0)) - distance(p - glm::vec3(0, h, 0)),
                distance(p + glm::vec3(0, 0, h)) - distance(p - glm::vec3(0, 0, h)));
    // The length is normalised away, so the differences need no division by 2h. Where they cancel,
    // up is returned instead of a division by zero.
    float len = glm::length(g);
    return len > 1e-20f ? g / len : glm::vec3(0, 1, 0);
}

Box Shape::bounds() const {
    Box b;
    for (const Box& pb : m_addBounds) b.add(pb);
    // Blending can push the surface past the primitives' own boxes. Those are stored unpadded, so
    // a later setBlend still takes effect here.
    return b.padded(m_blend);
}

}  // namespace assetgen
