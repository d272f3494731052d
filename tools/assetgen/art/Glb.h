#pragma once
// The generated props as a scene kept in memory: triangle meshes with normals and vertex
// colours, plain colour materials, and a node tree whose extras carry tags and colliders
// ({"tag": "Terrain", "collider": "mesh"}). The preview walks it; the one glTF writer
// (common/GltfWriter) turns it into a file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "common/Geometry.h"
#include "common/GltfWriter.h"

namespace assetgen {

// Triangles turn anticlockwise seen from the front (glTF's rule). Normals left empty are
// worked out when the mesh is added; colours are empty or one per position, components 0..1.
struct GlbMesh : TriMesh {
    std::string name;
    int material = -1;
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
    bool check(std::string& error) const;

    std::vector<GlbMaterial> m_materials;
    std::vector<GlbMesh> m_meshes;
    std::vector<GlbNode> m_nodes;
    std::vector<int> m_roots;
};

}  // namespace assetgen
