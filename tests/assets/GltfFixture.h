/*
 * Builds a tinygltf model piece by piece and serialises it to bytes that a loader can read. Raw
 * data goes into buffer 0; each add method appends its entry to a list of the model and returns
 * the index, which later calls take as an argument. So data comes before accessors, accessors
 * before meshes, and meshes and materials before the nodes and primitives that name them. A node
 * belongs to the scene only once it is added as a root or as the child of a node that does. The
 * model stays public, so a test can add parts that have no helper or spoil one before writing.
 */
#pragma once
// Small glTF models built in code, in glTF's own right-handed space, then written out with
// tinygltf's writer so the loader reads real files.
#include <cstring>
#include <sstream>
#include <stb_image_write.h>
#include <string>
#include <tiny_gltf.h>
#include <vector>

#include "platform/core/Math.h"

namespace fp::test {

class GltfFixture {
public:
    tinygltf::Model model;

    GltfFixture() {
        // Buffer 0 and scene 0 exist from the start because addBytes and addRoot index them
        // without checking.
        model.asset.version = "2.0";
        model.buffers.emplace_back();
        model.scenes.emplace_back();
        model.defaultScene = 0;
    }

    // A buffer view over new bytes at the end of buffer 0 (4-byte aligned).
    int addBytes(const void* data, size_t size) {
        auto& bytes = model.buffers[0].data;
        while (bytes.size() % 4) bytes.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        // Taken after the padding and before the insert, so it is the start of the new bytes: a
        // buffer of 13 bytes is padded to 16 and the view begins at 16.
        view.byteOffset = bytes.size();
        view.byteLength = size;
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
        model.bufferViews.push_back(view);
        return static_cast<int>(model.bufferViews.size() - 1);
    }

    // The accessor's own byteOffset stays 0, so it begins where its view begins. The count is in
    // elements, not bytes or components.
    int addAccessor(int view, int componentType, int type, size_t count, bool normalized = false) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        a.normalized = normalized;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }

    // perElement must agree with type, since the element count is derived from it: 6 floats as
    // VEC3 with perElement 3 give a count of 2.
    int addFloats(const std::vector<float>& values, int type, int perElement) {
        int view = addBytes(values.data(), values.size() * sizeof(float));
        return addAccessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, type, values.size() / static_cast<size_t>(perElement));
    }

    // Needs at least one point, because the bounds start from the first one.
    int addPositions(const std::vector<Vec3>& points) {
        std::vector<float> values;
        for (const Vec3& p : points) values.insert(values.end(), {p.x, p.y, p.z});
        int accessor = addFloats(values, TINYGLTF_TYPE_VEC3, 3);
        // Writers give POSITION its bounds; the validator wants them.
        Vec3 lo = points.front(), hi = points.front();
        // The comma joins both updates into the single loop body; splitting them with a semicolon
        // would leave the second outside the loop.
        for (const Vec3& p : points) lo = glm::min(lo, p), hi = glm::max(hi, p);
        model.accessors[static_cast<size_t>(accessor)].minValues = {lo.x, lo.y, lo.z};
        model.accessors[static_cast<size_t>(accessor)].maxValues = {hi.x, hi.y, hi.z};
        return accessor;
    }

    int addIndices(const std::vector<uint16_t>& indices) {
        int view = addBytes(indices.data(), indices.size() * sizeof(uint16_t));
        return addAccessor(view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, indices.size());
    }

    // A box of the given half size around `center`: 8 corners, 12 triangles turning
    // counter-clockwise seen from outside (glTF's front faces). Skinned boxes give corners
    // with z < center joint 0, the others joint 1.
    int addBoxMesh(Vec3 center, Vec3 half, int material = -1, bool skinned = false) {
        std::vector<Vec3> corners;
        // The bits of i choose the side on each axis: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5
        // (binary 101) is therefore at +x, -y, +z, and corners 4 to 7 are the ones with the larger
        // z.
        for (int i = 0; i < 8; ++i)
            corners.push_back(center + half * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
        // Six indices per face, in the order -z, +z, -y, +y, -x, +x. The first triangle 0, 2, 1
        // goes up in y and then across in x, which gives a normal along -z, out of the box.
        // Changing the corner numbering above means redoing this table.
        const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.material = material;
        prim.attributes["POSITION"] = addPositions(corners);
        prim.indices = addIndices(indices);
        if (skinned) {
            std::vector<uint8_t> joints;
            std::vector<float> weights;
            for (int i = 0; i < 8; ++i) {
                // Each corner follows one joint with its full weight; the other three slots are
                // filled with zeros because the attributes are VEC4. The values 0 and 1 are
                // positions in the skin's joint list, not node indices, so a skin used with this
                // mesh needs at least two joints.
                joints.insert(joints.end(), {static_cast<uint8_t>(i & 4 ? 1 : 0), 0, 0, 0});
                weights.insert(weights.end(), {1, 0, 0, 0});
            }
            int view = addBytes(joints.data(), joints.size());
            prim.attributes["JOINTS_0"] = addAccessor(view, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, 8);
            prim.attributes["WEIGHTS_0"] = addFloats(weights, TINYGLTF_TYPE_VEC4, 4);
        }
        tinygltf::Mesh mesh;
        mesh.name = "Box";
        mesh.primitives.push_back(prim);
        model.meshes.push_back(mesh);
        return static_cast<int>(model.meshes.size() - 1);
    }

    // A flat grid of cells x cells squares (two triangles each) in the z = 0 plane.
    int addGridMesh(int cells) {
        std::vector<Vec3> points;
        std::vector<uint16_t> indices;
        // One more vertex than squares along each edge. Indices are 16 bits wide, which limits the
        // size: 254 cells make 255 * 255 = 65025 vertices, with 65024 as the last index.
        const int side = cells + 1;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) points.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
        for (int y = 0; y < cells; ++y)
            for (int x = 0; x < cells; ++x) {
                // Vertices are stored row by row, so (x, y) sits at y * side + x. With cells = 2,
                // side is 3 and the square at x = 1, y = 0 has the corners 1, 2, 5 and 4, giving
                // the triangles 1, 2, 5 and 1, 5, 4.
                auto at = [&](int dx, int dy) { return static_cast<uint16_t>((y + dy) * side + x + dx); };
                indices.insert(indices.end(), {at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)});
            }
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.attributes["POSITION"] = addPositions(points);
        prim.indices = addIndices(indices);
        tinygltf::Mesh mesh;
        mesh.name = "Grid";
        mesh.primitives.push_back(prim);
        model.meshes.push_back(mesh);
        return static_cast<int>(model.meshes.size() - 1);
    }

    // A mesh of -1 means the node has none. The returned index stays valid as more nodes are
    // added.
    int addNode(const std::string& name, int mesh = -1, tinygltf::Value extras = {}) {
        tinygltf::Node node;
        node.name = name;
        node.mesh = mesh;
        node.extras = std::move(extras);
        model.nodes.push_back(node);
        return static_cast<int>(model.nodes.size() - 1);
    }
    // The reference points into a vector, so a later addNode may invalidate it; keep the index
    // instead.
    tinygltf::Node& node(int index) { return model.nodes[static_cast<size_t>(index)]; }
    void addChild(int parent, int child) { node(parent).children.push_back(child); }
    void addRoot(int index) { model.scenes[0].nodes.push_back(index); }

    int addMaterial(const std::string& name, const Color& color, bool blend, int texture = -1) {
        tinygltf::Material m;
        m.name = name;
        m.pbrMetallicRoughness.baseColorFactor = {color.r, color.g, color.b, color.a};
        m.alphaMode = blend ? "BLEND" : "OPAQUE";
        m.pbrMetallicRoughness.baseColorTexture.index = texture;
        model.materials.push_back(m);
        return static_cast<int>(model.materials.size() - 1);
    }

    // A PNG picture inside the buffer, and a texture that shows it.
    int addPngTexture(int width, int height, const std::vector<uint8_t>& rgba) {
        std::vector<uint8_t> png = encodePng(width, height, rgba);
        tinygltf::Image image;
        image.name = "Dots";
        image.mimeType = "image/png";
        // The picture is stored as a buffer view rather than a URI, so the written model needs no
        // file beside it.
        image.bufferView = addBytes(png.data(), png.size());
        model.images.push_back(image);
        tinygltf::Texture texture;
        texture.source = static_cast<int>(model.images.size() - 1);
        model.textures.push_back(texture);
        return static_cast<int>(model.textures.size() - 1);
    }

    // Expects width * height * 4 bytes, four per pixel, with rows packed at width * 4 bytes.
    static std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba) {
        std::vector<uint8_t> png;
        stbi_write_png_to_func(
            [](void* context, void* data, int size) {
                auto* out = static_cast<std::vector<uint8_t>*>(context);
                auto* p = static_cast<const uint8_t*>(data);
                // Appending keeps the output right even if the encoder hands over its data in
                // several calls.
                out->insert(out->end(), p, p + size);
            },
            &png, width, height, 4, rgba.data(), width * 4);
        return png;
    }

    std::vector<uint8_t> glb() const { return write(true); }
    std::vector<uint8_t> text() const { return write(false); }

private:
    std::vector<uint8_t> write(bool binary) const {
        // Working on a copy lets the empty buffer be dropped while the fixture keeps its own, so a
        // test can write, change the model and write again.
        tinygltf::Model copy = model;
        if (copy.buffers[0].data.empty()) copy.buffers.clear();  // a model without data has no buffer
        tinygltf::TinyGLTF writer;
        std::ostringstream out;
        writer.WriteGltfSceneToStream(&copy, out, false, binary);
        std::string s = out.str();
        return {s.begin(), s.end()};
    }
};

// Builds a JSON object for a node's or animation's extras. If a key is given twice, the first
// entry is kept, as std::map does.
inline tinygltf::Value extras(std::initializer_list<std::pair<const std::string, tinygltf::Value>> entries) {
    return tinygltf::Value(tinygltf::Value::Object(entries));
}

}  // namespace fp::test
