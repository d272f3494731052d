#pragma once
// A small writer of binary glTF 2.0 files for the generated props: triangle meshes with normals
// and vertex colours, plain colour materials, and a node tree whose extras carry tags and
// colliders ({"tag": "Terrain", "collider": "mesh"}).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

namespace assetgen {

struct GlbMesh {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  // empty: computed from the triangles
    std::vector<glm::vec4> colors;   // empty or one per position, components 0..1
    std::vector<uint32_t> indices;   // triangles, anticlockwise seen from the front (glTF's rule)
    int material = -1;
};

struct GlbMaterial {
    std::string name;
    glm::vec4 color{1};
    float roughness = 0.9f;
    bool doubleSided = false;
    bool transparent = false;
    bool unlit = false;  // drawn in its colours as they are (KHR_materials_unlit): light baked in
};

struct GlbNode {
    std::string name;
    int mesh = -1;
    glm::vec3 translation{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    std::vector<int> children;
    nlohmann::json extras;  // null: none
};

class GlbFile {
public:
    int addMaterial(GlbMaterial m);
    int addMesh(GlbMesh m);
    int addNode(GlbNode n);
    GlbNode& node(int index) { return m_nodes[static_cast<size_t>(index)]; }
    void addRoot(int node) { m_roots.push_back(node); }

    // Every mesh placed in the scene, with its node's world matrix and its material (or null).
    void forEachPlacedMesh(const std::function<void(const GlbMesh&, const glm::mat4&, const GlbMaterial*)>& visit) const;

    // The whole file; empty (with `error` set) when a mesh or node refers to something missing.
    std::vector<uint8_t> encode(std::string& error) const;
    bool write(const std::string& file) const;

private:
    std::vector<GlbMaterial> m_materials;
    std::vector<GlbMesh> m_meshes;
    std::vector<GlbNode> m_nodes;
    std::vector<int> m_roots;
};

// Smooth normals: the area-weighted face normals around each vertex (anticlockwise fronts).
std::vector<glm::vec3> smoothNormals(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices);

}  // namespace assetgen
