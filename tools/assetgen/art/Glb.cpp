#include "art/Glb.h"

#include <cstdio>
#include <cstring>

#include "art/Output.h"

#include <glm/gtc/matrix_transform.hpp>

namespace assetgen {

namespace {

constexpr uint32_t kArrayBuffer = 34962;
constexpr uint32_t kElementArrayBuffer = 34963;
constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;

class BinaryChunk {
public:
    // Appends the bytes 4-aligned and returns the offset where they start.
    size_t append(const void* data, size_t size) {
        while (m_bytes.size() % 4) m_bytes.push_back(0);
        size_t at = m_bytes.size();
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        return at;
    }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

void appendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

nlohmann::json floats(const float* v, int n) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

}  // namespace

std::vector<glm::vec3> smoothNormals(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices) {
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        float len = glm::length(n);
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
    return normals;
}

int GlbFile::addMaterial(GlbMaterial m) {
    m_materials.push_back(std::move(m));
    return static_cast<int>(m_materials.size()) - 1;
}

int GlbFile::addMesh(GlbMesh m) {
    if (m.normals.empty()) m.normals = smoothNormals(m.positions, m.indices);
    m_meshes.push_back(std::move(m));
    return static_cast<int>(m_meshes.size()) - 1;
}

int GlbFile::addNode(GlbNode n) {
    m_nodes.push_back(std::move(n));
    return static_cast<int>(m_nodes.size()) - 1;
}

void GlbFile::forEachPlacedMesh(
    const std::function<void(const GlbMesh&, const glm::mat4&, const GlbMaterial*)>& visit) const {
    std::function<void(int, const glm::mat4&, int)> walk = [&](int index, const glm::mat4& parent, int depth) {
        if (index < 0 || index >= static_cast<int>(m_nodes.size()) || depth > 64) return;
        const GlbNode& n = m_nodes[static_cast<size_t>(index)];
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

std::vector<uint8_t> GlbFile::encode(std::string& error) const {
    using nlohmann::json;
    BinaryChunk bin;
    json bufferViews = json::array(), accessors = json::array(), meshes = json::array();
    auto addView = [&](const void* data, size_t size, uint32_t target) {
        size_t offset = bin.append(data, size);
        bufferViews.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}, {"target", target}});
        return static_cast<int>(bufferViews.size()) - 1;
    };
    auto addAccessor = [&](int view, int componentType, size_t count, const char* type) {
        accessors.push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return static_cast<int>(accessors.size()) - 1;
    };

    for (const GlbMesh& m : m_meshes) {
        const size_t n = m.positions.size();
        if (n == 0 || m.indices.empty() || m.indices.size() % 3 || m.normals.size() != n ||
            (!m.colors.empty() && m.colors.size() != n)) {
            error = "mesh \"" + m.name + "\" has no triangles or mismatched vertex data";
            return {};
        }
        for (uint32_t i : m.indices)
            if (i >= n) {
                error = "mesh \"" + m.name + "\" names a vertex it does not have";
                return {};
            }
        if (m.material >= static_cast<int>(m_materials.size())) {
            error = "mesh \"" + m.name + "\" names a missing material";
            return {};
        }
        glm::vec3 lo(m.positions[0]), hi(m.positions[0]);
        for (const auto& p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        json attributes;
        int pos = addAccessor(addView(m.positions.data(), n * sizeof(glm::vec3), kArrayBuffer), kFloat, n, "VEC3");
        accessors[static_cast<size_t>(pos)]["min"] = floats(&lo.x, 3);
        accessors[static_cast<size_t>(pos)]["max"] = floats(&hi.x, 3);
        attributes["POSITION"] = pos;
        attributes["NORMAL"] = addAccessor(addView(m.normals.data(), n * sizeof(glm::vec3), kArrayBuffer), kFloat, n, "VEC3");
        if (!m.colors.empty())
            attributes["COLOR_0"] =
                addAccessor(addView(m.colors.data(), n * sizeof(glm::vec4), kArrayBuffer), kFloat, n, "VEC4");
        int indices = addAccessor(addView(m.indices.data(), m.indices.size() * sizeof(uint32_t), kElementArrayBuffer),
                                  kUnsignedInt, m.indices.size(), "SCALAR");
        json primitive = {{"attributes", attributes}, {"indices", indices}, {"mode", 4}};
        if (m.material >= 0) primitive["material"] = m.material;
        json mesh = {{"primitives", json::array({primitive})}};
        if (!m.name.empty()) mesh["name"] = m.name;
        meshes.push_back(mesh);
    }

    json materials = json::array();
    bool anyUnlit = false;
    for (const GlbMaterial& m : m_materials) {
        json material = {{"name", m.name},
                         {"pbrMetallicRoughness",
                          {{"baseColorFactor", floats(&m.color.x, 4)}, {"metallicFactor", 0.0}, {"roughnessFactor", m.roughness}}}};
        if (m.doubleSided) material["doubleSided"] = true;
        if (m.transparent) material["alphaMode"] = "BLEND";
        if (m.unlit) {
            material["extensions"] = {{"KHR_materials_unlit", json::object()}};
            anyUnlit = true;
        }
        materials.push_back(material);
    }

    json nodes = json::array();
    for (const GlbNode& n : m_nodes) {
        json node = {{"name", n.name}};
        if (n.mesh >= 0) {
            if (n.mesh >= static_cast<int>(m_meshes.size())) {
                error = "node \"" + n.name + "\" names a missing mesh";
                return {};
            }
            node["mesh"] = n.mesh;
        }
        if (n.translation != glm::vec3(0)) node["translation"] = floats(&n.translation.x, 3);
        if (n.rotation != glm::quat(1, 0, 0, 0)) {
            glm::quat q = glm::normalize(n.rotation);
            node["rotation"] = {q.x, q.y, q.z, q.w};
        }
        if (n.scale != glm::vec3(1)) node["scale"] = floats(&n.scale.x, 3);
        if (!n.children.empty()) {
            for (int c : n.children)
                if (c < 0 || c >= static_cast<int>(m_nodes.size())) {
                    error = "node \"" + n.name + "\" names a missing child";
                    return {};
                }
            node["children"] = n.children;
        }
        if (!n.extras.is_null()) node["extras"] = n.extras;
        nodes.push_back(node);
    }

    json gltf = {{"asset", {{"version", "2.0"}, {"generator", "fossil-puzzle assetgen"}}},
                 {"scene", 0},
                 {"scenes", json::array({{{"nodes", m_roots}}})},
                 {"nodes", nodes},
                 {"meshes", meshes},
                 {"accessors", accessors},
                 {"bufferViews", bufferViews},
                 {"buffers", json::array({{{"byteLength", bin.bytes().size()}}})}};
    if (!materials.empty()) gltf["materials"] = materials;
    if (anyUnlit) gltf["extensionsUsed"] = json::array({"KHR_materials_unlit"});

    std::string text = gltf.dump();
    while (text.size() % 4) text += ' ';
    std::vector<uint8_t> binary = bin.bytes();
    while (binary.size() % 4) binary.push_back(0);
    std::vector<uint8_t> out;
    appendU32(out, 0x46546C67);  // "glTF"
    appendU32(out, 2);
    appendU32(out, static_cast<uint32_t>(12 + 8 + text.size() + 8 + binary.size()));
    appendU32(out, static_cast<uint32_t>(text.size()));
    appendU32(out, 0x4E4F534A);  // "JSON"
    out.insert(out.end(), text.begin(), text.end());
    appendU32(out, static_cast<uint32_t>(binary.size()));
    appendU32(out, 0x004E4942);  // "BIN"
    out.insert(out.end(), binary.begin(), binary.end());
    return out;
}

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
