/*
 * Makes meshes out of points and triangles, with shapes and colours varied by noise that depends
 * only on its inputs. The noise rests on an integer hash: lattice corners get hashed values,
 * valueNoise blends them and fractalNoise adds several scales. The shape functions feed a
 * MeshBuilder, which gathers vertices and triangles and works out the normals when it is finished.
 * Normals follow the winding, so triangles are turned before normals are made, and shapes that
 * turn them after finish() compute the normals again.
 */
#include "art/MeshKit.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

namespace assetgen {

namespace {

// Both the shifts with xor and the multiplications by odd numbers can be undone, so different
// inputs never give the same output. Zero stays zero, which is why hashUnit adds a constant first.
uint32_t mixBits(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Keeps 24 bits, which a float holds exactly, and maps them to -1..1 with both ends included.
// Casting to unsigned first makes negative coordinates wrap in a defined way.
float lattice(int x, int y, int z, uint32_t seed) {
    uint32_t h = mixBits(static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
                         static_cast<uint32_t>(z) * 0xCB1AB31Fu ^ seed * 0x9E3779B9u);
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF) * 2.0f - 1.0f;
}

// Its slope is zero at 0 and at 1, so neighbouring noise cells join without a crease. A quarter of
// the way in gives 0.0625 * 2.5 = 0.156.
float smooth(float t) { return t * t * (3 - 2 * t); }

// Brightens or darkens and cuts off at 1, so 0.9 * 1.3 = 1.17 becomes 1. Alpha is left alone.
glm::vec4 shaded(glm::vec4 colour, float amount) {
    return {std::clamp(colour.x * amount, 0.0f, 1.0f), std::clamp(colour.y * amount, 0.0f, 1.0f),
            std::clamp(colour.z * amount, 0.0f, 1.0f), colour.w};
}

}  // namespace

// `b` is mixed before it is added, so pairs such as (1, 2) and (2, 1) are told apart. The added
// constant keeps (0, 0) from hashing to exactly 0.
float hashUnit(uint32_t a, uint32_t b) {
    return static_cast<float>(mixBits(a * 0x9E3779B9u + mixBits(b + 0x632BE5ABu)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Blends the values at the eight corners of the unit cell around `p`, so the result stays within
// -1..1 and equals the lattice value at whole coordinates. Floor rather than truncation keeps
// cells even below zero: -0.25 lies in cell -1 at 0.75.
float valueNoise(glm::vec3 p, uint32_t seed) {
    glm::vec3 f = glm::floor(p);
    int x = static_cast<int>(f.x), y = static_cast<int>(f.y), z = static_cast<int>(f.z);
    glm::vec3 t = p - f;
    float u = smooth(t.x), v = smooth(t.y), w = smooth(t.z);
    auto at = [&](int dx, int dy, int dz) { return lattice(x + dx, y + dy, z + dz, seed); };
    // Four blends along x, then two along y and one along z.
    float x00 = at(0, 0, 0) + (at(1, 0, 0) - at(0, 0, 0)) * u;
    float x10 = at(0, 1, 0) + (at(1, 1, 0) - at(0, 1, 0)) * u;
    float x01 = at(0, 0, 1) + (at(1, 0, 1) - at(0, 0, 1)) * u;
    float x11 = at(0, 1, 1) + (at(1, 1, 1) - at(0, 1, 1)) * u;
    float y0 = x00 + (x10 - x00) * v, y1 = x01 + (x11 - x01) * v;
    return y0 + (y1 - y0) * w;
}

// Octaves weigh 0.6, 0.3, 0.15 and so on. Dividing by their sum, 1.05 for three, keeps the result
// within -1..1; no octaves give 0.
float fractalNoise(glm::vec3 p, uint32_t seed, int octaves) {
    float sum = 0, amplitude = 0.6f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // A seed of its own for each octave keeps the same pattern from coming back at a smaller
        // size.
        sum += valueNoise(p, seed + static_cast<uint32_t>(i) * 101u) * amplitude;
        total += amplitude;
        // With a factor of exactly 2, the lattice points of one octave would all fall on those of
        // the next; the small excess makes them drift apart.
        p *= 2.03f;
        amplitude *= 0.5f;
    }
    return total > 0 ? sum / total : 0;
}

// Positions and colours grow together, so an index fits both lists. The index returned is what
// triangle() expects.
uint32_t MeshBuilder::vertex(glm::vec3 p, glm::vec4 colour) {
    m_mesh.positions.push_back(p);
    m_mesh.colors.push_back(glm::clamp(colour, glm::vec4(0), glm::vec4(1)));
    return static_cast<uint32_t>(m_mesh.positions.size() - 1);
}

// Leaves out triangles that repeat a corner or have almost no area, as those have no usable
// normal. The corners must have been added already, and a caller cannot count on one triangle per
// call.
void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c) {
    if (a == b || b == c || a == c) return;
    const auto& p = m_mesh.positions;
    if (glm::length(glm::cross(p[b] - p[a], p[c] - p[a])) < 1e-9f) return;  // no zero-area triangles
    m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
}

// Missing colours become white. Normals are not copied, since finish() makes new ones, and the
// winding is kept as it is, so a mirroring transform would leave the faces inside out.
void MeshBuilder::append(const GlbMesh& other, const glm::mat4& transform) {
    // Taken before any vertex is added: with 10 vertices present, the other mesh's index 3 becomes
    // 13.
    const uint32_t base = static_cast<uint32_t>(m_mesh.positions.size());
    for (size_t i = 0; i < other.positions.size(); ++i) {
        m_mesh.positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1)));
        m_mesh.colors.push_back(i < other.colors.size() ? other.colors[i] : glm::vec4(1));
    }
    for (uint32_t i : other.indices) m_mesh.indices.push_back(base + i);
}

void MeshBuilder::faceAwayFrom(glm::vec3 centre) {
    auto& idx = m_mesh.indices;
    const auto& p = m_mesh.positions;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        glm::vec3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
        // The cross product points to the side the triangle faces. If that is towards the centre,
        // swapping two corners reverses it.
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) < 0) std::swap(idx[t + 1], idx[t + 2]);
    }
}

// Compares only x and z, so it suits upright shapes of any height where a single centre would
// misjudge the ends.
void MeshBuilder::faceAwayFromAxis(glm::vec3 axis) {
    auto& idx = m_mesh.indices;
    const auto& p = m_mesh.positions;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        glm::vec3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
        glm::vec3 mid = (a + b + c) / 3.0f;
        glm::vec3 out(mid.x - axis.x, 0, mid.z - axis.z);
        // A triangle centred on the axis has no sideways direction, so it faces up above the axis
        // point's height and down otherwise.
        if (glm::length(out) < 1e-5f) out = glm::vec3(0, mid.y > axis.y ? 1.0f : -1.0f, 0);
        if (glm::dot(glm::cross(b - a, c - a), out) < 0) std::swap(idx[t + 1], idx[t + 2]);
    }
}

// Moves the mesh out and leaves the builder empty for another one. Triangles must have their final
// winding by now, as the normals are made here.
GlbMesh MeshBuilder::finish(std::string name, int material) {
    GlbMesh out = std::move(m_mesh);
    m_mesh = GlbMesh{};
    out.name = std::move(name);
    out.material = material;
    out.normals = smoothNormals(out.positions, out.indices);
    return out;
}

// Splitting multiplies the triangles by four: 20, 80, 320 for levels 0, 1 and 2. Levels are held
// to 0..4, so there are at most 5120.
GlbMesh lumpySphere(int subdivisions, glm::vec3 scale, float lumpiness, uint32_t seed, glm::vec4 colour,
                    float shadeVariation) {
    // An icosahedron, split and pushed onto the sphere.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<glm::vec3> pts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : pts) p = glm::normalize(p);
    std::vector<uint32_t> tris = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                                  3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int s = 0; s < std::clamp(subdivisions, 0, 4); ++s) {
        // Neighbouring triangles share an edge, and this map gives both the same middle vertex.
        // Separate copies would break the smooth shading along the edges.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b) {
            // Sorted, because the two triangles run along their shared edge in opposite
            // directions.
            auto key = std::minmax(a, b);
            auto it = middles.find(key);
            if (it != middles.end()) return it->second;
            pts.push_back(glm::normalize(pts[a] + pts[b]));
            uint32_t index = static_cast<uint32_t>(pts.size() - 1);
            middles[key] = index;
            return index;
        };
        std::vector<uint32_t> next;
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
            uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the middle one, with the parent's winding.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        tris.swap(next);
    }
    MeshBuilder mb;
    for (const glm::vec3& n : pts) {
        // Sampled on the unit sphere, so the lumps keep their pattern whatever the scale.
        float bump = fractalNoise(n * 1.7f, seed, 3);
        // Lumps come before the scale, so they are squashed with the shape. Lumpiness 0.12 and
        // bump 0.5 give a factor of 1.06, which a scale of 1.95 turns into 2.07.
        glm::vec3 p = n * (1.0f + lumpiness * bump) * scale;
        // Darker towards the underside: with a variation of 0.3 and no bump, the top gets 1.0, the
        // sides 0.85 and the bottom 0.7. Outward bumps are a little lighter.
        float shade = 1.0f - shadeVariation * (0.5f - 0.5f * n.y) + shadeVariation * 0.5f * bump;
        mb.vertex(p, shaded(colour, shade));
    }
    for (size_t i = 0; i + 2 < tris.size(); i += 3) mb.triangle(tris[i], tris[i + 1], tris[i + 2]);
    mb.faceAwayFrom(glm::vec3(0));
    return mb.finish("", -1);
}

// Puts a ring of vertices at each path point, joins the rings and closes the end with a fan; the
// start stays open. Fewer than two points, or radii that do not match them in number, give an
// empty mesh. Neighbouring points must differ, as a step of no length has no direction.
GlbMesh tube(const std::vector<glm::vec3>& path, const std::vector<float>& radii, int sides, glm::vec4 colour,
             float shadeVariation, uint32_t seed) {
    MeshBuilder mb;
    if (path.size() < 2 || radii.size() != path.size()) return mb.finish("", -1);
    sides = std::max(sides, 3);
    std::vector<std::vector<uint32_t>> rings;
    for (size_t i = 0; i < path.size(); ++i) {
        // The last point has no next one, so it takes the direction of the step that led to it.
        glm::vec3 dir = glm::normalize(i + 1 < path.size() ? path[i + 1] - path[i] : path[i] - path[i - 1]);
        // The cross product vanishes when both directions are parallel, so a nearly vertical step
        // is crossed with x instead of y.
        glm::vec3 side = glm::normalize(glm::cross(dir, std::abs(dir.y) < 0.95f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0)));
        glm::vec3 up = glm::cross(side, dir);
        std::vector<uint32_t> ring;
        for (int s = 0; s < sides; ++s) {
            float a = 6.2831853f * static_cast<float>(s) / static_cast<float>(sides);
            glm::vec3 out = side * std::cos(a) + up * std::sin(a);
            float shade = 1.0f + shadeVariation * valueNoise(path[i] * 3.0f + out, seed);
            ring.push_back(mb.vertex(path[i] + out * radii[i], shaded(colour, shade)));
        }
        rings.push_back(ring);
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int s = 0; s < sides; ++s) {
            // The last side joins back to the first, so the ring closes without doubled vertices.
            int n = (s + 1) % sides;
            uint32_t a = rings[i][static_cast<size_t>(s)], b = rings[i][static_cast<size_t>(n)];
            uint32_t c = rings[i + 1][static_cast<size_t>(n)], d = rings[i + 1][static_cast<size_t>(s)];
            mb.triangle(a, b, c);
            mb.triangle(a, c, d);
        }
    uint32_t tip = mb.vertex(path.back(), shaded(colour, 0.9f));
    for (int s = 0; s < sides; ++s)
        mb.triangle(rings.back()[static_cast<size_t>(s)], rings.back()[static_cast<size_t>((s + 1) % sides)], tip);
    // Each face should look away from the tube's own line through it.
    GlbMesh m = mb.finish("", -1);
    // The turning is done here because the builder's own methods know only a point or an upright
    // line, while a tube may bend.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        glm::vec3 mid = (a + b + c) / 3.0f;
        // The nearest path point stands in for the axis.
        glm::vec3 nearest = path[0];
        for (const auto& q : path)
            if (glm::dot(mid - q, mid - q) < glm::dot(mid - nearest, mid - nearest)) nearest = q;
        glm::vec3 out = mid - nearest;
        // A triangle whose middle lies on a path point has no outward side, so the direction of
        // the tube's end decides.
        if (glm::length(out) < 1e-6f) out = path.back() - path[path.size() - 2];
        if (glm::dot(glm::cross(b - a, c - a), out) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
    // The normals from finish() were made with the old winding, so they are replaced.
    m.normals = smoothNormals(m.positions, m.indices);
    return m;
}

// Lays a pair of vertices across each path point and joins the pairs. `side` is not normalised, so
// a length other than 1 widens or narrows the strip. Bad input gives an empty mesh, as with
// tube().
GlbMesh ribbon(const std::vector<glm::vec3>& path, const std::vector<float>& widths, glm::vec3 side, glm::vec4 colourBase,
               glm::vec4 colourTip) {
    MeshBuilder mb;
    if (path.size() < 2 || widths.size() != path.size()) return mb.finish("", -1);
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (size_t i = 0; i < path.size(); ++i) {
        // Runs by point number, not by distance along the path, so unevenly spaced points stretch
        // the colour change.
        float t = static_cast<float>(i) / static_cast<float>(path.size() - 1);
        glm::vec4 c = glm::mix(colourBase, colourTip, t);
        glm::vec3 s = side * widths[i] * 0.5f;
        edges.emplace_back(mb.vertex(path[i] - s, c), mb.vertex(path[i] + s, c));
    }
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        // Where a width is 0 the pair falls together, and the triangle without area is dropped by
        // the builder.
        mb.triangle(edges[i].first, edges[i + 1].first, edges[i + 1].second);
        mb.triangle(edges[i].first, edges[i + 1].second, edges[i].second);
    }
    GlbMesh m = mb.finish("", -1);
    // Both faces show (double-sided), so face the upper side up: lighting then reads from above.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        if (glm::cross(b - a, c - a).y < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
    m.normals = smoothNormals(m.positions, m.indices);
    return m;
}

}  // namespace assetgen
