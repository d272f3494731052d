#include "common/GltfWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace assetgen {

namespace {

std::vector<double> toDoubles(const glm::vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

tinygltf::Value extrasObject(std::initializer_list<std::pair<const char*, tinygltf::Value>> fields) {
    tinygltf::Value::Object object;
    for (const auto& [key, value] : fields) object[key] = value;
    return tinygltf::Value(std::move(object));
}

tinygltf::Value textValue(const std::string& text) { return tinygltf::Value(text); }

tinygltf::Value numberValue(double number) {
    if (number == static_cast<double>(static_cast<int>(number))) return tinygltf::Value(static_cast<int>(number));
    return tinygltf::Value(number);
}

tinygltf::Value jsonValue(const nlohmann::json& json) {
    if (json.is_boolean()) return tinygltf::Value(json.get<bool>());
    if (json.is_number_integer()) return tinygltf::Value(json.get<int>());
    if (json.is_number()) return tinygltf::Value(json.get<double>());
    if (json.is_string()) return tinygltf::Value(json.get<std::string>());
    if (json.is_array()) {
        tinygltf::Value::Array array;
        for (const nlohmann::json& item : json) array.push_back(jsonValue(item));
        return tinygltf::Value(std::move(array));
    }
    if (json.is_object()) {
        tinygltf::Value::Object object;
        for (const auto& [key, item] : json.items()) object[key] = jsonValue(item);
        return tinygltf::Value(std::move(object));
    }
    return tinygltf::Value();
}

GlbBuilder::GlbBuilder() {
    m_model.asset.version = "2.0";
    m_model.asset.generator = "fossil puzzle assetgen";
    m_model.buffers.emplace_back();
}

int GlbBuilder::addView(const void* data, size_t size, int target) {
    std::vector<unsigned char>& buffer = m_model.buffers[0].data;
    while (buffer.size() % 4 != 0) buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = size;
    view.target = target;
    const auto* bytes = static_cast<const unsigned char*>(data);
    buffer.insert(buffer.end(), bytes, bytes + size);
    m_model.bufferViews.push_back(view);
    return static_cast<int>(m_model.bufferViews.size() - 1);
}

int GlbBuilder::addAccessor(const void* data, size_t count, int componentType, int type, size_t elementSize, int target,
                            bool normalized) {
    tinygltf::Accessor accessor;
    accessor.bufferView = addView(data, count * elementSize, target);
    accessor.byteOffset = 0;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    accessor.normalized = normalized;
    m_model.accessors.push_back(accessor);
    return static_cast<int>(m_model.accessors.size() - 1);
}

void GlbBuilder::setBounds(int accessor, const std::vector<double>& min, const std::vector<double>& max) {
    m_model.accessors[static_cast<size_t>(accessor)].minValues = min;
    m_model.accessors[static_cast<size_t>(accessor)].maxValues = max;
}

int GlbBuilder::addMaterial(const std::string& name, const glm::vec4& rgba, bool transparent) {
    GlbMaterial material;
    material.name = name;
    material.color = rgba;
    material.roughness = 0.8;
    material.transparent = transparent;
    return addMaterial(material);
}

int GlbBuilder::addMaterial(const GlbMaterial& m) {
    tinygltf::Material material;
    material.name = m.name;
    material.pbrMetallicRoughness.baseColorFactor = {m.color.x, m.color.y, m.color.z, m.color.w};
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = m.roughness;
    material.alphaMode = m.transparent ? "BLEND" : "OPAQUE";
    material.doubleSided = m.doubleSided;
    if (m.unlit) {
        const char* unlit = "KHR_materials_unlit";
        material.extensions[unlit] = tinygltf::Value(tinygltf::Value::Object());
        auto& used = m_model.extensionsUsed;
        if (std::find(used.begin(), used.end(), unlit) == used.end()) used.emplace_back(unlit);
    }
    m_model.materials.push_back(material);
    return static_cast<int>(m_model.materials.size() - 1);
}

int GlbBuilder::addMesh(const std::string& name, const TriMesh& mesh, int material, const SkinWeights* skin) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = material;

    const size_t n = mesh.positions.size();
    int positions = addAccessor(mesh.positions.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                sizeof(glm::vec3), TINYGLTF_TARGET_ARRAY_BUFFER);
    Box box = mesh.bounds();
    setBounds(positions, toDoubles(box.min), toDoubles(box.max));
    primitive.attributes["POSITION"] = positions;
    if (mesh.normals.size() == n)
        primitive.attributes["NORMAL"] = addAccessor(mesh.normals.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                     TINYGLTF_TYPE_VEC3, sizeof(glm::vec3), TINYGLTF_TARGET_ARRAY_BUFFER);
    if (mesh.colors.size() == n)
        primitive.attributes["COLOR_0"] = addAccessor(mesh.colors.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                      TINYGLTF_TYPE_VEC4, sizeof(glm::vec4), TINYGLTF_TARGET_ARRAY_BUFFER);
    if (skin && skin->joints.size() == n && skin->weights.size() == n) {
        primitive.attributes["JOINTS_0"] =
            addAccessor(skin->joints.data(), n, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                        sizeof(glm::u16vec4), TINYGLTF_TARGET_ARRAY_BUFFER);
        primitive.attributes["WEIGHTS_0"] = addAccessor(skin->weights.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                        TINYGLTF_TYPE_VEC4, sizeof(glm::vec4), TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    if (n < 65536) {
        std::vector<uint16_t> small(mesh.indices.begin(), mesh.indices.end());
        primitive.indices = addAccessor(small.data(), small.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                        TINYGLTF_TYPE_SCALAR, sizeof(uint16_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    } else {
        primitive.indices = addAccessor(mesh.indices.data(), mesh.indices.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                        TINYGLTF_TYPE_SCALAR, sizeof(uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    }
    tinygltf::Mesh out;
    out.name = name;
    out.primitives.push_back(primitive);
    m_model.meshes.push_back(out);
    return static_cast<int>(m_model.meshes.size() - 1);
}

int GlbBuilder::addNode(const std::string& name, const glm::vec3& translation, const glm::quat& rotation,
                        const glm::vec3& scale) {
    tinygltf::Node node;
    node.name = name;
    if (translation != glm::vec3(0)) node.translation = toDoubles(translation);
    if (rotation != glm::quat(1, 0, 0, 0)) {
        const glm::quat q = glm::normalize(rotation);
        node.rotation = {q.x, q.y, q.z, q.w};
    }
    if (scale != glm::vec3(1)) node.scale = toDoubles(scale);
    m_model.nodes.push_back(node);
    return static_cast<int>(m_model.nodes.size() - 1);
}

void GlbBuilder::addChild(int parent, int child) { m_model.nodes[static_cast<size_t>(parent)].children.push_back(child); }
void GlbBuilder::setMesh(int node, int mesh) { m_model.nodes[static_cast<size_t>(node)].mesh = mesh; }
void GlbBuilder::setSkin(int node, int skin) { m_model.nodes[static_cast<size_t>(node)].skin = skin; }
void GlbBuilder::setExtras(int node, tinygltf::Value extras) {
    m_model.nodes[static_cast<size_t>(node)].extras = std::move(extras);
}

int GlbBuilder::addSkin(const std::string& name, const std::vector<int>& joints, const std::vector<glm::mat4>& inverseBinds,
                        int skeletonRoot) {
    tinygltf::Skin skin;
    skin.name = name;
    skin.joints = joints;
    skin.skeleton = skeletonRoot;
    skin.inverseBindMatrices = addAccessor(inverseBinds.data(), inverseBinds.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TYPE_MAT4, sizeof(glm::mat4), -1);
    m_model.bufferViews[static_cast<size_t>(m_model.accessors.back().bufferView)].target = 0;
    m_model.skins.push_back(skin);
    return static_cast<int>(m_model.skins.size() - 1);
}

int GlbBuilder::addAnimation(const std::string& name, const std::vector<AnimationTrack>& tracks,
                             const std::vector<AnimationEvent>& events) {
    tinygltf::Animation animation;
    animation.name = name;
    for (const AnimationTrack& track : tracks) {
        if (track.times.empty() || track.times.size() != track.values.size()) continue;
        int input = addAccessor(track.times.data(), track.times.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                TINYGLTF_TYPE_SCALAR, sizeof(float), -1);
        m_model.bufferViews[static_cast<size_t>(m_model.accessors.back().bufferView)].target = 0;
        setBounds(input, {track.times.front()}, {track.times.back()});
        const bool rotation = track.path == AnimationTrack::Path::Rotation;
        std::vector<float> flat;
        for (const glm::vec4& v : track.values) {
            flat.insert(flat.end(), {v.x, v.y, v.z});
            if (rotation) flat.push_back(v.w);
        }
        int output = addAccessor(flat.data(), track.values.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                 rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3,
                                 (rotation ? 4 : 3) * sizeof(float), -1);
        m_model.bufferViews[static_cast<size_t>(m_model.accessors.back().bufferView)].target = 0;
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        sampler.output = output;
        sampler.interpolation = track.step ? "STEP" : "LINEAR";
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(animation.samplers.size() - 1);
        channel.target_node = track.node;
        channel.target_path = rotation ? "rotation"
                              : track.path == AnimationTrack::Path::Translation ? "translation"
                                                                                : "scale";
        animation.channels.push_back(channel);
    }
    if (!events.empty()) {
        tinygltf::Value::Array list;
        for (const AnimationEvent& e : events)
            list.push_back(extrasObject({{"time", tinygltf::Value(static_cast<double>(e.time))},
                                         {"function", textValue(e.function)},
                                         {"int", tinygltf::Value(e.argument)}}));
        animation.extras = extrasObject({{"events", tinygltf::Value(std::move(list))}});
    }
    m_model.animations.push_back(animation);
    return static_cast<int>(m_model.animations.size() - 1);
}

void GlbBuilder::setSceneRoots(const std::vector<int>& roots) {
    m_model.scenes.clear();
    tinygltf::Scene scene;
    scene.nodes = roots;
    m_model.scenes.push_back(scene);
    m_model.defaultScene = 0;
}

std::string GlbBuilder::bytes() {
    std::vector<unsigned char>& buffer = m_model.buffers[0].data;
    while (buffer.size() % 4 != 0) buffer.push_back(0);
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    writer.WriteGltfSceneToStream(&m_model, out, false, true);
    return out.str();
}

bool GlbBuilder::writeFile(const std::string& path, std::string& error) {
    const std::string data = bytes();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace assetgen
