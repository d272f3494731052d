/*
 * Collects materials, meshes and nodes in lists and names them by their index in those lists,
 * which is how meshes, nodes and roots refer to one another. The scene can then be walked in
 * memory, with world matrices worked out from the roots down, or turned into a file. For a file
 * the references are checked first, then the lists are replayed in their stored order into the
 * glTF builder, and the bytes go to disk through writeFileBytes. References are not checked while
 * adding, so a node may name things that are added later.
 */
#include "art/Glb.h"

#include <cstdio>

#include "art/Output.h"

#include <glm/gtc/matrix_transform.hpp>

namespace assetgen {

// The returned index stays valid because entries are only appended, never removed or moved about.
int GlbFile::addMaterial(GlbMaterial m) {
    m_materials.push_back(std::move(m));
    return static_cast<int>(m_materials.size()) - 1;
}

// Normals are worked out here from the winding the mesh has now, so turn the triangles before
// adding it. A mesh that brings its own normals keeps them unchanged.
int GlbFile::addMesh(GlbMesh m) {
    if (m.normals.empty()) m.normals = smoothNormals(m.positions, m.indices);
    m_meshes.push_back(std::move(m));
    return static_cast<int>(m_meshes.size()) - 1;
}

// A reference got from node() may dangle after this call, since the vector can move its contents
// when it grows; keep the index instead.
int GlbFile::addNode(GlbNode n) {
    m_nodes.push_back(std::move(n));
    return static_cast<int>(m_nodes.size()) - 1;
}

// Goes depth first from each root and calls `visit` for a node before its children. A node reached
// by two paths is visited once for each, and one that no root leads to is not visited.
void GlbFile::forEachPlacedMesh(
    const std::function<void(const GlbMesh&, const glm::mat4&, const GlbMaterial*)>& visit) const {
    std::function<void(int, const glm::mat4&, int)> walk = [&](int index, const glm::mat4& parent, int depth) {
        // Indices outside the list are skipped. The depth limit ends the walk if a node is its own
        // descendant, which would otherwise recurse without end.
        if (index < 0 || index >= static_cast<int>(m_nodes.size()) || depth > 64) return;
        const GlbNode& n = m_nodes[static_cast<size_t>(index)];
        // Scale applies first, then rotation, then the move. A point (1, 0, 0) with scale 2, a
        // quarter turn about y and a move of (5, 0, 0) goes to (2, 0, 0), then (0, 0, -2), then
        // (5, 0, -2).
        glm::mat4 local = glm::translate(glm::mat4(1), n.translation) * glm::mat4_cast(n.rotation) * glm::scale(glm::mat4(1), n.scale);
        glm::mat4 world = parent * local;
        if (n.mesh >= 0 && n.mesh < static_cast<int>(m_meshes.size())) {
            const GlbMesh& mesh = m_meshes[static_cast<size_t>(n.mesh)];
            const GlbMaterial* material =
                mesh.material >= 0 && mesh.material < static_cast<int>(m_materials.size()) ? &m_materials[static_cast<size_t>(mesh.material)] : nullptr;
            visit(mesh, world, material);
        }
        for (int c : n.children) walk(c, world, depth + 1);
    };
    for (int root : m_roots) walk(root, glm::mat4(1), 0);
}

// Stops at the first problem and describes it in `error`. Normals must match the positions in
// number; colours must too, unless there are none.
bool GlbFile::check(std::string& error) const {
    for (const GlbMesh& m : m_meshes) {
        const size_t n = m.positions.size();
        if (n == 0 || m.indices.empty() || m.indices.size() % 3 || m.normals.size() != n ||
            (!m.colors.empty() && m.colors.size() != n)) {
            error = "mesh \"" + m.name + "\" has no triangles or mismatched vertex data";
            return false;
        }
        for (uint32_t i : m.indices)
            if (i >= n) {
                error = "mesh \"" + m.name + "\" names a vertex it does not have";
                return false;
            }
        // A negative index passes, as it stands for no material; the same holds for a node's mesh
        // below. A child index has no such meaning, so a negative one is refused.
        if (m.material >= static_cast<int>(m_materials.size())) {
            error = "mesh \"" + m.name + "\" names a missing material";
            return false;
        }
    }
    for (const GlbNode& n : m_nodes) {
        if (n.mesh >= static_cast<int>(m_meshes.size())) {
            error = "node \"" + n.name + "\" names a missing mesh";
            return false;
        }
        for (int c : n.children)
            if (c < 0 || c >= static_cast<int>(m_nodes.size())) {
                error = "node \"" + n.name + "\" names a missing child";
                return false;
            }
    }
    return true;
}

// Adding in stored order lets the indices kept in meshes and nodes be handed to the builder as
// they are. Reordering these loops' contents would make them point at the wrong things.
std::vector<uint8_t> GlbFile::encode(std::string& error) const {
    if (!check(error)) return {};
    GlbBuilder glb;
    for (const GlbMaterial& m : m_materials) glb.addMaterial(m);
    for (const GlbMesh& m : m_meshes) glb.addMesh(m.name, m, m.material);
    for (const GlbNode& n : m_nodes) {
        const int node = glb.addNode(n.name, n.translation, n.rotation, n.scale);
        if (n.mesh >= 0) glb.setMesh(node, n.mesh);
        for (int c : n.children) glb.addChild(node, c);
        // Null extras are left out altogether, so the node carries no empty value.
        if (!n.extras.is_null()) glb.setExtras(node, jsonValue(n.extras));
    }
    glb.setSceneRoots(m_roots);
    const std::string bytes = glb.bytes(error);
    return {bytes.begin(), bytes.end()};
}

// An empty result counts as failure and its reason is printed with the file name. Nothing on disk
// is touched in that case.
bool GlbFile::write(const std::string& file) const {
    std::string error;
    std::vector<uint8_t> bytes = encode(error);
    if (bytes.empty()) {
        std::fprintf(stderr, "assetgen: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return writeFileBytes(file, bytes.data(), bytes.size());
}

}  // namespace assetgen
