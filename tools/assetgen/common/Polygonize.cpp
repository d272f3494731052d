/*
 * Meshes the surface where a distance field changes sign, negative being inside. polygonize sizes
 * a Grid, sample fills it with field values, and a walk over the cubes hands those with both signs
 * to MeshBuilder, one tetrahedron at a time. Grid points go by one flat index throughout, and
 * vertices are keyed on pairs of these. The grid must be filled before the walk, since the builder
 * only reads it, and normals come last, once the positions are known.
 */
#include "common/Polygonize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace assetgen {

namespace {

// Corners 0 to 3 go round the z = 0 face and 4 to 7 repeat them at z = 1. kTets relies on this
// order.
constexpr std::array<glm::ivec3, 8> kCorner = {glm::ivec3(0, 0, 0), glm::ivec3(1, 0, 0), glm::ivec3(1, 1, 0),
                                               glm::ivec3(0, 1, 0), glm::ivec3(0, 0, 1), glm::ivec3(1, 0, 1),
                                               glm::ivec3(1, 1, 1), glm::ivec3(0, 1, 1)};
// Six tetrahedra sharing the diagonal from corner 0 to corner 6.
constexpr int kTets[6][4] = {{0, 5, 1, 6}, {0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 4, 5, 6}};

class Grid {
public:
    Grid(const Box& box, float cell, glm::ivec3 cells) : m_origin(box.min), m_cell(cell), m_cells(cells) {
        m_points = cells + glm::ivec3(1);
        m_values.assign(static_cast<size_t>(m_points.x) * static_cast<size_t>(m_points.y) * static_cast<size_t>(m_points.z),
                        0.0f);
    }
    // x runs fastest, then y, then z. With 5 x 4 x 3 points, (1, 2, 1) gives (1 * 4 + 2) * 5 + 1 =
    // 31, which position(31) takes apart again.
    size_t index(int x, int y, int z) const {
        return (static_cast<size_t>(z) * static_cast<size_t>(m_points.y) + static_cast<size_t>(y)) *
                   static_cast<size_t>(m_points.x) +
               static_cast<size_t>(x);
    }
    glm::vec3 position(int x, int y, int z) const { return m_origin + glm::vec3(x, y, z) * m_cell; }
    glm::vec3 position(size_t i) const {
        auto px = static_cast<size_t>(m_points.x), py = static_cast<size_t>(m_points.y);
        return position(static_cast<int>(i % px), static_cast<int>((i / px) % py), static_cast<int>(i / (px * py)));
    }
    float& value(size_t i) { return m_values[i]; }
    float value(size_t i) const { return m_values[i]; }
    const glm::ivec3& cells() const { return m_cells; }
    const glm::ivec3& points() const { return m_points; }
    float cell() const { return m_cell; }

private:
    glm::vec3 m_origin;
    float m_cell;
    glm::ivec3 m_cells, m_points;
    std::vector<float> m_values;
};

// Samples the field: first on blocks of 4x4x4 cells, then finely only in blocks the surface
// may cross; elsewhere every point takes the block centre's value (only its sign matters).
void sample(const Shape& shape, Grid& grid) {
    constexpr int kBlock = 4;
    const glm::ivec3 pts = grid.points();
    // A block's farthest point is about 2.6 cells from its centre, and a neighbour of that point
    // at most 4.4; the reach is about 5.2 cells plus the blend. So, if the field changes no faster
    // than distance, an edge that changes sign has finely sampled values at both ends.
    const float reach = grid.cell() * kBlock * 0.87f * 1.5f + shape.blend();
    for (int bz = 0; bz < pts.z; bz += kBlock)
        for (int by = 0; by < pts.y; by += kBlock)
            for (int bx = 0; bx < pts.x; bx += kBlock) {
                const glm::ivec3 lo(bx, by, bz);
                const glm::ivec3 hi = glm::min(lo + glm::ivec3(kBlock - 1), pts - glm::ivec3(1));
                glm::vec3 centre = (grid.position(lo.x, lo.y, lo.z) + grid.position(hi.x, hi.y, hi.z)) * 0.5f;
                float d = shape.distance(centre);
                bool fine = std::abs(d) < reach;
                for (int z = lo.z; z <= hi.z; ++z)
                    for (int y = lo.y; y <= hi.y; ++y)
                        for (int x = lo.x; x <= hi.x; ++x)
                            grid.value(grid.index(x, y, z)) = fine ? shape.distance(grid.position(x, y, z)) : d;
            }
}

class MeshBuilder {
public:
    MeshBuilder(const Grid& grid, const Shape& shape) : m_grid(grid), m_shape(shape) {}

    // A value of exactly 0 counts as outside, as in polygonize's own test. The surface cuts each
    // edge between an inside and an outside corner: three edges when one corner is alone on its
    // side, four when it is two against two.
    void tetrahedron(const std::array<size_t, 4>& corner) {
        int inside[4], outside[4];
        int ni = 0, no = 0;
        for (int i = 0; i < 4; ++i) {
            if (m_grid.value(corner[static_cast<size_t>(i)]) < 0)
                inside[ni++] = i;
            else
                outside[no++] = i;
        }
        if (ni == 0 || no == 0) return;
        auto v = [&](int i, int o) { return vertexOn(corner[static_cast<size_t>(i)], corner[static_cast<size_t>(o)]); };
        glm::vec3 in(0), out(0);
        for (int i = 0; i < ni; ++i) in += m_grid.position(corner[static_cast<size_t>(inside[i])]);
        for (int i = 0; i < no; ++i) out += m_grid.position(corner[static_cast<size_t>(outside[i])]);
        const glm::vec3 outward = out / float(no) - in / float(ni);
        if (ni == 1) {
            triangle(v(inside[0], outside[0]), v(inside[0], outside[1]), v(inside[0], outside[2]), outward);
        } else if (ni == 3) {
            triangle(v(inside[0], outside[0]), v(inside[1], outside[0]), v(inside[2], outside[0]), outward);
        } else {
            // Each of a, b, c, d shares a corner with the next, so they go round the quad in order
            // and the diagonal a-c splits it cleanly.
            uint32_t a = v(inside[0], outside[0]), b = v(inside[0], outside[1]);
            uint32_t c = v(inside[1], outside[1]), d = v(inside[1], outside[0]);
            triangle(a, b, c, outward);
            triangle(a, c, d, outward);
        }
    }

    // Call once, after the last tetrahedron: the mesh is moved out of the builder.
    TriMesh take() {
        m_mesh.normals.reserve(m_mesh.positions.size());
        for (const glm::vec3& p : m_mesh.positions) m_mesh.normals.push_back(m_shape.gradient(p, m_grid.cell() * 0.5f));
        return std::move(m_mesh);
    }

private:
    uint32_t vertexOn(size_t a, size_t b) {
        // Tetrahedra may name an edge from either end; with the lower index first they find the
        // same vertex. The key holds both indices only while they stay under 2^32.
        if (a > b) std::swap(a, b);
        const uint64_t key = static_cast<uint64_t>(a) * 0x100000000ull + b;
        auto it = m_vertexOfEdge.find(key);
        if (it != m_vertexOfEdge.end()) return it->second;
        float fa = m_grid.value(a), fb = m_grid.value(b);
        // One end is negative and the other is not, so the divisor is not 0; values -0.3 and 0.1
        // give t = 0.75. The clamp keeps vertices off the grid points, where those of several
        // edges would coincide.
        float t = std::clamp(fa / (fa - fb), 0.02f, 0.98f);
        auto index = static_cast<uint32_t>(m_mesh.positions.size());
        m_mesh.positions.push_back(glm::mix(m_grid.position(a), m_grid.position(b), t));
        m_vertexOfEdge.emplace(key, index);
        return index;
    }

    // Swaps two corners when the normal points inwards, so the order in which the corners arrive
    // does not matter.
    void triangle(uint32_t a, uint32_t b, uint32_t c, const glm::vec3& outward) {
        const auto& p = m_mesh.positions;
        glm::vec3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(n, outward) < 0) std::swap(b, c);
        m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c});
    }

    const Grid& m_grid;
    const Shape& m_shape;
    TriMesh m_mesh;
    std::unordered_map<uint64_t, uint32_t> m_vertexOfEdge;  // looked up only, never iterated
};

}  // namespace

TriMesh polygonize(const Shape& shape, const Box& box, float cell, const PolygonizeLimits& limits) {
    // The negated test turns away a NaN cell too.
    if (shape.empty() || box.empty() || !(cell > 0)) return {};
    // One empty cell all round keeps the surface closed.
    Box padded = box.padded(cell);
    glm::vec3 size = padded.size();
    float largest = std::max(size.x, std::max(size.y, size.z));
    // The cell only ever grows: a largest side of 10 with a limit of 160 raises 0.01 to 0.0625.
    cell = std::max(cell, largest / float(std::max(limits.maxCellsPerSide, 2)));
    glm::ivec3 cells = glm::max(glm::ivec3(glm::ceil(size / cell)), glm::ivec3(2));
    Grid grid(padded, cell, cells);
    sample(shape, grid);

    MeshBuilder builder(grid, shape);
    std::array<size_t, 8> cube{};
    for (int z = 0; z < cells.z; ++z)
        for (int y = 0; y < cells.y; ++y)
            for (int x = 0; x < cells.x; ++x) {
                bool anyIn = false, anyOut = false;
                for (size_t c = 0; c < 8; ++c) {
                    cube[c] = grid.index(x + kCorner[c].x, y + kCorner[c].y, z + kCorner[c].z);
                    (grid.value(cube[c]) < 0 ? anyIn : anyOut) = true;
                }
                if (!anyIn || !anyOut) continue;
                for (const auto& tet : kTets)
                    builder.tetrahedron({cube[static_cast<size_t>(tet[0])], cube[static_cast<size_t>(tet[1])],
                                         cube[static_cast<size_t>(tet[2])], cube[static_cast<size_t>(tet[3])]});
            }
    TriMesh mesh = builder.take();
    removeDegenerates(mesh);
    return mesh;
}

}  // namespace assetgen
