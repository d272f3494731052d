/*
 * Builds a glTF model in memory and serialises it as a binary GLB. The add functions append bytes
 * to one buffer and return indices that later calls use to link meshes, skins, nodes and
 * animations. Two side tables run parallel to the model: m_coding has one entry per buffer view
 * and tells how to compress it, and m_meshDequantization has one per mesh. bytes() works on a
 * copy: it folds the dequantization into nodes or skins, then writes a plain GLB or goes through
 * compressedGlb(). Depending on the encoding, attributes are stored as floats or as small
 * integers.
 */
#include "common/GltfWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <meshoptimizer.h>
#include <sstream>

namespace assetgen {

namespace {

const char* const kQuantization = "KHR_mesh_quantization";
const char* const kCompression = "EXT_meshopt_compression";

std::vector<double> toDoubles(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// Files that use these extensions cannot be read without them.
void markExtension(tinygltf::Model& model, const char* name) {
    // Called again for each quantized mesh, so a name already listed is not added twice.
    for (std::vector<std::string>* list : {&model.extensionsUsed, &model.extensionsRequired})
        if (std::find(list->begin(), list->end(), name) == list->end()) list->emplace_back(name);
}

}  // namespace

tinygltf::Value extrasObject(std::initializer_list<std::pair<const char*, tinygltf::Value>> fields) {
    tinygltf::Value::Object object;
    // With a repeated key the last value wins.
    for (const auto& [key, value] : fields) object[key] = value;
    return tinygltf::Value(std::move(object));
}

tinygltf::Value textValue(const std::string& text) { return tinygltf::Value(text); }

tinygltf::Value numberValue(double number) {
    // Whole numbers are stored as integers and so appear without a fraction in the JSON: 3.0
    // becomes 3, while 0.5 stays a double.
    if (number == static_cast<double>(static_cast<int>(number))) return tinygltf::Value(static_cast<int>(number));
    return tinygltf::Value(number);
}

tinygltf::Value jsonValue(const nlohmann::json& json) {
    if (json.is_boolean()) return tinygltf::Value(json.get<bool>());
    // Must come before is_number(), which is true for integers as well and would turn them into
    // doubles.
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
    // JSON null ends up here as an empty value.
    return tinygltf::Value();
}

GlbBuilder::GlbBuilder(GlbEncoding encoding) : m_encoding(encoding) {
    m_model.asset.version = "2.0";
    m_model.asset.generator = "fossil puzzle assetgen";
    // Buffer 0 must exist before the first addView(), which appends to it.
    m_model.buffers.emplace_back();
}

// Appends a block to buffer 0 and returns its view index. The start is padded to a multiple of 4,
// as accessors of 4-byte components need: after 10 bytes the next view begins at 12. `data` must
// not point into the buffer itself, which may move as it grows.
int GlbBuilder::addView(const void* data, size_t size, int target, ViewCoding coding) {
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
    // Pushed together with the view, because compressedGlb() looks up the coding by view index. A
    // view added any other way would shift the two lists against each other.
    m_coding.push_back(std::move(coding));
    return static_cast<int>(m_model.bufferViews.size() - 1);
}

int GlbBuilder::pushAccessor(int view, int componentType, int type, size_t count, bool normalized) {
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    // Each accessor gets a view of its own here, so it starts at the view's first byte.
    accessor.byteOffset = 0;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    accessor.normalized = normalized;
    m_model.accessors.push_back(accessor);
    return static_cast<int>(m_model.accessors.size() - 1);
}

int GlbBuilder::addAccessor(const void* data, size_t count, int componentType, int type, size_t elementSize, int target,
                            bool normalized) {
    ViewCoding coding;
    // The vertex codec takes elements of a multiple of 4 bytes, up to 256. Other sizes keep the
    // coding's default mode. A vec3 of floats (12 bytes) and a mat4 (64) both qualify.
    if (elementSize % 4 == 0 && elementSize <= 256) {
        coding.mode = ViewCoding::Mode::Attributes;
        coding.stride = elementSize;
        coding.count = count;
    }
    return pushAccessor(addView(data, count * elementSize, target, std::move(coding)), componentType, type, count,
                        normalized);
}

// An attribute whose elements are padded to `stride` bytes (a multiple of 4, as the vertex
// codec and the quantization extension want).
int GlbBuilder::addVertexAccessor(const void* data, size_t count, int componentType, int type, size_t stride,
                                  bool normalized, ViewCoding coding) {
    // The caller may have put a filter and filtered bytes into `coding`; those are kept and only
    // the layout is filled in.
    coding.mode = ViewCoding::Mode::Attributes;
    coding.stride = stride;
    coding.count = count;
    const int view = addView(data, count * stride, TINYGLTF_TARGET_ARRAY_BUFFER, std::move(coding));
    // Padded elements need an explicit stride: three 16-bit components take 6 bytes but lie 8
    // apart, and a reader would otherwise assume they are packed.
    m_model.bufferViews[static_cast<size_t>(view)].byteStride = stride;
    return pushAccessor(view, componentType, type, count, normalized);
}

// glTF demands bounds for positions and for animation times; the other accessors here go without.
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

// Converts to glTF's metallic-roughness material with the metallic part always 0. Returns the
// index that addMesh() takes.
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
        // Listed as used but not as required: a reader without the extension can still show the
        // material, only lit.
        auto& used = m_model.extensionsUsed;
        if (std::find(used.begin(), used.end(), unlit) == used.end()) used.emplace_back(unlit);
    }
    m_model.materials.push_back(material);
    return static_cast<int>(m_model.materials.size() - 1);
}

// Adds a mesh with a single primitive, quantized or as floats depending on the encoding, and
// returns its index. Normals, colours or skin data whose count differs from the positions are left
// out without a message. With quantization, the stored positions mean nothing until
// foldDequantization() has put the scale and offset into the nodes or skins that use the mesh.
int GlbBuilder::addMesh(const std::string& name, const TriMesh& mesh, int material, const SkinWeights* skin) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = material;

    const size_t n = mesh.positions.size();
    const bool skinned = skin && skin->joints.size() == n && skin->weights.size() == n;
    std::optional<Dequantization> dequantization;
    if (m_encoding.quantize) {
        markExtension(m_model, kQuantization);
        dequantization.emplace();
        primitive.attributes["POSITION"] = addQuantizedPositions(mesh, *dequantization);
        if (mesh.normals.size() == n) primitive.attributes["NORMAL"] = addQuantizedNormals(mesh.normals);
        if (mesh.colors.size() == n) {
            std::vector<glm::u8vec4> colors(n);
            // Clamped first so that the byte cannot wrap around; 0.2 becomes 51, and the
            // normalized accessor reads it back as 51 / 255.
            for (size_t i = 0; i < n; ++i) colors[i] = glm::u8vec4(glm::round(glm::clamp(mesh.colors[i], 0.0f, 1.0f) * 255.0f));
            primitive.attributes["COLOR_0"] = addVertexAccessor(colors.data(), n, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                                                TINYGLTF_TYPE_VEC4, 4, true);
        }
        if (skinned) {
            int weights = -1;
            // The skin yields two accessors: the joints as the result, the weights through the
            // reference.
            primitive.attributes["JOINTS_0"] = addQuantizedSkin(*skin, weights);
            primitive.attributes["WEIGHTS_0"] = weights;
        }
    } else {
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
        if (skinned) {
            primitive.attributes["JOINTS_0"] =
                addAccessor(skin->joints.data(), n, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4,
                            sizeof(glm::u16vec4), TINYGLTF_TARGET_ARRAY_BUFFER);
            primitive.attributes["WEIGHTS_0"] = addAccessor(skin->weights.data(), n, TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                            TINYGLTF_TYPE_VEC4, sizeof(glm::vec4), TINYGLTF_TARGET_ARRAY_BUFFER);
        }
    }
    primitive.indices = addIndices(mesh.indices, n);
    tinygltf::Mesh out;
    out.name = name;
    out.primitives.push_back(primitive);
    m_model.meshes.push_back(out);
    // Stored for float meshes too, as an empty optional, so that mesh indices and this list stay
    // in step.
    m_meshDequantization.push_back(dequantization);
    return static_cast<int>(m_model.meshes.size() - 1);
}

// Whole steps of one size on every axis above the mesh's lowest corner, so that the dequantizing
// transform is a plain scale and move and keeps the mesh's shape and its normals' directions.
int GlbBuilder::addQuantizedPositions(const TriMesh& mesh, Dequantization& dequantization) {
    const Box box = mesh.bounds();
    const double extent = box.empty() ? 0.0 : static_cast<double>(box.largestSide());
    dequantization.offset = box.empty() ? glm::dvec3(0) : glm::dvec3(box.min);
    // One step is the longest side divided by 65535, used for all three axes. For a mesh whose
    // longest side runs in x from -1 to 1, x = -1 is stored as 0 and x = 1 as 65535; reading back
    // is offset + step * scale. A mesh with no extent uses scale 1, which avoids a division by
    // zero and stores zeros.
    dequantization.scale = extent > 0 ? extent / 65535.0 : 1.0;
    std::vector<glm::u16vec4> steps(mesh.positions.size(), glm::u16vec4(0));
    // Bounds start inverted, at the opposite ends of the range, so the first vertex sets both.
    glm::dvec3 lo(65535), hi(0);
    for (size_t i = 0; i < steps.size(); ++i) {
        const glm::dvec3 q = glm::round((glm::dvec3(mesh.positions[i]) - dequantization.offset) / dequantization.scale);
        const glm::dvec3 clamped = glm::clamp(q, glm::dvec3(0), glm::dvec3(65535));
        // The fourth component is only padding to 8 bytes; the accessor is declared as VEC3.
        steps[i] = glm::u16vec4(glm::u16vec3(clamped), 0);
        lo = glm::min(lo, clamped);
        hi = glm::max(hi, clamped);
    }
    const int accessor = addVertexAccessor(steps.data(), steps.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                           TINYGLTF_TYPE_VEC3, sizeof(glm::u16vec4), false);
    // Bounds are given in stored steps, not in model units, because accessor limits describe the
    // values as stored.
    setBounds(accessor, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
    const glm::dvec3& o = dequantization.offset;
    m_model.accessors[static_cast<size_t>(accessor)].extras = extrasObject(
        {{"dequantize", extrasObject({{"offset", tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(o.x), tinygltf::Value(o.y),
                                                                                        tinygltf::Value(o.z)})},
                                      {"scale", tinygltf::Value(dequantization.scale)}})}});
    return accessor;
}

// 8-bit octahedral unit vectors: the file holds what the filter decodes to, the encoder is given
// the filter's own form (two varying bytes a vertex, which compress far better than three).
int GlbBuilder::addQuantizedNormals(const std::vector<glm::vec3>& normals) {
    std::vector<float> four;
    four.reserve(normals.size() * 4);
    for (const glm::vec3& v : normals) {
        // A normal without length cannot be normalised, so it becomes +y.
        const glm::vec3 unit = glm::length(v) > 1e-12f ? glm::normalize(v) : glm::vec3(0, 1, 0);
        four.insert(four.end(), {unit.x, unit.y, unit.z, 0.0f});
    }
    ViewCoding coding;
    coding.filter = "OCTAHEDRAL";
    coding.filtered.resize(normals.size() * 4);
    // The filter reads four floats per vector and here writes four bytes, with 8 bits per
    // component.
    meshopt_encodeFilterOct(coding.filtered.data(), normals.size(), 4, 8, four.data());
    // Decoding a copy gives exactly the bytes a reader gets after unfiltering. Those go into the
    // plain buffer, while `coding.filtered` keeps the encoded form for compressedGlb().
    std::vector<unsigned char> decoded = coding.filtered;
    meshopt_decodeFilterOct(decoded.data(), normals.size(), 4);
    return addVertexAccessor(decoded.data(), normals.size(), TINYGLTF_COMPONENT_TYPE_BYTE, TINYGLTF_TYPE_VEC3, 4, true,
                             std::move(coding));
}

// Joints as bytes when the skin has few enough; weights as bytes that add up to exactly 255.
int GlbBuilder::addQuantizedSkin(const SkinWeights& skin, int& weights) {
    const size_t n = skin.joints.size();
    uint16_t highest = 0;
    for (const glm::u16vec4& j : skin.joints) highest = std::max({highest, j.x, j.y, j.z, j.w});
    int joints = -1;
    // Index 255 still fits a byte; a single joint index of 256 or more switches the whole mesh to
    // 16 bits.
    if (highest < 256) {
        std::vector<glm::u8vec4> small(n);
        for (size_t i = 0; i < n; ++i) small[i] = glm::u8vec4(skin.joints[i]);
        joints = addVertexAccessor(small.data(), n, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, 4, false);
    } else {
        joints = addVertexAccessor(skin.joints.data(), n, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, 8,
                                   false);
    }
    std::vector<glm::u8vec4> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec4 w = glm::max(skin.weights[i], glm::vec4(0));
        const float sum = w.x + w.y + w.z + w.w;
        // Negative weights count as 0 and the rest are scaled to a sum of 1. A vertex with
        // practically no weight follows its first joint entirely.
        const glm::vec4 share = sum > 1e-6f ? w / sum : glm::vec4(1, 0, 0, 0);
        glm::ivec4 q(glm::round(share * 255.0f));
        int largest = 0;
        for (int c = 1; c < 4; ++c)
            if (q[c] > q[largest]) largest = c;
        // Rounding can miss 255 by a little, and the largest weight takes the difference, where it
        // shows least. Weights 0.5 and 0.5 round to 128 and 128, which is 256, so the first
        // becomes 127.
        q[largest] += 255 - (q.x + q.y + q.z + q.w);
        bytes[i] = glm::u8vec4(glm::clamp(q, 0, 255));
    }
    weights = addVertexAccessor(bytes.data(), n, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, 4, true);
    return joints;
}

int GlbBuilder::addIndices(const std::vector<uint32_t>& indices, size_t vertexCount) {
    // Up to 65535 vertices the highest index is 65534, so 16 bits suffice and 65535, which glTF
    // reserves as the primitive restart value, does not occur.
    const bool small = vertexCount < 65536;
    ViewCoding coding;
    // The triangle codec works on whole triangles; any other count keeps the coding's default
    // mode.
    if (indices.size() % 3 == 0) {
        coding.mode = ViewCoding::Mode::Triangles;
        coding.stride = small ? 2 : 4;
        coding.count = indices.size();
    }
    // Declared outside the condition because `data` may point into it until addView() has copied
    // the bytes.
    std::vector<uint16_t> shorts;
    if (small) shorts.assign(indices.begin(), indices.end());
    const void* data = small ? static_cast<const void*>(shorts.data()) : static_cast<const void*>(indices.data());
    tinygltf::Accessor accessor;
    accessor.bufferView = addView(data, indices.size() * (small ? 2 : 4), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, std::move(coding));
    accessor.componentType = small ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    accessor.type = TINYGLTF_TYPE_SCALAR;
    accessor.count = indices.size();
    m_model.accessors.push_back(accessor);
    return static_cast<int>(m_model.accessors.size() - 1);
}

int GlbBuilder::addNode(const std::string& name, const glm::vec3& translation, const glm::quat& rotation,
                        const glm::vec3& scale) {
    tinygltf::Node node;
    node.name = name;
    // Parts equal to the identity are left out of the file; foldDequantization() reads a missing
    // part as the identity again.
    if (translation != glm::vec3(0)) node.translation = toDoubles(translation);
    if (rotation != glm::quat(1, 0, 0, 0)) {
        const glm::quat q = glm::normalize(rotation);
        // glTF orders a quaternion x, y, z, w, whereas glm's constructor takes w first.
        node.rotation = {q.x, q.y, q.z, q.w};
    }
    if (scale != glm::vec3(1)) node.scale = toDoubles(scale);
    m_model.nodes.push_back(node);
    return static_cast<int>(m_model.nodes.size() - 1);
}

// These setters take indices returned by the add functions and do not check them. Meshes and skins
// must be linked to their nodes before bytes() is called, since the dequantization is folded in by
// going through the nodes.
void GlbBuilder::addChild(int parent, int child) { m_model.nodes[static_cast<size_t>(parent)].children.push_back(child); }
void GlbBuilder::setMesh(int node, int mesh) { m_model.nodes[static_cast<size_t>(node)].mesh = mesh; }
void GlbBuilder::setSkin(int node, int skin) { m_model.nodes[static_cast<size_t>(node)].skin = skin; }
void GlbBuilder::setExtras(int node, tinygltf::Value extras) {
    m_model.nodes[static_cast<size_t>(node)].extras = std::move(extras);
}

// `inverseBinds` must have one matrix per joint, in the order of `joints`. They are stored as
// tightly packed float matrices, which is the layout foldDequantization() relies on when it
// rewrites them.
int GlbBuilder::addSkin(const std::string& name, const std::vector<int>& joints, const std::vector<glm::mat4>& inverseBinds,
                        int skeletonRoot) {
    tinygltf::Skin skin;
    skin.name = name;
    skin.joints = joints;
    skin.skeleton = skeletonRoot;
    skin.inverseBindMatrices = addAccessor(inverseBinds.data(), inverseBinds.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TYPE_MAT4, sizeof(glm::mat4), -1);
    // These are neither vertex nor index data, so the view's target is reset to 0, meaning none.
    // accessors.back() is the accessor just added, so nothing may be added in between.
    m_model.bufferViews[static_cast<size_t>(m_model.accessors.back().bufferView)].target = 0;
    m_model.skins.push_back(skin);
    return static_cast<int>(m_model.skins.size() - 1);
}

// Each usable track becomes one sampler and one channel, with its own time and value accessors.
// `track.node` is a node index from addNode().
int GlbBuilder::addAnimation(const std::string& name, const std::vector<AnimationTrack>& tracks,
                             const std::vector<AnimationEvent>& events) {
    tinygltf::Animation animation;
    animation.name = name;
    for (const AnimationTrack& track : tracks) {
        // A track without keys, or with unequal numbers of times and values, is skipped; the other
        // tracks are still written.
        if (track.times.empty() || track.times.size() != track.values.size()) continue;
        int input = addAccessor(track.times.data(), track.times.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                TINYGLTF_TYPE_SCALAR, sizeof(float), -1);
        m_model.bufferViews[static_cast<size_t>(m_model.accessors.back().bufferView)].target = 0;
        // The first and last times serve as minimum and maximum, so the times must be in ascending
        // order.
        setBounds(input, {track.times.front()}, {track.times.back()});
        const bool rotation = track.path == AnimationTrack::Path::Rotation;
        std::vector<float> flat;
        for (const glm::vec4& v : track.values) {
            // Values arrive as four floats whatever the path. A rotation keeps all four in the
            // order x, y, z, w; translation and scale drop the last one, so that the data matches
            // its VEC3 accessor.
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
        // Taken from the sampler list rather than the track's number, since skipped tracks leave
        // no sampler.
        channel.sampler = static_cast<int>(animation.samplers.size() - 1);
        channel.target_node = track.node;
        channel.target_path = rotation ? "rotation"
                              : track.path == AnimationTrack::Path::Translation ? "translation"
                                                                                : "scale";
        animation.channels.push_back(channel);
    }
    // glTF has no animation events, so they travel in the animation's extras; without events no
    // extras are written.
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
    // Replaces an earlier choice, so the file has one scene, and the last call decides its roots.
    m_model.scenes.clear();
    tinygltf::Scene scene;
    scene.nodes = roots;
    m_model.scenes.push_back(scene);
    m_model.defaultScene = 0;
}

// The dequantization goes where the quantization extension puts it: into the transform of each
// node that draws the mesh, or, for a skinned node (whose own transform does not count), into
// its skin's inverse bind matrices.
bool GlbBuilder::foldDequantization(tinygltf::Model& model, std::string& error) const {
    std::map<int, Dequantization> skins;
    for (tinygltf::Node& node : model.nodes) {
        if (node.mesh < 0 || !m_meshDequantization[static_cast<size_t>(node.mesh)]) continue;
        const Dequantization& d = *m_meshDequantization[static_cast<size_t>(node.mesh)];
        if (node.skin >= 0) {
            // Each skin is collected once, however many nodes use it, because its matrices must be
            // multiplied only once. Meshes sharing a skin must also share offset and scale, since
            // one set of matrices can undo only one quantization; otherwise the export fails with
            // an error.
            auto [at, added] = skins.emplace(node.skin, d);
            if (!added && (at->second.offset != d.offset || at->second.scale != d.scale)) {
                error = "skin " + std::to_string(node.skin) + " serves meshes quantized differently";
                return false;
            }
            continue;
        }
        const glm::dvec3 t = node.translation.size() == 3 ? glm::dvec3(node.translation[0], node.translation[1], node.translation[2])
                                                         : glm::dvec3(0);
        const glm::dquat r = node.rotation.size() == 4
                                 ? glm::dquat(node.rotation[3], node.rotation[0], node.rotation[1], node.rotation[2])
                                 : glm::dquat(1, 0, 0, 0);
        const glm::dvec3 s = node.scale.size() == 3 ? glm::dvec3(node.scale[0], node.scale[1], node.scale[2]) : glm::dvec3(1);
        // From t + r * (s * (offset + scale * q)) the constant part goes into the translation and
        // the factor of q into the scale; the rotation stays. With t = 10, s = 2, offset -1 and
        // scale 0.5 along x and no rotation, the node gets translation 8 and scale 1: step 4 lands
        // on 12, just as 10 + 2 * (-1 + 2) does.
        const glm::dvec3 moved = t + r * (s * d.offset);
        const glm::dvec3 scaled = s * d.scale;
        node.translation = {moved.x, moved.y, moved.z};
        node.scale = {scaled.x, scaled.y, scaled.z};
    }
    for (const auto& [skin, d] : skins) {
        const tinygltf::Accessor& binds = model.accessors[static_cast<size_t>(model.skins[static_cast<size_t>(skin)].inverseBindMatrices)];
        const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(binds.bufferView)];
        // Points into the model passed in, which bytes() has copied, so the builder's own matrices
        // stay as they were.
        unsigned char* at = model.buffers[0].data.data() + view.byteOffset + binds.byteOffset;
        // Read from the right: a stored step is scaled first, then moved by the offset.
        const glm::dmat4 dequantize = glm::scale(glm::translate(glm::dmat4(1), d.offset), glm::dvec3(d.scale));
        for (size_t i = 0; i < binds.count; ++i, at += sizeof(glm::mat4)) {
            glm::mat4 m;
            std::memcpy(&m, at, sizeof m);
            // The dequantization stands on the right so that it acts on the vertex before the
            // inverse bind matrix does. The product is worked out in doubles and rounded to float
            // once.
            m = glm::mat4(glm::dmat4(m) * dequantize);
            std::memcpy(at, &m, sizeof m);
        }
    }
    return true;
}

namespace {

// The padding goes in front of the block, so callers find its start as the new size minus the
// block's length.
void appendAligned(std::vector<unsigned char>& to, const unsigned char* data, size_t size) {
    while (to.size() % 4 != 0) to.push_back(0);
    to.insert(to.end(), data, data + size);
}

// Compresses one view with the vertex or the index codec. In both cases the output is first sized
// to the codec's upper bound and then cut to the bytes really written.
std::vector<unsigned char> encodeView(const unsigned char* plain, size_t count, size_t stride, bool triangles) {
    if (!triangles) {
        std::vector<unsigned char> out(meshopt_encodeVertexBufferBound(count, stride));
        out.resize(meshopt_encodeVertexBuffer(out.data(), out.size(), plain, count, stride));
        return out;
    }
    // The index encoder is given 32-bit indices, so 16-bit ones are widened first. `stride` still
    // goes into the file and tells the reader which width to decode to.
    std::vector<uint32_t> indices(count);
    for (size_t i = 0; i < count; ++i) {
        if (stride == 2) {
            uint16_t v;
            std::memcpy(&v, plain + 2 * i, 2);
            indices[i] = v;
        } else {
            std::memcpy(&indices[i], plain + 4 * i, 4);
        }
    }
    // The bound needs a vertex count, which is one more than the highest index, or 0 for an empty
    // list.
    const uint32_t vertices = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end()) + 1;
    std::vector<unsigned char> out(meshopt_encodeIndexBufferBound(count, vertices));
    out.resize(meshopt_encodeIndexBuffer(out.data(), out.size(), indices.data(), count));
    return out;
}

// Wraps JSON and binary data into a GLB: a 12-byte header, then two chunks with 8 bytes of header
// each. Chunks must end on 4 bytes; JSON is filled up with spaces, which a parser skips, and the
// binary data with zeros.
std::string glbContainer(const std::string& json, const std::vector<unsigned char>& bin) {
    std::string text = json;
    while (text.size() % 4 != 0) text.push_back(' ');
    std::vector<unsigned char> data = bin;
    while (data.size() % 4 != 0) data.push_back(0);
    std::string out;
    // Writes the lowest byte first on any machine, as GLB is little-endian.
    auto word = [&out](uint32_t v) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
    };
    out += "glTF";
    word(2);
    // The total includes all headers: 100 bytes of JSON and 40 of data give 12 + 8 + 100 + 8 + 40
    // = 168.
    word(static_cast<uint32_t>(12 + 8 + text.size() + 8 + data.size()));
    word(static_cast<uint32_t>(text.size()));
    out += "JSON";
    out += text;
    word(static_cast<uint32_t>(data.size()));
    // The explicit length keeps the zero byte that ends the chunk type; built from the literal
    // alone, the string would stop before it.
    out += std::string("BIN\0", 4);
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    return out;
}

}  // namespace

// Buffer 0 (the GLB's binary chunk) holds the compressed views and any left as they are; the
// compressed views themselves lie in buffer 1, the fallback, which has a length but no bytes.
// tinygltf writes neither buffer extensions nor buffer view extensions, so they are added to the
// JSON it writes.
std::string GlbBuilder::compressedGlb(const tinygltf::Model& source) const {
    tinygltf::Model model = source;
    markExtension(model, kCompression);
    // Refers to `source`, not to the copy, whose buffers are cleared further down while the plain
    // size is still needed.
    const std::vector<unsigned char>& plain = source.buffers[0].data;
    std::vector<unsigned char> packed;
    std::map<size_t, nlohmann::json> compressed;
    for (size_t i = 0; i < model.bufferViews.size(); ++i) {
        tinygltf::BufferView& view = model.bufferViews[i];
        const ViewCoding& coding = m_coding[i];
        const unsigned char* data = plain.data() + view.byteOffset;
        // Uncoded views are copied as they are and stay in buffer 0, but need their new offset
        // there.
        if (coding.mode == ViewCoding::Mode::None) {
            appendAligned(packed, data, view.byteLength);
            view.byteOffset = packed.size() - view.byteLength;
            continue;
        }
        const bool triangles = coding.mode == ViewCoding::Mode::Triangles;
        // Filtered bytes, where present, are encoded in place of the buffer's contents. Everything
        // else is read from the buffer, so inverse bind matrices already include the
        // dequantization folded in by bytes().
        const std::vector<unsigned char> encoded =
            encodeView(coding.filtered.empty() ? data : coding.filtered.data(), coding.count, coding.stride, triangles);
        appendAligned(packed, encoded.data(), encoded.size());
        nlohmann::json ext = {{"buffer", 0},
                              {"byteOffset", packed.size() - encoded.size()},
                              {"byteLength", encoded.size()},
                              {"byteStride", coding.stride},
                              {"count", coding.count},
                              {"mode", triangles ? "TRIANGLES" : "ATTRIBUTES"}};
        if (std::string(coding.filter) != "NONE") ext["filter"] = coding.filter;
        compressed[i] = ext;
        // The view's own offset and length stay unchanged: they now describe where the decoded
        // bytes belong in the fallback buffer, while the extension says where the compressed ones
        // lie.
        view.buffer = 1;
    }
    // Without buffers the writer has no binary data to embed in its text; the buffer list is put
    // into the JSON by hand below.
    model.buffers.clear();
    tinygltf::TinyGLTF writer;
    std::ostringstream text;
    writer.WriteGltfSceneToStream(&model, text, false, false);
    nlohmann::json json = nlohmann::json::parse(text.str());
    json["buffers"] = nlohmann::json::array(
        {{{"byteLength", packed.size()}},
         {{"byteLength", plain.size()}, {"extensions", {{kCompression, {{"fallback", true}}}}}}});
    // The keys are positions in bufferViews, which the writer keeps in order.
    for (const auto& [index, ext] : compressed) json["bufferViews"][index]["extensions"][kCompression] = ext;
    return glbContainer(json.dump(), packed);
}

std::string GlbBuilder::bytes(std::string& error) const {
    // A copy, because folding changes nodes and matrices: on m_model itself a second call would
    // apply the dequantization twice.
    tinygltf::Model model = m_model;
    // An empty string signals failure, with the reason in `error`.
    if (!foldDequantization(model, error)) return {};
    std::vector<unsigned char>& buffer = model.buffers[0].data;
    while (buffer.size() % 4 != 0) buffer.push_back(0);
    if (m_encoding.compress) return compressedGlb(model);
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    writer.WriteGltfSceneToStream(&model, out, false, true);
    return out.str();
}

bool GlbBuilder::writeFile(const std::string& path, std::string& error) {
    const std::string data = bytes(error);
    // A GLB has at least its header, so empty data can only mean that bytes() failed; the path is
    // put in front of its message.
    if (data.empty()) {
        error = path + ": " + error;
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    // If opening fails, the stream stays in its failed state through the write, so this one test
    // catches both an unopenable file and a failed write.
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace assetgen
