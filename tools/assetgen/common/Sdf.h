#pragma once
// Signed distance fields built from a few rounded primitives, joined with a smooth minimum
// so bones and bodies come out as one soft surface. Negative inside.
#include <glm/glm.hpp>
#include <vector>

#include "common/Geometry.h"

namespace assetgen {

struct Primitive {
    enum class Kind { Sphere, Ellipsoid, RoundCone, RoundBox };
    Kind kind = Kind::Sphere;
    glm::vec3 a{0};          // centre, or the first end of a cone
    glm::vec3 b{0};          // the second end of a cone
    float ra = 0, rb = 0;    // sphere radius; cone radii at a and b; box rounding in ra
    glm::vec3 radii{0};      // ellipsoid radii or box half sizes, along the local axes
    glm::mat3 toLocal{1.0f};  // world offset -> local axes (ellipsoid, box)

    float distance(const glm::vec3& p) const;
    Box bounds() const;

    static Primitive sphere(const glm::vec3& c, float r);
    static Primitive ellipsoid(const glm::vec3& c, const glm::vec3& radii, const glm::mat3& axes = glm::mat3(1.0f));
    static Primitive cone(const glm::vec3& a, const glm::vec3& b, float ra, float rb);
    static Primitive box(const glm::vec3& c, const glm::vec3& halfSize, float rounding,
                         const glm::mat3& axes = glm::mat3(1.0f));
};

// Columns: the local x, y, z axes in world space, from Euler angles in degrees (pitch about x,
// then yaw about y, then roll about z).
glm::mat3 axesFromEuler(const glm::vec3& degrees);

class Shape {
public:
    explicit Shape(float blend = 0) : m_blend(blend) {}
    void add(const Primitive& p);
    void subtract(const Primitive& p);
    void setBlend(float k) { m_blend = k; }
    float blend() const { return m_blend; }

    float distance(const glm::vec3& p) const;
    glm::vec3 gradient(const glm::vec3& p, float step) const;
    // Box around the surface (before subtraction), padded by the blend.
    Box bounds() const;
    bool empty() const { return m_add.empty(); }
    const std::vector<Primitive>& added() const { return m_add; }
    const std::vector<Primitive>& subtracted() const { return m_sub; }
    void append(const Shape& other);

private:
    std::vector<Primitive> m_add, m_sub;
    std::vector<Box> m_addBounds, m_subBounds;
    float m_blend;
};

}  // namespace assetgen
