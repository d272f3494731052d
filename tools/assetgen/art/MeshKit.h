#pragma once
// Building blocks for the generated props, in glTF's frame (right-handed, +y up, triangles
// anticlockwise seen from the front): a mesh builder, smooth noise, and a few organic shapes.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "art/Glb.h"

namespace assetgen {

// Smooth value noise from a fixed lattice: the same inputs give the same values on every run.
float valueNoise(glm::vec3 p, uint32_t seed);
// A few octaves of value noise, about -1..1.
float fractalNoise(glm::vec3 p, uint32_t seed, int octaves = 3);
// 0..1 from an integer, for placing things "at random" but repeatably.
float hashUnit(uint32_t a, uint32_t b = 0);

class MeshBuilder {
public:
    uint32_t vertex(glm::vec3 p, glm::vec4 colour);
    void triangle(uint32_t a, uint32_t b, uint32_t c);
    // Appends another mesh (its vertices moved by `transform`).
    void append(const GlbMesh& other, const glm::mat4& transform);
    // Turns every triangle to face away from `centre` (closed, roughly round shapes).
    void faceAwayFrom(glm::vec3 centre);
    // Turns every triangle to face away from the vertical line through `axis` (trunks, stalks).
    void faceAwayFromAxis(glm::vec3 axis);
    size_t vertexCount() const { return m_mesh.positions.size(); }
    GlbMesh finish(std::string name, int material);

private:
    GlbMesh m_mesh;
};

// A sphere of about 20 * 4^subdivisions triangles, each vertex pushed in or out by `lumpiness`
// (a fraction of the radius) of smooth noise; squashed by `scale`; coloured by `colour(p, n)`.
GlbMesh lumpySphere(int subdivisions, glm::vec3 scale, float lumpiness, uint32_t seed, glm::vec4 colour,
                    float shadeVariation);

// A tube along `path` with a radius per path point and `sides` sides, capped at its end.
GlbMesh tube(const std::vector<glm::vec3>& path, const std::vector<float>& radii, int sides, glm::vec4 colour,
             float shadeVariation, uint32_t seed);

// A leaf strip: a flat ribbon along `path`, width per point; meant for double-sided materials.
GlbMesh ribbon(const std::vector<glm::vec3>& path, const std::vector<float>& widths, glm::vec3 side, glm::vec4 colourBase,
               glm::vec4 colourTip);

}  // namespace assetgen
