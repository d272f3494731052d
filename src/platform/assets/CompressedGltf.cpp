/*
 * Makes compressed and quantized glTF models readable as plain ones, in three steps that depend on
 * their order. The first works on the raw GLB bytes, before tinygltf parses them, and enlarges the
 * binary chunk so that the buffers to decode into have room. The second decodes the compressed
 * buffer views of the parsed model into those buffers. The last reads the positions through their
 * accessors, so it needs the decoded bytes; it writes float positions and takes the matching
 * offset and scale out of nodes or skins. Faults are thrown as ModelError, which can leave the
 * model partly changed.
 */
#include "platform/assets/CompressedGltf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/assets/GltfAccessor.h"
#include "platform/assets/MeshoptDecode.h"
#include "platform/core/Math.h"

namespace fp {

namespace {

constexpr const char* kCompression = "EXT_meshopt_compression";

// GLB words are little-endian; putting them together byte by byte works on any host and at any
// alignment.
uint32_t readWord(const uint8_t* at) {
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

void writeWord(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) out[at + static_cast<size_t>(b)] = static_cast<uint8_t>((v >> (8 * b)) & 0xFF);
}

bool usesCompression(const nlohmann::json& json) {
    const auto used = json.find("extensionsUsed");
    return used != json.end() && used->is_array() && std::find(used->begin(), used->end(), kCompression) != used->end();
}

// The room the buffers without a uri ask for: the longest one, and all of them together
// (tinygltf copies the binary chunk into each).
std::pair<uint64_t, uint64_t> roomAskedFor(const nlohmann::json& json) {
    uint64_t longest = 0, total = 0;
    const auto buffers = json.find("buffers");
    if (buffers == json.end() || !buffers->is_array()) return {0, 0};
    for (const nlohmann::json& buffer : *buffers) {
        // A buffer with a uri brings its own data and does not draw on the binary chunk.
        if (!buffer.is_object() || buffer.contains("uri")) continue;
        const auto length = buffer.find("byteLength");
        if (length == buffer.end() || !length->is_number_unsigned()) continue;
        const uint64_t n = length->get<uint64_t>();
        longest = std::max(longest, n);
        // A sum that wraps around is pinned to UINT64_MAX, so absurd lengths still exceed the
        // caller's limit instead of coming out small.
        total = total + n < total ? UINT64_MAX : total + n;
    }
    return {longest, total};
}

}  // namespace

// Returns a rebuilt GLB, or nullopt when the bytes can be used as they are: not a GLB, not
// compressed, or with a binary chunk that is already long enough. The rebuilt file holds the
// header, the JSON chunk and one zero-padded binary chunk; anything that followed is dropped.
std::optional<std::vector<uint8_t>> glbWithRoomForFallbacks(const uint8_t* bytes, size_t size) {
    // 20 bytes are the 12-byte file header plus the length and type of the first chunk, so the
    // reads at 12 and 16 stay inside the input.
    if (size < 20 || std::memcmp(bytes, "glTF", 4) != 0 || std::memcmp(bytes + 16, "JSON", 4) != 0) return std::nullopt;
    const uint64_t jsonLength = readWord(bytes + 12);
    const uint64_t jsonEnd = 20 + jsonLength;
    if (jsonEnd > size || jsonLength % 4 != 0) return std::nullopt;  // tinygltf says what is wrong
    const auto json = nlohmann::json::parse(bytes + 20, bytes + jsonEnd, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !usesCompression(json)) return std::nullopt;

    uint64_t binLength = 0;
    // Without a binary chunk binLength stays 0 and a new chunk is made below. A chunk that claims
    // more than the file holds counts only for the bytes that are there, which keeps the later
    // copy inside the input.
    if (jsonEnd + 8 <= size && std::memcmp(bytes + jsonEnd + 4, "BIN\0", 4) == 0)
        binLength = std::min<uint64_t>(readWord(bytes + jsonEnd), size - jsonEnd - 8);
    const auto [longest, total] = roomAskedFor(json);
    if (longest <= binLength) return std::nullopt;
    // The sum is what counts, because the chunk is copied into every buffer without a uri.
    // Checking before the allocation makes an oversized request throw instead of reserving the
    // memory.
    if (total > kMaxDecodedModelBytes)
        throw ModelError("its buffers ask for " + std::to_string(total) + " bytes of decoded data; at most " +
                         std::to_string(kMaxDecodedModelBytes));

    // Chunk lengths must be multiples of 4, so the room is rounded up: 10 bytes become (10 + 3) /
    // 4 * 4 = 12.
    const size_t room = static_cast<size_t>((longest + 3) / 4 * 4);
    std::vector<uint8_t> out(bytes, bytes + jsonEnd);
    out.resize(jsonEnd + 8 + room, 0);
    writeWord(out, static_cast<size_t>(jsonEnd), static_cast<uint32_t>(room));
    std::memcpy(out.data() + jsonEnd + 4, "BIN\0", 4);
    std::memcpy(out.data() + jsonEnd + 8, bytes + jsonEnd + 8, static_cast<size_t>(binLength));
    // The word at offset 8 is the length of the whole file and has to follow the new size.
    writeWord(out, 8, static_cast<uint32_t>(out.size()));
    return out;
}

namespace {

// Where a view's compressed bytes lie and how to decode them. The buffer view that carries the
// extension describes the destination instead.
struct CompressedView {
    int buffer = -1;
    size_t byteOffset = 0, byteLength = 0, byteStride = 0, count = 0;
    MeshoptMode mode = MeshoptMode::Attributes;
    MeshoptFilter filter = MeshoptFilter::None;
};

[[noreturn]] void failView(size_t index, const std::string& fault) {
    throw ModelError("compressed buffer view " + std::to_string(index) + ": " + fault);
}

// Reads a count or size that JSON may hold as a floating-point number. A missing optional key
// gives 0; a value that is not a number becomes -1 and fails the range check, as do negative
// numbers, fractions and values above the limit.
size_t wholeNumber(const tinygltf::Value& ext, const char* key, size_t index, bool required, size_t limit) {
    if (!ext.Has(key)) {
        if (required) failView(index, std::string("has no \"") + key + "\"");
        return 0;
    }
    const tinygltf::Value& v = ext.Get(key);
    const double n = v.IsNumber() ? v.GetNumberAsDouble() : -1;
    if (!(n >= 0 && n <= static_cast<double>(limit) && n == std::floor(n)))
        failView(index, std::string("\"") + key + "\" must be a whole number from 0 to " + std::to_string(limit));
    return static_cast<size_t>(n);
}

// The fallback serves only an absent key. A value of another type comes out as an empty string,
// which readExtension() refuses as an unknown name.
std::string textOf(const tinygltf::Value& ext, const char* key, const char* fallback) {
    if (!ext.Has(key)) return fallback;
    return ext.Get(key).IsString() ? ext.Get(key).Get<std::string>() : std::string();
}

CompressedView readExtension(const tinygltf::Value& ext, size_t index) {
    if (!ext.IsObject()) failView(index, "the extension is not an object");
    CompressedView v;
    // The limit keeps the index well inside int, so the cast cannot change it.
    v.buffer = static_cast<int>(wholeNumber(ext, "buffer", index, true, 1u << 20));
    v.byteOffset = wholeNumber(ext, "byteOffset", index, false, kMaxDecodedModelBytes * 4);
    v.byteLength = wholeNumber(ext, "byteLength", index, true, kMaxDecodedModelBytes * 4);
    v.byteStride = wholeNumber(ext, "byteStride", index, true, 256);
    v.count = wholeNumber(ext, "count", index, true, kMaxAccessorElements);
    const std::string mode = textOf(ext, "mode", "");
    if (mode == "ATTRIBUTES")
        v.mode = MeshoptMode::Attributes;
    else if (mode == "TRIANGLES")
        v.mode = MeshoptMode::Triangles;
    else if (mode == "INDICES")
        v.mode = MeshoptMode::Indices;
    else
        failView(index, "unknown mode \"" + mode + "\"");
    const std::string filter = textOf(ext, "filter", "NONE");
    if (filter == "NONE")
        v.filter = MeshoptFilter::None;
    else if (filter == "OCTAHEDRAL")
        v.filter = MeshoptFilter::Octahedral;
    else if (filter == "QUATERNION")
        v.filter = MeshoptFilter::Quaternion;
    else if (filter == "EXPONENTIAL")
        v.filter = MeshoptFilter::Exponential;
    else
        failView(index, "unknown filter \"" + filter + "\"");
    return v;
}

// The shapes the decoders take; anything else is refused before a byte is decoded.
void checkShape(const CompressedView& v, size_t index) {
    const size_t s = v.byteStride;
    if (v.count == 0) failView(index, "has no elements");
    if (v.mode == MeshoptMode::Attributes) {
        // The upper bound of 256 was already enforced by readExtension(). A stride of 12 passes,
        // one of 6 does not.
        if (s < 4 || s % 4 != 0) failView(index, "attributes need a stride of 4 to 256 bytes, a multiple of 4");
    } else {
        if (s != 2 && s != 4) failView(index, "indices need a stride of 2 or 4 bytes");
        if (v.mode == MeshoptMode::Triangles && v.count % 3 != 0) failView(index, "the index count is not whole triangles");
        if (v.filter != MeshoptFilter::None) failView(index, "only attributes take a filter");
    }
    if (v.filter == MeshoptFilter::Octahedral && s != 4 && s != 8) failView(index, "the octahedral filter needs a stride of 4 or 8");
    if (v.filter == MeshoptFilter::Quaternion && s != 8) failView(index, "the quaternion filter needs a stride of 8");
}

// Compares by subtraction because offset + length could wrap around. For offset 8, length 4 and
// size 10, the 4 is more than the 2 bytes left, so the range is refused.
bool within(size_t offset, size_t length, size_t size) { return offset <= size && length <= size - offset; }

}  // namespace

// Decodes the views in order and throws at the first fault, leaving earlier views already written.
// Accessors on a compressed view give its real values only after this has run.
void decodeCompressedViews(tinygltf::Model& model) {
    for (size_t i = 0; i < model.bufferViews.size(); ++i) {
        tinygltf::BufferView& view = model.bufferViews[i];
        const auto found = view.extensions.find(kCompression);
        if (found == view.extensions.end()) continue;
        const CompressedView v = readExtension(found->second, i);
        checkShape(v, i);
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= model.buffers.size())
            failView(i, "its compressed data's buffer " + std::to_string(v.buffer) + " does not exist");
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size())
            failView(i, "buffer " + std::to_string(view.buffer) + " does not exist");
        // Source and target must be different buffers, or writing the decoded bytes could
        // overwrite compressed data that is still to be read.
        if (v.buffer == view.buffer) failView(i, "its compressed data lies in the buffer it decodes into");
        const std::vector<unsigned char>& source = model.buffers[static_cast<size_t>(v.buffer)].data;
        std::vector<unsigned char>& target = model.buffers[static_cast<size_t>(view.buffer)].data;
        if (!within(v.byteOffset, v.byteLength, source.size()))
            failView(i, "its compressed data reaches past the end of buffer " + std::to_string(v.buffer));
        // The decoded size has to match the view exactly: 100 elements of 12 bytes need a
        // byteLength of 1200.
        if (v.count * v.byteStride != view.byteLength)
            failView(i, std::to_string(v.count) + " elements of " + std::to_string(v.byteStride) +
                            " bytes do not fill its " + std::to_string(view.byteLength) + " bytes");
        if (!within(view.byteOffset, view.byteLength, target.size()))
            failView(i, "reaches past the end of buffer " + std::to_string(view.buffer));
        // Decoding goes to a temporary that is copied only on success, so a damaged view leaves
        // the target buffer as it was. The range checks above also keep this allocation no larger
        // than the target.
        std::vector<uint8_t> decoded(view.byteLength);
        if (!meshoptDecode(decoded.data(), v.count, v.byteStride, source.data() + v.byteOffset, v.byteLength, v.mode, v.filter))
            failView(i, "its compressed data is damaged or cut short");
        std::memcpy(target.data() + view.byteOffset, decoded.data(), decoded.size());
    }
}

namespace {

// Maps a stored step q to a position as offset + q * scale. With offset (1, 0, 0) and scale 0.5,
// the step (4, 2, 0) becomes (3, 1, 0). Comparison is exact: values that differ only by rounding
// count as different.
struct Dequantization {
    glm::dvec3 offset{0};
    double scale = 1;
    bool operator==(const Dequantization&) const = default;
    glm::dmat4 matrix() const { return glm::scale(glm::translate(glm::dmat4(1), offset), glm::dvec3(scale)); }
};

// No "dequantize" entry means the accessor is left alone, while an entry that is present but
// malformed throws. Values that are not numbers become NAN, so the finite checks catch them too.
std::optional<Dequantization> dequantizationOf(const tinygltf::Accessor& accessor, const std::string& what) {
    if (!accessor.extras.IsObject() || !accessor.extras.Has("dequantize")) return std::nullopt;
    const tinygltf::Value& d = accessor.extras.Get("dequantize");
    const tinygltf::Value& offset = d.Get("offset");
    const tinygltf::Value& scale = d.Get("scale");
    auto number = [](const tinygltf::Value& v) { return v.IsNumber() ? v.GetNumberAsDouble() : NAN; };
    Dequantization out;
    out.scale = number(scale);
    if (!offset.IsArray() || offset.ArrayLen() != 3 || !(std::isfinite(out.scale) && out.scale > 0))
        throw ModelError(what + ": extras \"dequantize\" needs an \"offset\" of 3 numbers and a \"scale\" above 0");
    for (int c = 0; c < 3; ++c) out.offset[c] = number(offset.Get(c));
    if (!std::isfinite(out.offset.x) || !std::isfinite(out.offset.y) || !std::isfinite(out.offset.z))
        throw ModelError(what + ": extras \"dequantize\" has an offset that is not finite");
    return out;
}

std::string meshName(const tinygltf::Model& model, size_t index) {
    const std::string& name = model.meshes[index].name;
    return "mesh " + std::to_string(index) + (name.empty() ? "" : " \"" + name + "\"");
}

// The mesh's one dequantization; its primitives must agree.
std::optional<Dequantization> meshDequantization(const tinygltf::Model& model, size_t index) {
    // Agreement is needed because a node or skin gets a single correction for the whole mesh. A
    // primitive without the entry also disagrees with one that has it, so a result that is set
    // means every primitive has a valid POSITION accessor.
    std::optional<Dequantization> found;
    const auto& primitives = model.meshes[index].primitives;
    for (size_t p = 0; p < primitives.size(); ++p) {
        const auto at = primitives[p].attributes.find("POSITION");
        std::optional<Dequantization> d;
        if (at != primitives[p].attributes.end() && at->second >= 0 && static_cast<size_t>(at->second) < model.accessors.size())
            d = dequantizationOf(model.accessors[static_cast<size_t>(at->second)], meshName(model, index));
        if (p > 0 && d != found) throw ModelError(meshName(model, index) + ": its primitives are quantized differently");
        found = d;
    }
    return found;
}

// A new float accessor (in a buffer of its own) with `values`, replacing nothing yet.
int addFloatAccessor(tinygltf::Model& model, const std::vector<float>& values, int type, size_t count) {
    // Appending leaves existing indices valid, but the model's buffers, views and accessors may
    // move in memory. References into those lists must not be kept across a call.
    tinygltf::Buffer buffer;
    buffer.data.resize(values.size() * sizeof(float));
    std::memcpy(buffer.data.data(), values.data(), buffer.data.size());
    model.buffers.push_back(std::move(buffer));
    tinygltf::BufferView view;
    view.buffer = static_cast<int>(model.buffers.size() - 1);
    view.byteLength = values.size() * sizeof(float);
    model.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size() - 1);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.type = type;
    accessor.count = count;
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size() - 1);
}

void dequantizePositions(tinygltf::Model& model, size_t meshIndex, const Dequantization& d) {
    // The at("POSITION") lookup relies on meshDequantization() having returned a value for this
    // mesh. The quantized accessor is not overwritten: primitives or meshes that share it would
    // otherwise have the offset and scale applied twice.
    for (size_t p = 0; p < model.meshes[meshIndex].primitives.size(); ++p) {
        const int index = model.meshes[meshIndex].primitives[p].attributes.at("POSITION");
        GltfAccessor steps(model, index, meshName(model, meshIndex) + " primitive " + std::to_string(p) + " POSITION");
        steps.requireShape(3, "VEC3");
        std::vector<float> values(steps.count() * 3);
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (size_t i = 0; i < steps.count(); ++i) {
            const glm::dvec3 q(steps.value(i, 0), steps.value(i, 1), steps.value(i, 2));
            // Computed in double and rounded to float once. The bounds are then taken from the
            // rounded values, so they match what the new accessor stores.
            const glm::vec3 position(d.offset + q * d.scale);
            std::memcpy(&values[i * 3], &position, sizeof position);
            lo = glm::min(lo, position);
            hi = glm::max(hi, position);
        }
        const int floats = addFloatAccessor(model, values, TINYGLTF_TYPE_VEC3, steps.count());
        // glTF requires bounds on POSITION accessors; back() is the accessor that was just added.
        model.accessors.back().minValues = {lo.x, lo.y, lo.z};
        model.accessors.back().maxValues = {hi.x, hi.y, hi.z};
        model.meshes[meshIndex].primitives[p].attributes["POSITION"] = floats;
    }
}

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The node's transform without the dequantization the tool folded into it: T R S = T' R' S' D^-1.
void takeOutOfNode(tinygltf::Node& node, const Dequantization& d) {
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16 || !allFinite(node.matrix)) return;  // the builder says what is wrong
        glm::dmat4 m;
        // glTF stores matrices column by column, as glm indexes them, so element c * 4 + r is
        // column c, row r.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = node.matrix[static_cast<size_t>(c * 4 + r)];
        m = m * glm::inverse(d.matrix());
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) node.matrix[static_cast<size_t>(c * 4 + r)] = m[c][r];
        return;
    }
    auto vec3 = [](const std::vector<double>& v, double fallback) {
        return v.size() == 3 && allFinite(v) ? glm::dvec3(v[0], v[1], v[2]) : glm::dvec3(fallback);
    };
    const glm::dvec3 moved = vec3(node.translation, 0), scaled = vec3(node.scale, 1);
    const auto& q = node.rotation;
    const glm::dquat turn = q.size() == 4 && allFinite(q) ? glm::dquat(q[3], q[0], q[1], q[2]) : glm::dquat(1, 0, 0, 0);
    // Undoing D divides the scale and subtracts the turned, scaled offset; the rotation stays as
    // it is. With D's offset (1, 0, 0) and scale 0.5, an unrotated node with translation (1, 0, 0)
    // and scale 0.5 gets scale 1, folded (1, 0, 0) and translation 0.
    const glm::dvec3 scale = scaled / d.scale;
    const glm::dvec3 folded = turn * (scale * d.offset);
    // The tolerance below is relative to the numbers subtracted: when both are about 3, a
    // remainder up to 6e-12 becomes 0.
    glm::dvec3 translation = moved - folded;
    // What is left of a translation the tool never gave is rounding: it was none.
    for (int c = 0; c < 3; ++c)
        if (std::abs(translation[c]) <= 1e-12 * (std::abs(moved[c]) + std::abs(folded[c]))) translation[c] = 0;
    // An empty list stands for the glTF default, so a node left with no translation or a scale of
    // 1 carries none.
    node.translation = translation == glm::dvec3(0) ? std::vector<double>{}
                                                    : std::vector<double>{translation.x, translation.y, translation.z};
    node.scale = scale == glm::dvec3(1) ? std::vector<double>{} : std::vector<double>{scale.x, scale.y, scale.z};
}

// The skin's inverse bind matrices without the dequantization: M = M' D^-1.
void takeOutOfSkin(tinygltf::Model& model, size_t skinIndex, const Dequantization& d) {
    tinygltf::Skin& skin = model.skins[skinIndex];
    const glm::dmat4 undo = glm::inverse(d.matrix());
    // glTF takes missing inverse bind matrices as identities, one per joint; they still need the
    // correction, so they are written out here.
    std::vector<glm::dmat4> binds(skin.joints.size(), glm::dmat4(1));
    if (skin.inverseBindMatrices >= 0) {
        GltfAccessor given(model, skin.inverseBindMatrices, "skin " + std::to_string(skinIndex) + " inverseBindMatrices");
        given.requireShape(16, "MAT4");
        given.requireFloat();
        binds.resize(given.count());
        for (size_t i = 0; i < binds.size(); ++i)
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) binds[i][c][r] = given.value(i, c * 4 + r);
    }
    std::vector<float> values;
    values.reserve(binds.size() * 16);
    for (const glm::dmat4& m : binds) {
        const glm::mat4 restored(m * undo);
        const float* at = &restored[0][0];
        values.insert(values.end(), at, at + 16);
    }
    if (values.empty()) return;
    // A new accessor is added instead of changing the old one, because another skin may use the
    // same matrices.
    skin.inverseBindMatrices = addFloatAccessor(model, values, TINYGLTF_TYPE_MAT4, binds.size());
}

}  // namespace

void undoToolQuantization(tinygltf::Model& model) {
    std::vector<std::optional<Dequantization>> meshes(model.meshes.size());
    for (size_t m = 0; m < model.meshes.size(); ++m) {
        // The entry has to be read before the positions are replaced: the new accessors carry no
        // "dequantize" extras. For the same reason a second run finds nothing to undo on these
        // meshes.
        meshes[m] = meshDequantization(model, m);
        if (meshes[m]) dequantizePositions(model, m, *meshes[m]);
    }
    std::map<size_t, Dequantization> skins;
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        tinygltf::Node& node = model.nodes[n];
        if (node.mesh < 0 || static_cast<size_t>(node.mesh) >= meshes.size() || !meshes[static_cast<size_t>(node.mesh)]) continue;
        const Dequantization& d = *meshes[static_cast<size_t>(node.mesh)];
        // An unskinned mesh is placed by its node, so the correction goes there. For a skinned
        // mesh glTF ignores the node's own transform, and the inverse bind matrices take the
        // correction instead.
        if (node.skin < 0) {
            takeOutOfNode(node, d);
            continue;
        }
        if (static_cast<size_t>(node.skin) >= model.skins.size()) continue;  // the builder says what is wrong
        // Several nodes can share a skin. Collecting the skins first means takeOutOfSkin() runs
        // once for each; a repeated correction would multiply the matrices by D^-1 again.
        const auto [at, added] = skins.emplace(static_cast<size_t>(node.skin), d);
        if (!added && !(at->second == d))
            throw ModelError("skin " + std::to_string(node.skin) + " serves meshes quantized differently");
    }
    for (const auto& [skin, d] : skins) takeOutOfSkin(model, skin, d);
}

}  // namespace fp
