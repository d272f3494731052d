/*
 * Turns glTF bytes, from a file or from memory, into a Prefab or a plain tinygltf model. Both
 * results go through readModel, which checks size and JSON nesting before parsing, then decodes
 * compressed views and undoes quantization; ModelBuilder takes over when a Prefab is wanted. Inner
 * steps report faults by throwing, and the outer functions turn them into an error text with a
 * null or false result. The folder string decides which side files the callbacks may open: a file
 * load passes the model's own folder, the memory loads pass an empty one.
 */
#include "platform/assets/ModelLoader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <tiny_gltf.h>

#include "platform/anim/Animator.h"
#include "platform/assets/AssetRegistry.h"
#include "platform/assets/CompressedGltf.h"
#include "platform/assets/GltfAccessor.h"
#include "platform/assets/ModelBuilder.h"
#include "platform/assets/PngLoader.h"
#include "platform/storage/Files.h"

namespace fp {

namespace {
// External files a .gltf names must lie in its own folder (or below it).
struct FolderAccess {
    std::string folder;  // empty: no files at all
    bool allows(const std::string& path) const {
        if (folder.empty()) return false;
        // The closing slash keeps sibling folders out: with folder "models/hero",
        // "models/hero/skin.png" passes this test but "models/hero2/skin.png" does not.
        const std::string prefix = folder + "/";
        return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
               AssetRegistry::isSafeAssetPath(path.substr(prefix.size()));
    }
};

bool fileExistsInFolder(const std::string& path, void* user) {
    // A refused path is reported as absent without touching the disk.
    return static_cast<const FolderAccess*>(user)->allows(path) && fileExists(path);
}

// Leaves the path unexpanded, so the text that allows() checks is the same text that is opened.
std::string keepPathAsIs(const std::string& path, void*) { return path; }

bool readFileInFolder(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    if (!static_cast<const FolderAccess*>(user)->allows(path)) {
        if (err) *err += "refused to read \"" + path + "\": only files beside the model may be used\n";
        return false;
    }
    std::string why;
    // The size limit applies to each side file on its own, not to their sum.
    auto bytes = readFile(path, kMaxModelFileBytes, &why);
    if (!bytes) {
        if (err) *err += why + "\n";
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}

bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are only read\n";
    return false;
}

// Decodes a picture of the model. tinygltf hands over pictures inside buffers before it has
// checked that their buffer view lies inside the buffer, so that is checked here first.
bool decodeModelPicture(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                        const unsigned char* bytes, int size, void* user) {
    const auto* model = static_cast<const tinygltf::Model*>(user);
    auto refuse = [&](const std::string& why) {
        if (err) *err += "picture " + std::to_string(index) + ": " + why + "\n";
        return false;
    };
    if (image->bufferView >= 0) {
        const auto& views = model->bufferViews;
        if (static_cast<size_t>(image->bufferView) >= views.size()) return refuse("its buffer view does not exist");
        const tinygltf::BufferView& view = views[static_cast<size_t>(image->bufferView)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model->buffers.size())
            return refuse("its buffer does not exist");
        size_t available = model->buffers[static_cast<size_t>(view.buffer)].data.size();
        // The first test keeps the subtraction from wrapping, and subtracting avoids a sum that
        // could overflow. With 100 bytes available, offset 90 and length 20, the 20 exceeds the 10
        // left and the picture is refused.
        if (view.byteOffset > available || view.byteLength > available - view.byteOffset)
            return refuse("its buffer view reaches past the end of the buffer");
    }
    // Must come before the cast below, where a negative int would become a huge size_t.
    if (size <= 0) return refuse("it is empty");
    std::string why;
    auto texture = decodePicture(bytes, static_cast<size_t>(size), image->name, why);
    if (!texture) return refuse(why);
    image->width = texture->width;
    image->height = texture->height;
    // These fields describe the RGBA bytes moved in below, four channels of 8 bits each, and must
    // change together with that layout.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(texture->rgba);
    return true;
}

// Supplies the root name: "models/hero.v2.glb" gives "hero.v2". A leading dot is not taken as an
// extension, so ".glb" stays whole, and a path ending in a slash gives "Model".
std::string fileStem(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name.empty() ? "Model" : name;
}

std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Trailing newlines are already gone, so "a\nb\n" becomes "a; b" with no separator left at the
    // end.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) text.replace(at, 1, "; ");
    return text;
}

// The glTF reader walks extras recursively; a file nested thousands deep would overflow the
// stack, so the nesting is measured first.
constexpr int kMaxJsonNesting = 64;

// Counts open braces and brackets in one pass without recursion, so the check itself cannot
// exhaust the stack. For {"a":[{}]} the answer is 3. Brackets inside strings do not count.
int jsonNesting(const char* text, size_t size) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// The JSON text of a .glb (its first chunk) or of a .gltf (all of it).
std::pair<const char*, size_t> jsonText(const uint8_t* bytes, size_t size, bool binary) {
    const char* text = reinterpret_cast<const char*>(bytes);
    if (!binary) return {text, size};
    // A .glb starts with a 12-byte header and an 8-byte chunk header, so the JSON begins at byte
    // 20 and its length is at bytes 12 to 15. A shorter file yields empty text, and the reader is
    // left to reject it.
    if (size < 20) return {text, 0};
    const uint32_t length = uint32_t(bytes[12]) | (uint32_t(bytes[13]) << 8) | (uint32_t(bytes[14]) << 16) |
                            (uint32_t(bytes[15]) << 24);  // glTF is little-endian
    // The stored length comes from the file, so it is cut to the bytes really present: a 100-byte
    // file claiming 500 gives 80.
    return {text + 20, std::min<size_t>(length, size - 20)};
}

// The parsed file as the game reads it: compressed views decoded, the tool's quantization undone.
void readModel(const uint8_t* bytes, size_t size, const std::string& folder, tinygltf::Model& model) {
    if (size == 0) throw ModelError("the file is empty");
    if (size > kMaxModelFileBytes) throw ModelError("the file is larger than " + std::to_string(kMaxModelFileBytes) + " bytes");
    tinygltf::TinyGLTF reader;
    // The reader's callbacks keep a plain pointer to this, so it has to live until parsing is
    // done.
    FolderAccess access{folder};
    reader.SetFsCallbacks({fileExistsInFolder, keepPathAsIs, readFileInFolder, refuseWrite, &access});
    // The picture decoder looks up buffer views in the very model being filled, so this must be
    // the same object as the one passed to the load call.
    reader.SetImageLoader(decodeModelPicture, &model);
    std::string err, warn;
    // The format is chosen by the leading magic bytes, never by the file name.
    const bool binary = size >= 4 && std::memcmp(bytes, "glTF", 4) == 0;
    const auto json = jsonText(bytes, size, binary);
    if (jsonNesting(json.first, json.second) > kMaxJsonNesting)
        throw ModelError("the JSON is nested more than " + std::to_string(kMaxJsonNesting) + " deep");
    std::optional<std::vector<uint8_t>> roomy = binary ? glbWithRoomForFallbacks(bytes, size) : std::nullopt;
    // From here bytes may point into roomy, which therefore has to stay alive until the reader
    // returns.
    if (roomy) {
        bytes = roomy->data();
        size = roomy->size();
    }
    const auto length = static_cast<unsigned int>(size);
    bool read = binary ? reader.LoadBinaryFromMemory(&model, &err, &warn, bytes, length, folder)
                       : reader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes), length,
                                                    folder);
    if (!read) throw ModelError(err.empty() ? "not a glTF model" : oneLine(err));
    // Frees the enlarged copy before the views are decoded, so the two do not take up memory
    // together; bytes must not be used after this.
    roomy.reset();
    decodeCompressedViews(model);
    undoToolQuantization(model);
}

std::shared_ptr<Prefab> decodeModel(const uint8_t* bytes, size_t size, const std::string& label,
                                    const std::string& folder, std::string& error) {
    try {
        // The builder only refers to this model, so both live just for this call and the Prefab is
        // what remains.
        tinygltf::Model model;
        readModel(bytes, size, folder, model);
        return ModelBuilder(model, fileStem(label)).build();
    } catch (const std::exception& e) {
        error = label + ": " + e.what();
    }
    return nullptr;
}
}  // namespace

std::shared_ptr<Prefab> loadModelFile(const std::string& file, std::string& error) {
    std::string why;
    auto bytes = readFile(file, kMaxModelFileBytes, &why);
    if (!bytes) {
        error = why;  // names the file
        return nullptr;
    }
    size_t slash = file.find_last_of('/');
    // A bare "hero.glb" gives "." rather than an empty string, because an empty folder would
    // forbid all side files.
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    return decodeModel(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), file, folder, error);
}

// Returns the first clip with exactly this name, in the order of the animator's states, and shares
// it with the model. Null means no root, no Animator on the root node or no such clip.
std::shared_ptr<AnimationClip> findModelClip(const Prefab& model, const std::string& name) {
    if (!model.root) return nullptr;
    const Animator* animator = model.root->getComponent<Animator>();
    if (!animator) return nullptr;
    for (const AnimatorState& state : animator->states)
        if (state.clip && state.clip->name == name) return state.clip;
    return nullptr;
}

std::shared_ptr<Prefab> loadModelFromMemory(const uint8_t* bytes, size_t size, const std::string& label,
                                            std::string& error) {
    // The empty folder means the model must carry everything itself; one that names an outside
    // file has that read refused.
    return decodeModel(bytes, size, label, "", error);
}

// Stops before ModelBuilder, so its checks have not been made on the result. On false the model
// may be partly filled and should not be used.
bool readGltfFromMemory(const uint8_t* bytes, size_t size, const std::string& label, tinygltf::Model& model,
                        std::string& error) {
    try {
        readModel(bytes, size, "", model);
        return true;
    } catch (const std::exception& e) {
        error = label + ": " + e.what();
    }
    return false;
}

}  // namespace fp
