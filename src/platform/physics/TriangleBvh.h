#pragma once
// A bounding volume tree over the triangles of one mesh, in the mesh's own space, for ray
// casts. Built once per mesh version; immutable afterwards, so copies of a collider share it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Geometry.h"

namespace fp {

struct Mesh;

class TriangleBvh {
public:
    // Triangles whose indices point outside the mesh, whose corners are not finite or that
    // have no area are left out and counted in skippedTriangles().
    explicit TriangleBvh(const Mesh& mesh);

    bool empty() const { return m_triangles.empty(); }
    size_t triangleCount() const { return m_triangles.size(); }
    size_t skippedTriangles() const { return m_skipped; }
    // The box around every kept triangle; meaningless when empty().
    Bounds bounds() const;

    // Nearest triangle met by origin + t * direction for 0 <= t <= maxT, from either side.
    // `faceNormal` is the triangle's unnormalised front-face normal, cross(b - a, c - a).
    bool raycast(const Vec3& origin, const Vec3& direction, float maxT, float& t, Vec3& faceNormal) const;

private:
    struct Triangle {
        Vec3 a;
        Vec3 edge1;  // b - a
        Vec3 edge2;  // c - a
    };
    // Interior nodes keep their left child right after themselves and `first` names the right
    // one; leaves hold `count` triangles from `first`.
    struct Node {
        Vec3 min;
        uint32_t first = 0;
        Vec3 max;
        uint32_t count = 0;
    };
    struct BuildItem {
        Bounds box;
        Vec3 centroid;
        uint32_t triangle;
    };

    uint32_t buildNode(std::vector<BuildItem>& items, size_t begin, size_t end, int depth);
    static bool hitTriangle(const Triangle& tri, const Vec3& origin, const Vec3& direction, float maxT, float& t);

    std::vector<Triangle> m_triangles;
    std::vector<Node> m_nodes;
    size_t m_skipped = 0;
};

}  // namespace fp
