/*
 * Builds a binary tree of boxes by splitting triangles at their median centroid, and finds the
 * nearest hit by walking it with a fixed-size stack. The constructor filters the triangles,
 * buildNode reorders the build items in place, and the triangles are then copied in that final
 * order, so a leaf's range indexes m_triangles directly. During a cast every hit shortens the
 * limit, which rules out boxes that start beyond it.
 */
#include "platform/physics/TriangleBvh.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/RayBox.h"
#include "platform/render/Mesh.h"

namespace fp {

namespace {
constexpr size_t kLeafSize = 4;
// Median splits halve every range, so real meshes stay far below this; the cap keeps the
// traversal stack bounded whatever the data.
constexpr int kMaxDepth = 40;
// Each interior node popped adds at most one entry net, so with depth capped at 40 no more than 41
// entries wait at once.
constexpr int kStackSize = 64;

bool hasArea(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = glm::cross(b - a, c - a);
    // Very small triangles count as flat too: edges of 1e-12 give a cross product near 1e-24,
    // whose square underflows to 0. The finite check rejects a cross product that overflowed.
    return glm::dot(n, n) > 0.0f && raybox::isFinite(n);
}
}  // namespace

TriangleBvh::TriangleBvh(const Mesh& mesh) {
    const size_t vertexCount = mesh.positions.size();
    std::vector<Triangle> kept;
    std::vector<BuildItem> items;
    kept.reserve(mesh.triangleCount());
    items.reserve(mesh.triangleCount());
    // One or two indices left over at the end form no triangle and are not counted as skipped.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
        if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) {
            ++m_skipped;
            continue;
        }
        const Vec3& a = mesh.positions[ia];
        const Vec3& b = mesh.positions[ib];
        const Vec3& c = mesh.positions[ic];
        if (!raybox::isFinite(a) || !raybox::isFinite(b) || !raybox::isFinite(c) || !hasArea(a, b, c)) {
            ++m_skipped;
            continue;
        }
        Bounds box{glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c))};
        // The item carries its index in `kept` because buildNode reorders the items and leaves
        // `kept` as it is.
        items.push_back({box, (a + b + c) / 3.0f, static_cast<uint32_t>(kept.size())});
        kept.push_back({a, b - a, c - a});
    }
    if (kept.empty()) return;

    m_nodes.reserve(2 * items.size() / kLeafSize + 1);
    buildNode(items, 0, items.size(), 0);
    // Store the triangles in leaf order so each leaf reads one contiguous run.
    m_triangles.reserve(kept.size());
    for (const BuildItem& item : items) m_triangles.push_back(kept[item.triangle]);
}

Bounds TriangleBvh::bounds() const {
    if (m_nodes.empty()) return {};
    return {m_nodes[0].min, m_nodes[0].max};
}

uint32_t TriangleBvh::buildNode(std::vector<BuildItem>& items, size_t begin, size_t end, int depth) {
    // The slot is taken before any child is built, which is what puts the left child at index + 1.
    // The range must not be empty, as its first item starts both boxes.
    const uint32_t index = static_cast<uint32_t>(m_nodes.size());
    m_nodes.emplace_back();
    Bounds box = items[begin].box;
    Bounds centroids{items[begin].centroid, items[begin].centroid};
    for (size_t i = begin; i < end; ++i) {
        box.encapsulate(items[i].box.min);
        box.encapsulate(items[i].box.max);
        centroids.encapsulate(items[i].centroid);
    }
    m_nodes[index].min = box.min;
    m_nodes[index].max = box.max;

    Vec3 spread = centroids.size();
    int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : (spread.y >= spread.z ? 1 : 2);
    const size_t count = end - begin;
    // When all centroids coincide no split can separate them, so the leaf may hold more than
    // kLeafSize triangles, as it may at the depth cap. The negated comparison also ends here if
    // overflow made the spread NaN.
    if (count <= kLeafSize || depth >= kMaxDepth || !(spread[axis] > 0.0f)) {
        m_nodes[index].first = static_cast<uint32_t>(begin);
        m_nodes[index].count = static_cast<uint32_t>(count);
        return index;
    }
    // At least 5 items get this far, so neither half is empty: 5 splits into 2 and 3.
    const size_t middle = begin + count / 2;
    // Only the sides of the median matter, so a partial ordering is enough and a full sort is not
    // needed.
    std::nth_element(items.begin() + static_cast<std::ptrdiff_t>(begin),
                     items.begin() + static_cast<std::ptrdiff_t>(middle),
                     items.begin() + static_cast<std::ptrdiff_t>(end),
                     [axis](const BuildItem& l, const BuildItem& r) { return l.centroid[axis] < r.centroid[axis]; });
    buildNode(items, begin, middle, depth + 1);
    uint32_t right = buildNode(items, middle, end, depth + 1);
    // Goes through the index again because the recursive calls can grow m_nodes and move it, which
    // would leave an earlier reference dangling.
    m_nodes[index].first = right;
    return index;
}

// Möller-Trumbore without culling: both faces count. The comparisons are written so that a
// NaN fails them.
bool TriangleBvh::hitTriangle(const Triangle& tri, const Vec3& origin, const Vec3& direction, float maxT, float& t) {
    // For corner a at the origin, edges (1,0,0) and (0,1,0), and a ray from (0.25,0.25,1) along
    // (0,0,-1): p is (1,0,0), det 1, u 0.25, q (0,1,-0.25), v 0.25 and along 1.
    Vec3 p = glm::cross(direction, tri.edge2);
    float det = glm::dot(tri.edge1, p);
    // Zero means the ray runs parallel to the triangle's plane. A negative value is a hit from the
    // other side and is kept.
    if (det == 0.0f) return false;
    float inverse = 1.0f / det;
    Vec3 fromA = origin - tri.a;
    float u = glm::dot(fromA, p) * inverse;
    if (!(u >= 0.0f && u <= 1.0f)) return false;
    Vec3 q = glm::cross(fromA, tri.edge1);
    float v = glm::dot(direction, q) * inverse;
    if (!(v >= 0.0f && u + v <= 1.0f)) return false;
    float along = glm::dot(tri.edge2, q) * inverse;
    if (!(along >= 0.0f && along <= maxT)) return false;
    t = along;
    return true;
}

bool TriangleBvh::raycast(const Vec3& origin, const Vec3& direction, float maxT, float& t, Vec3& faceNormal) const {
    if (m_nodes.empty()) return false;
    const raybox::SlabRay slab(origin, direction);
    float best = maxT;
    const Triangle* bestTriangle = nullptr;

    struct Pending {
        uint32_t node;
        float entry;
    };
    Pending stack[kStackSize];
    int top = 0;
    float rootEntry;
    if (!raybox::meets(slab, m_nodes[0].min, m_nodes[0].max, best, rootEntry)) return false;
    stack[top++] = {0, rootEntry};

    while (top > 0) {
        Pending current = stack[--top];
        // `best` may have shrunk since this node was pushed: one entered at 5 is dropped if a hit
        // at 3 has been found meanwhile.
        if (current.entry > best) continue;
        const Node& node = m_nodes[current.node];
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                float along;
                if (hitTriangle(m_triangles[i], origin, direction, best, along)) {
                    best = along;
                    bestTriangle = &m_triangles[i];
                }
            }
            continue;
        }
        const uint32_t left = current.node + 1;
        const uint32_t right = node.first;
        float leftEntry, rightEntry;
        bool hitLeft = raybox::meets(slab, m_nodes[left].min, m_nodes[left].max, best, leftEntry);
        bool hitRight = raybox::meets(slab, m_nodes[right].min, m_nodes[right].max, best, rightEntry);
        // The nearer child goes on top so it is searched first and shortens `best` for the other.
        if (hitLeft && hitRight) {
            bool leftFirst = leftEntry <= rightEntry;
            stack[top++] = leftFirst ? Pending{right, rightEntry} : Pending{left, leftEntry};
            stack[top++] = leftFirst ? Pending{left, leftEntry} : Pending{right, rightEntry};
        } else if (hitLeft) {
            stack[top++] = {left, leftEntry};
        } else if (hitRight) {
            stack[top++] = {right, rightEntry};
        }
    }
    // On a miss `t` and `faceNormal` are left untouched.
    if (!bestTriangle) return false;
    t = best;
    // The vector follows the triangle's winding, not the ray, so hits from either side give the
    // same one.
    faceNormal = glm::cross(bestTriangle->edge1, bestTriangle->edge2);
    return true;
}

}  // namespace fp
