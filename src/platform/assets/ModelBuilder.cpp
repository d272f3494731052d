/*
 * Builds a Prefab, a tree of Nodes with renderers, colliders and an Animator, from a parsed glTF
 * model. build first checks extensions, node count and parentage, then walks the scene from its
 * roots, creating nodes, meshes and materials. Skins, colliders and animations follow in a second
 * pass, because they refer to nodes by index and those may lie anywhere in the tree; m_built maps
 * each index to its Node, while m_skinned and m_colliders hold the work put off. Everything
 * spatial is mirrored in x on the way in, and vertices, transforms, bind matrices and curves must
 * all follow that one rule to stay in step. Faults throw ModelError.
 */
#include "platform/assets/ModelBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/assets/GltfAccessor.h"
#include "platform/core/Node.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

namespace fp {

namespace {
// glTF is right-handed, the world left-handed: loading mirrors x.
Vec3 mirrored(const Vec3& v) { return {-v.x, v.y, v.z}; }
// Mirroring x keeps the sense of a turn about x and reverses turns about y and z, hence the two
// minus signs. Quat takes w first, whereas glTF stores x, y, z, w.
Quat mirroredRotation(double x, double y, double z, double w) {
    return Quat(static_cast<float>(w), static_cast<float>(x), static_cast<float>(-y), static_cast<float>(-z));
}
Mat4 mirrored(Mat4 m) {
    // S * m * S with S = diag(-1, 1, 1, 1): flip the x row and the x column.
    for (int c = 0; c < 4; ++c) m[c][0] = -m[c][0];
    // Element [0][0] is flipped by both loops and so keeps its sign, while a translation of (5, 0,
    // 0) in column 3 becomes (-5, 0, 0).
    for (int r = 0; r < 4; ++r) m[0][r] = -m[0][r];
    return m;
}

bool allFinite(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Replaces slashes so that one node name stays one step of the paths pathBelow makes: "arm/left"
// becomes "arm_left". Unnamed items get the fallback, which callers build from the item's index.
std::string nameOr(const std::string& name, const std::string& fallback) {
    if (name.empty()) return fallback;
    std::string out = name;
    std::replace(out.begin(), out.end(), '/', '_');  // node paths use slashes
    return out;
}

// Gives the form used in messages, such as node 3 "Hips", or just node 3 when there is no name.
std::string describe(const char* kind, int index, const std::string& name) {
    std::string out = std::string(kind) + " " + std::to_string(index);
    if (!name.empty()) out += " \"" + name + "\"";
    return out;
}

bool inRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }
}  // namespace

ModelBuilder::ModelBuilder(const tinygltf::Model& model, std::string rootName)
    : m_model(model), m_rootName(std::move(rootName)) {}

// The checks come before any node is built, so buildNode can recurse without testing child
// indices. m_built starts out full of nulls; an entry still null afterwards marks a node outside
// the chosen scene, which builtNode reports.
std::shared_ptr<Prefab> ModelBuilder::build() {
    checkRequiredExtensions();
    if (m_model.nodes.size() > kMaxModelNodes)
        throw ModelError(std::to_string(m_model.nodes.size()) + " nodes; at most " + std::to_string(kMaxModelNodes));
    const std::vector<int>& roots = sceneRoots();
    checkParents();
    m_built.assign(m_model.nodes.size(), nullptr);

    auto prefab = std::make_shared<Prefab>();
    // A single root becomes the prefab's root itself and takes the given name in place of its own.
    // Several roots go under a new node with an identity place, so they start at depth 1.
    if (roots.size() == 1) {
        prefab->root = buildNode(roots[0], 0);
        prefab->root->setName(m_rootName);
    } else {
        prefab->root = std::make_unique<Node>(m_rootName);
        for (int r : roots) prefab->root->addChild(buildNode(r, 1));
    }
    // Runs once the tree is complete: a joint may be in a branch built after the mesh that uses
    // it, and a box collider measures everything below its node.
    attachSkins();
    attachColliders();
    attachAnimations(*prefab->root);
    return prefab;
}

// Looks at the required extensions only. One that the model lists as merely used does not stop the
// load, since glTF lets a reader ignore those.
void ModelBuilder::checkRequiredExtensions() const {
    static const char* const understood[] = {"KHR_materials_unlit", "KHR_mesh_quantization", "EXT_meshopt_compression"};
    for (const std::string& ext : m_model.extensionsRequired)
        if (std::find(std::begin(understood), std::end(understood), ext) == std::end(understood))
            throw ModelError("needs the unsupported extension " + ext);
}

const std::vector<int>& ModelBuilder::sceneRoots() const {
    if (m_model.scenes.empty()) throw ModelError("the model has no scene");
    // A default scene that is absent or out of range falls back to the first scene.
    int scene = inRange(m_model.defaultScene, m_model.scenes.size()) ? m_model.defaultScene : 0;
    const std::vector<int>& roots = m_model.scenes[static_cast<size_t>(scene)].nodes;
    if (roots.empty()) throw ModelError("scene " + std::to_string(scene) + " has no nodes");
    return roots;
}

// Every node has at most one parent and scene roots have none: then building from the roots
// can neither loop nor share a subtree.
void ModelBuilder::checkParents() {
    // Counts the parents of each node. With children 0 -> 1 and 2 -> 1, node 1 reaches 2 and the
    // load fails. A loop such as 3 -> 4 -> 3 gives each node one parent, but then neither may be a
    // root, so the walk from the roots does not enter it.
    std::vector<int> parents(m_model.nodes.size(), 0);
    for (size_t i = 0; i < m_model.nodes.size(); ++i)
        for (int child : m_model.nodes[i].children) {
            if (!inRange(child, m_model.nodes.size()))
                failAtNode(static_cast<int>(i), "child " + std::to_string(child) + " does not exist");
            if (++parents[static_cast<size_t>(child)] > 1) failAtNode(child, "has more than one parent");
        }
    for (int r : sceneRoots()) {
        if (!inRange(r, m_model.nodes.size())) throw ModelError("scene root node " + std::to_string(r) + " does not exist");
        if (parents[static_cast<size_t>(r)] != 0) failAtNode(r, "is a scene root and a child");
    }
}

void ModelBuilder::failAtNode(int index, const std::string& fault) const {
    // The name is looked up only for an index in range, so a message can be made for a bad index
    // too.
    const std::string name = inRange(index, m_model.nodes.size()) ? m_model.nodes[static_cast<size_t>(index)].name : "";
    throw ModelError(describe("node", index, name) + ": " + fault);
}

// Creates the node, records it in m_built, then fills in transform, extras and mesh before going
// down to the children. The returned pointer owns the whole subtree; m_built holds plain pointers
// into it, which stay valid because the nodes themselves are not moved when ownership passes to
// the parent.
std::unique_ptr<Node> ModelBuilder::buildNode(int index, int depth) {
    // Limits the recursion, so a long chain of single children ends in an error and not in an
    // exhausted stack.
    if (depth > kMaxModelDepth) failAtNode(index, "lies deeper than " + std::to_string(kMaxModelDepth) + " levels");
    // Catches a root listed twice in the scene, which checkParents lets through because such a
    // node still has no parent.
    if (m_built[static_cast<size_t>(index)]) failAtNode(index, "appears twice in the scene");
    const tinygltf::Node& src = m_model.nodes[static_cast<size_t>(index)];
    auto node = std::make_unique<Node>(nameOr(src.name, "Node_" + std::to_string(index)));
    m_built[static_cast<size_t>(index)] = node.get();
    applyTransform(*node, index);
    applyExtras(*node, index);
    if (src.mesh >= 0) attachMesh(*node, index);
    for (int child : src.children) node->addChild(buildNode(child, depth + 1));
    return node;
}

// Sets the local transform from either a matrix or separate translation, rotation and scale. A
// matrix wins and returns early; properties the file leaves out keep the Node's defaults.
void ModelBuilder::applyTransform(Node& node, int index) const {
    const tinygltf::Node& src = m_model.nodes[static_cast<size_t>(index)];
    // An empty list means the property is absent and gives false. A list of the wrong length or
    // with a number that is not finite throws, so the code after a true result can index freely.
    auto check = [&](const std::vector<double>& values, size_t size, const char* what) {
        if (values.empty()) return false;
        if (values.size() != size) failAtNode(index, std::string(what) + " needs " + std::to_string(size) + " numbers");
        if (!allFinite(values)) failAtNode(index, std::string(what) + " is not finite");
        return true;
    };
    if (check(src.matrix, 16, "matrix")) {
        Mat4 m(1.0f);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) m[c][r] = static_cast<float>(src.matrix[static_cast<size_t>(c * 4 + r)]);
        m = mirrored(m);
        // The lengths of the first three columns are the scale. A length near zero is refused
        // because the columns are divided by it to get the rotation.
        Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
        if (scale.x < 1e-12f || scale.y < 1e-12f || scale.z < 1e-12f) failAtNode(index, "matrix has no inverse");
        // Lengths cannot show a reflection, so its sign is put on x. For diag(-2, 1, 1) the
        // lengths are 2, 1, 1 and the determinant is negative; scale.x becomes -2 and the division
        // leaves the identity. Without this step quat_cast would be given a reflection, which no
        // quaternion can express.
        if (glm::determinant(Mat3(m)) < 0) scale.x = -scale.x;
        Mat3 turn{Vec3(m[0]) / scale.x, Vec3(m[1]) / scale.y, Vec3(m[2]) / scale.z};
        node.setLocalPosition(Vec3(m[3]));
        node.setLocalRotation(glm::quat_cast(turn));
        node.setLocalScale(scale);
        return;
    }
    if (check(src.translation, 3, "translation"))
        node.setLocalPosition(mirrored(Vec3(static_cast<float>(src.translation[0]), static_cast<float>(src.translation[1]),
                                            static_cast<float>(src.translation[2]))));
    if (check(src.rotation, 4, "rotation")) {
        Quat q = mirroredRotation(src.rotation[0], src.rotation[1], src.rotation[2], src.rotation[3]);
        if (glm::length(q) < 1e-6f) failAtNode(index, "rotation is not a rotation");
        node.setLocalRotation(q);
    }
    // Scale is taken over unmirrored: flipping both the x row and the x column of a diagonal
    // matrix leaves it as it was.
    if (check(src.scale, 3, "scale"))
        node.setLocalScale(
            Vec3(static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]), static_cast<float>(src.scale[2])));
}

// Reads the optional "tag", "layer" and "collider" settings of a node. Extras that are not an
// object are ignored, but a known key with a wrong value throws, so a mistake in the model shows
// at loading. Colliders are only noted in m_colliders, for attachColliders to make later.
void ModelBuilder::applyExtras(Node& node, int index) {
    const tinygltf::Value& extras = m_model.nodes[static_cast<size_t>(index)].extras;
    if (!extras.IsObject()) return;
    if (extras.Has("tag")) {
        const tinygltf::Value& tag = extras.Get("tag");
        if (!tag.IsString() || tag.Get<std::string>().empty()) failAtNode(index, "extras \"tag\" must be a name");
        node.setTag(tag.Get<std::string>());
    }
    if (extras.Has("layer")) {
        const tinygltf::Value& layer = extras.Get("layer");
        double value = layer.IsNumber() ? layer.GetNumberAsDouble() : -1;
        // Written as a negated condition so that NaN fails as well. The -1 given for anything that
        // is not a number also ends here.
        if (!(value >= 0 && value <= 31 && value == std::floor(value)))
            failAtNode(index, "extras \"layer\" must be a whole number from 0 to 31");
        node.setLayer(static_cast<int>(value));
    }
    if (extras.Has("collider")) {
        const tinygltf::Value& collider = extras.Get("collider");
        std::string kind = collider.IsString() ? collider.Get<std::string>() : "";
        if (kind == "mesh")
            m_colliders.emplace_back(index, ColliderKind::Mesh);
        else if (kind == "box")
            m_colliders.emplace_back(index, ColliderKind::Box);
        else
            failAtNode(index, "extras \"collider\" must be \"mesh\" or \"box\"");
    }
}

// Gives the node one renderer per primitive. The first sits on the node itself; each further one
// gets a child of its own, so a node "Body" with three primitives gains children "Body_1" and
// "Body_2".
void ModelBuilder::attachMesh(Node& node, int index) {
    const tinygltf::Node& src = m_model.nodes[static_cast<size_t>(index)];
    if (!inRange(src.mesh, m_model.meshes.size())) failAtNode(index, "mesh " + std::to_string(src.mesh) + " does not exist");
    const tinygltf::Mesh& mesh = m_model.meshes[static_cast<size_t>(src.mesh)];
    if (mesh.primitives.empty()) failAtNode(index, describe("mesh", src.mesh, mesh.name) + " has no primitives");
    for (size_t p = 0; p < mesh.primitives.size(); ++p) {
        Node* target = p == 0 ? &node : node.createChild(node.name() + "_" + std::to_string(p));
        auto data = primitiveMesh(src.mesh, static_cast<int>(p));
        auto material = materialAt(mesh.primitives[p].material);
        // A node may name a skin while its primitive has no joint data; that primitive is then
        // drawn by a plain MeshRenderer. For skinned ones the renderer is noted in m_skinned, and
        // attachSkins fills in its joints once the nodes exist.
        if (src.skin >= 0 && data->isSkinned()) {
            auto* renderer = target->addComponent<SkinnedMeshRenderer>();
            renderer->mesh = data;
            renderer->setSharedMaterial(material);
            m_skinned.push_back({renderer, index, src.skin});
        } else {
            auto* renderer = target->addComponent<MeshRenderer>();
            renderer->mesh = data;
            renderer->setSharedMaterial(material);
        }
    }
}

// Converts one primitive into a Mesh and caches it by mesh and primitive index, so nodes that draw
// the same glTF mesh share one object and a change to it shows in each of them. The entry is
// stored at the end, so a primitive that throws leaves nothing half filled in the cache.
std::shared_ptr<Mesh> ModelBuilder::primitiveMesh(int meshIndex, int primitiveIndex) {
    auto key = std::make_pair(meshIndex, primitiveIndex);
    if (auto it = m_primitiveMeshes.find(key); it != m_primitiveMeshes.end()) return it->second;
    const tinygltf::Mesh& src = m_model.meshes[static_cast<size_t>(meshIndex)];
    const tinygltf::Primitive& prim = src.primitives[static_cast<size_t>(primitiveIndex)];
    const std::string what = describe("mesh", meshIndex, src.name) + " primitive " + std::to_string(primitiveIndex);
    // tinygltf leaves the mode at -1 when the file gives none, and glTF's default is triangles.
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) throw ModelError(what + ": only triangles are supported");
    auto attribute = [&](const char* name) {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    // -1 is the lambda's answer for a missing attribute. Just POSITION is obligatory; it also
    // fixes the vertex count that the other attributes must match.
    if (attribute("POSITION") < 0) throw ModelError(what + ": has no POSITION");

    auto mesh = std::make_shared<Mesh>();
    mesh->name = nameOr(src.name, "Mesh_" + std::to_string(meshIndex));
    if (primitiveIndex > 0) mesh->name += "_" + std::to_string(primitiveIndex);

    GltfAccessor positions(m_model, attribute("POSITION"), what + " POSITION");
    positions.requireShape(3, "VEC3");  // quantized positions are read by value, placed by their node
    const size_t n = positions.count();
    // Tested before the arrays are sized, so a huge count costs no memory.
    if (n > kMaxModelVertices) positions.fail("more than " + std::to_string(kMaxModelVertices) + " vertices");
    mesh->positions.resize(n);
    for (size_t i = 0; i < n; ++i)
        mesh->positions[i] = mirrored(Vec3(positions.value(i, 0), positions.value(i, 1), positions.value(i, 2)));

    auto sameCount = [&](const GltfAccessor& a) {
        if (a.count() != n) a.fail(std::to_string(a.count()) + " elements for " + std::to_string(n) + " vertices");
    };
    if (int at = attribute("NORMAL"); at >= 0) {
        GltfAccessor normals(m_model, at, what + " NORMAL");
        normals.requireShape(3, "VEC3");
        if (!normals.isFloat() && !normals.normalized()) normals.fail("expected float or normalised components");
        sameCount(normals);
        mesh->normals.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Vec3 v(normals.value(i, 0), normals.value(i, 1), normals.value(i, 2));
            // Quantized normals are a step off unit length.
            const float length = glm::length(v);
            // Float normals are kept as given, and integer ones are brought back to unit length.
            // One shorter than 1e-6 is left alone, because dividing by it would give infinite or
            // undefined values.
            mesh->normals[i] = mirrored(normals.isFloat() || length < 1e-6f ? v : v / length);
        }
    }
    if (int at = attribute("TEXCOORD_0"); at >= 0) {
        GltfAccessor uvs(m_model, at, what + " TEXCOORD_0");
        uvs.requireShape(2, "VEC2");
        uvs.requireFloatOrNormalized();
        sameCount(uvs);
        mesh->uvs.resize(n);
        for (size_t i = 0; i < n; ++i) mesh->uvs[i] = Vec2(uvs.value(i, 0), uvs.value(i, 1));
    }
    if (int at = attribute("COLOR_0"); at >= 0) {
        GltfAccessor colors(m_model, at, what + " COLOR_0");
        if (colors.components() != 3 && colors.components() != 4) colors.fail("expected VEC3 or VEC4 elements");
        colors.requireFloatOrNormalized();
        sameCount(colors);
        mesh->colors.resize(n);
        // VEC3 colours have no alpha and get 1, fully opaque.
        for (size_t i = 0; i < n; ++i)
            mesh->colors[i] = Vec4(colors.value(i, 0), colors.value(i, 1), colors.value(i, 2),
                                   colors.components() == 4 ? colors.value(i, 3) : 1.0f);
    }
    int jointsAt = attribute("JOINTS_0"), weightsAt = attribute("WEIGHTS_0");
    // Joints and weights mean nothing without each other, so one alone is an error and not a mesh
    // without skinning.
    if ((jointsAt >= 0) != (weightsAt >= 0)) throw ModelError(what + ": JOINTS_0 and WEIGHTS_0 come together");
    if (jointsAt >= 0) {
        GltfAccessor joints(m_model, jointsAt, what + " JOINTS_0");
        joints.requireShape(4, "VEC4");
        joints.requireUnsigned();
        sameCount(joints);
        GltfAccessor weights(m_model, weightsAt, what + " WEIGHTS_0");
        weights.requireShape(4, "VEC4");
        weights.requireFloatOrNormalized();
        sameCount(weights);
        mesh->joints.resize(n);
        mesh->weights.resize(n);
        for (size_t i = 0; i < n; ++i) {
            Vec4 w(weights.value(i, 0), weights.value(i, 1), weights.value(i, 2), weights.value(i, 3));
            glm::u16vec4 j(0);
            for (int c = 0; c < 4; ++c) {
                uint32_t joint = joints.integer(i, c);
                // This is only a general limit, applied before the value is narrowed to 16 bits.
                // Whether the joint exists in the skin in use is checked in attachSkins, since one
                // mesh may be drawn with different skins.
                if (joint >= kMaxModelJoints) joints.fail("joint " + std::to_string(joint) + " is out of range");
                j[c] = static_cast<uint16_t>(joint);
                if (w[c] < 0) weights.fail("negative weight");
            }
            float sum = w.x + w.y + w.z + w.w;
            mesh->joints[i] = j;
            // Weights are scaled to add up to 1: (0.5, 0.5, 0.5, 0.5) becomes 0.25 each. When they
            // add up to almost nothing the vertex hangs wholly on its first joint, which avoids a
            // division by zero.
            mesh->weights[i] = sum > 1e-6f ? w / sum : Vec4(1, 0, 0, 0);
        }
    }

    if (prim.indices >= 0) {
        GltfAccessor indices(m_model, prim.indices, what + " indices");
        indices.requireShape(1, "SCALAR");
        indices.requireUnsigned();
        if (indices.count() % 3 != 0) indices.fail("the index count is not a multiple of 3");
        mesh->indices.resize(indices.count());
        for (size_t i = 0; i < indices.count(); ++i) {
            uint32_t v = indices.integer(i, 0);
            // Keeps the rule that an index in a finished mesh names an existing vertex;
            // colliderMesh relies on it when it joins parts.
            if (v >= n) indices.fail("index " + std::to_string(v) + " names no vertex");
            mesh->indices[i] = v;
        }
    } else {
        // Without indices, each three vertices in a row form a triangle, and the indices are
        // written out as 0, 1, 2 and so on. Later code can then count on a mesh having indices.
        if (n % 3 != 0) throw ModelError(what + ": the vertex count is not a multiple of 3");
        mesh->indices.resize(n);
        for (size_t i = 0; i < n; ++i) mesh->indices[i] = static_cast<uint32_t>(i);
    }
    // Mirroring turns every triangle round; swap two corners to keep the front in front.
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) std::swap(mesh->indices[t + 1], mesh->indices[t + 2]);

    mesh->recalculateBounds();
    // Missing normals are worked out only now, after the corner swap above, so that they come from
    // the final triangles and not from the inside-out ones.
    if (mesh->normals.empty()) mesh->recalculateNormals();
    m_primitiveMeshes[key] = mesh;
    return mesh;
}

// Gives the shape for a mesh collider, cached by mesh index. A mesh with one primitive lends its
// drawn Mesh itself, so collider and renderer then share the object; with more primitives a
// separate joined mesh is made.
std::shared_ptr<Mesh> ModelBuilder::colliderMesh(int meshIndex) {
    if (auto it = m_colliderMeshes.find(meshIndex); it != m_colliderMeshes.end()) return it->second;
    const tinygltf::Mesh& src = m_model.meshes[static_cast<size_t>(meshIndex)];
    std::shared_ptr<Mesh> mesh;
    if (src.primitives.size() == 1) {
        mesh = primitiveMesh(meshIndex, 0);
    } else {
        // The primitives together, positions and triangles only.
        mesh = std::make_shared<Mesh>();
        mesh->name = nameOr(src.name, "Mesh_" + std::to_string(meshIndex)) + "_collider";
        for (size_t p = 0; p < src.primitives.size(); ++p) {
            auto part = primitiveMesh(meshIndex, static_cast<int>(p));
            // Each part's indices count from 0, so they are shifted by the vertices already
            // present: after a first part of 4 vertices, index 2 of the second becomes 6. The base
            // must be read before the part's positions are added.
            auto base = static_cast<uint32_t>(mesh->positions.size());
            mesh->positions.insert(mesh->positions.end(), part->positions.begin(), part->positions.end());
            for (uint32_t i : part->indices) mesh->indices.push_back(base + i);
        }
        mesh->recalculateBounds();
    }
    m_colliderMeshes[meshIndex] = mesh;
    return mesh;
}

// Makes a material once per glTF index and shares it between the primitives that use it. A
// primitive without a material has index -1 and gets the shared "Default" one, stored in the same
// map under that negative key.
std::shared_ptr<Material> ModelBuilder::materialAt(int index) {
    if (auto it = m_materials.find(index); it != m_materials.end()) return it->second;
    auto material = std::make_shared<Material>();
    if (index < 0) {
        material->name = "Default";
        m_materials[index] = material;
        return material;
    }
    if (!inRange(index, m_model.materials.size())) throw ModelError("material " + std::to_string(index) + " does not exist");
    const tinygltf::Material& src = m_model.materials[static_cast<size_t>(index)];
    const std::string what = describe("material", index, src.name);
    material->name = nameOr(src.name, "Material_" + std::to_string(index));
    const std::vector<double>& factor = src.pbrMetallicRoughness.baseColorFactor;
    if (!factor.empty()) {
        if (factor.size() != 4 || !allFinite(factor)) throw ModelError(what + ": baseColorFactor needs 4 numbers");
        // Factors outside 0..1 are clamped and not refused; the finite check above keeps NaN away
        // from std::clamp, which would pass it through.
        auto channel = [&](size_t i) { return std::clamp(static_cast<float>(factor[i]), 0.0f, 1.0f); };
        material->color = Color(channel(0), channel(1), channel(2), channel(3));
    }
    // Only BLEND turns transparency on. MASK, glTF's cut-out mode, is treated as opaque.
    material->blend = src.alphaMode == "BLEND" ? BlendMode::Transparent : BlendMode::Opaque;
    material->doubleSided = src.doubleSided;
    if (src.extensions.count("KHR_materials_unlit")) material->shading = Shading::Unlit;
    if (src.pbrMetallicRoughness.baseColorTexture.index >= 0)
        material->texture = textureAt(src.pbrMetallicRoughness.baseColorTexture.index, what);
    m_materials[index] = material;
    return material;
}

// Caches by picture and not by texture index, so two glTF textures that differ just in their
// sampler give the same Texture. The user argument only names the material in messages.
std::shared_ptr<Texture> ModelBuilder::textureAt(int index, const std::string& user) {
    if (!inRange(index, m_model.textures.size())) throw ModelError(user + ": texture " + std::to_string(index) + " does not exist");
    int source = m_model.textures[static_cast<size_t>(index)].source;
    if (!inRange(source, m_model.images.size()))
        throw ModelError(user + ": texture " + std::to_string(index) + " has no picture");
    if (auto it = m_textures.find(source); it != m_textures.end()) return it->second;
    const tinygltf::Image& image = m_model.images[static_cast<size_t>(source)];
    // A 2 by 2 picture must hold 2 * 2 * 4 = 16 bytes. Negative sizes are raised to 0 before the
    // cast, as they would otherwise turn into huge unsigned numbers; the test below then refuses
    // them.
    const size_t expected = static_cast<size_t>(std::max(image.width, 0)) * static_cast<size_t>(std::max(image.height, 0)) * 4;
    if (image.width <= 0 || image.height <= 0 || image.component != 4 || image.bits != 8 || image.image.size() != expected)
        throw ModelError(describe("picture", source, image.name) + ": no decoded pixels");
    auto texture = std::make_shared<Texture>();
    texture->name = nameOr(image.name, "Picture_" + std::to_string(source));
    texture->width = image.width;
    texture->height = image.height;
    texture->rgba = image.image;
    m_textures[source] = texture;
    return texture;
}

// Tells two faults apart: an index the model does not have, and a node that exists but is not
// reachable from the chosen scene and so was not built. Only useful after the tree is complete.
Node* ModelBuilder::builtNode(int index, const std::string& user) const {
    if (!inRange(index, m_built.size())) throw ModelError(user + ": node " + std::to_string(index) + " does not exist");
    Node* node = m_built[static_cast<size_t>(index)];
    if (!node) throw ModelError(user + ": node " + std::to_string(index) + " is not in the model's scene");
    return node;
}

// Completes the renderers noted by attachMesh: joint nodes, bind matrices and root bone. The
// matrices are read once per skin and kept in a map for this call, because several primitives or
// nodes often share a skin.
void ModelBuilder::attachSkins() {
    std::map<int, std::vector<Mat4>> inverseBinds;
    for (const SkinnedUse& use : m_skinned) {
        if (!inRange(use.skinIndex, m_model.skins.size())) failAtNode(use.nodeIndex, "skin " + std::to_string(use.skinIndex) + " does not exist");
        const tinygltf::Skin& skin = m_model.skins[static_cast<size_t>(use.skinIndex)];
        const std::string what = describe("skin", use.skinIndex, skin.name);
        if (skin.joints.empty() || skin.joints.size() > kMaxModelJoints)
            throw ModelError(what + ": needs 1 to " + std::to_string(kMaxModelJoints) + " joints");

        SkinnedMeshRenderer& renderer = *use.renderer;
        renderer.joints.clear();
        for (int j : skin.joints) renderer.joints.push_back(builtNode(j, what));
        uint16_t highest = 0;
        // Finds the highest joint number in the mesh, counting slots of weight 0 too, so that each
        // stored number is a valid place in renderer.joints. A mesh that uses joint 5 needs a skin
        // with at least 6 joints.
        for (const auto& j : renderer.mesh->joints) highest = std::max({highest, j.x, j.y, j.z, j.w});
        if (highest >= skin.joints.size())
            failAtNode(use.nodeIndex, "its mesh uses joint " + std::to_string(highest) + " of " + what + ", which has " +
                                          std::to_string(skin.joints.size()));

        auto cached = inverseBinds.find(use.skinIndex);
        if (cached == inverseBinds.end()) {
            // Starts as identities, which is what glTF prescribes for a skin without inverse bind
            // matrices.
            std::vector<Mat4> matrices(skin.joints.size(), Mat4(1.0f));
            if (skin.inverseBindMatrices >= 0) {
                GltfAccessor binds(m_model, skin.inverseBindMatrices, what + " inverseBindMatrices");
                binds.requireShape(16, "MAT4");
                binds.requireFloat();
                // Extra matrices are allowed and left unread; only as many as there are joints are
                // used.
                if (binds.count() < skin.joints.size()) binds.fail("fewer matrices than joints");
                for (size_t i = 0; i < matrices.size(); ++i) {
                    Mat4 m;
                    for (int c = 0; c < 4; ++c)
                        for (int r = 0; r < 4; ++r) m[c][r] = binds.value(i, c * 4 + r);
                    // Joint transforms and vertices are already mirrored, so the bind matrix must
                    // be as well. With S the mirror, (S J S)(S B S)(S v) = S (J B v): the inner
                    // mirrors cancel and the skinned vertex comes out as the mirrored original.
                    matrices[i] = mirrored(m);
                }
            }
            cached = inverseBinds.emplace(use.skinIndex, std::move(matrices)).first;
        }
        renderer.inverseBindMatrices = cached->second;
        // The skeleton node is optional in glTF; the first joint stands in for it. front() is
        // valid because an empty joint list was refused above.
        renderer.rootBone = skin.skeleton >= 0 ? builtNode(skin.skeleton, what) : renderer.joints.front();
    }
}

// Works through the requests noted by applyExtras. The entries of m_built used here cannot be
// null, because applyExtras runs on a node after buildNode has recorded it.
void ModelBuilder::attachColliders() {
    for (const auto& [index, kind] : m_colliders) {
        Node& node = *m_built[static_cast<size_t>(index)];
        const int meshIndex = m_model.nodes[static_cast<size_t>(index)].mesh;
        if (kind == ColliderKind::Mesh) {
            if (meshIndex < 0) failAtNode(index, "asks for a mesh collider but has no mesh");
            node.addComponent<MeshCollider>()->mesh = colliderMesh(meshIndex);
            continue;
        }
        // A box around the meshes of the node and of everything below it, in the node's space.
        bool any = false;
        Bounds box;
        const Mat4 toNode = node.worldToLocal();
        for (Renderer* r : node.getComponentsInChildren<Renderer>(true)) {
            if (!r->mesh || r->mesh->positions.empty()) continue;
            // Takes each mesh's bounds from its own node to the world and from there into the
            // collider's node. The place of the collider's node in the world therefore cancels out
            // of the result.
            Bounds part = r->mesh->bounds.transformed(toNode * r->node()->localToWorld());
            // The first part replaces the default Bounds, so that whatever extent a fresh one has
            // does not count towards the box.
            if (!any) box = part;
            box.encapsulate(part.min);
            box.encapsulate(part.max);
            any = true;
        }
        if (!any) failAtNode(index, "asks for a box collider but has no mesh at or below it");
        auto* collider = node.addComponent<BoxCollider>();
        collider->center = box.center();
        collider->size = box.size();
    }
}

// Climbs from the node to the root and puts each name in front, leaving out the root's own: for
// root, Hips, Spine the result is "Hips/Spine". The root itself gives an empty path.
std::string ModelBuilder::pathBelow(const Node& root, const Node& node) const {
    std::string path;
    for (const Node* n = &node; n && n != &root; n = n->parent()) path = path.empty() ? n->name() : n->name() + "/" + path;
    return path;
}

// Adds one Animator at the prefab's root, with a state for each animation and the first as the
// default. A model without animations gets no Animator, so the front() call at the end has a state
// to return.
void ModelBuilder::attachAnimations(Node& root) {
    if (m_model.animations.empty()) return;
    auto* animator = root.addComponent<Animator>();
    for (size_t i = 0; i < m_model.animations.size(); ++i) {
        auto clip = buildClip(root, static_cast<int>(i));
        // A clip whose name an earlier state already has gets its index added: a second "Walk" at
        // index 1 becomes "Walk_1". States are looked up by name, as defaultState shows.
        for (const AnimatorState& other : animator->states)
            if (other.name == clip->name) clip->name += "_" + std::to_string(i);
        AnimatorState state;
        // The name is copied before the clip is moved into the state, since clip is empty
        // afterwards.
        state.name = clip->name;
        state.clip = std::move(clip);
        animator->states.push_back(std::move(state));
    }
    animator->defaultState = animator->states.front().name;
}

// Builds a clip from one glTF animation. Each channel drives one property of one node; the node's
// path below the root selects the track, and the channel's target path selects the curve within
// it.
std::shared_ptr<AnimationClip> ModelBuilder::buildClip(Node& root, int index) {
    const tinygltf::Animation& src = m_model.animations[static_cast<size_t>(index)];
    const std::string what = describe("animation", index, src.name);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = nameOr(src.name, "Animation_" + std::to_string(index));
    if (src.extras.IsObject() && src.extras.Has("loop")) {
        const tinygltf::Value& loop = src.extras.Get("loop");
        if (!loop.IsBool()) throw ModelError(what + ": extras \"loop\" must be true or false");
        clip->loop = loop.Get<bool>();
    }
    if (src.extras.IsObject() && src.extras.Has("events")) clip->events = readClipEvents(src.extras.Get("events"), what);
    for (size_t c = 0; c < src.channels.size(); ++c) {
        const tinygltf::AnimationChannel& channel = src.channels[c];
        const std::string where = what + " channel " + std::to_string(c);
        // Skipped before the target and sampler are looked at, so such a channel cannot make the
        // load fail.
        if (channel.target_path == "weights") continue;  // morph targets are not drawn
        Node* target = builtNode(channel.target_node, where);
        if (!inRange(channel.sampler, src.samplers.size()))
            throw ModelError(where + ": sampler " + std::to_string(channel.sampler) + " does not exist");
        AnimationTrack& track = clip->track(pathBelow(root, *target));
        const tinygltf::AnimationSampler& sampler = src.samplers[static_cast<size_t>(channel.sampler)];
        // Positions are mirrored like those in applyTransform, while scale passes unchanged. If
        // the two places differed, a node would jump as soon as its clip began to play.
        if (channel.target_path == "translation")
            readVec3Curve(sampler, where, true, track.translation);
        else if (channel.target_path == "scale")
            readVec3Curve(sampler, where, false, track.scale);
        else if (channel.target_path == "rotation")
            readRotationCurve(sampler, where, track.rotation);
        else
            throw ModelError(where + ": cannot animate \"" + channel.target_path + "\"");
    }
    // Has to wait until the channels are read, as it is taken from the keys.
    clip->length = clip->lastKeyTime();
    return clip;
}

// extras {"events": [{"time": 0.25, "function": "Play_Audio", "int": 0}, ...]}: calls of a
// handler of the model at chosen times of the clip ("handler" is taken as well as "function";
// the argument is "int", "float" or "string", or none).
std::vector<AnimationEvent> ModelBuilder::readClipEvents(const tinygltf::Value& list, const std::string& what) const {
    if (!list.IsArray()) throw ModelError(what + ": extras \"events\" must be a list");
    if (list.ArrayLen() > kMaxClipEvents)
        throw ModelError(what + ": more than " + std::to_string(kMaxClipEvents) + " events");
    std::vector<AnimationEvent> events;
    for (size_t i = 0; i < list.ArrayLen(); ++i) {
        const tinygltf::Value& e = list.Get(static_cast<int>(i));
        const std::string where = what + " event " + std::to_string(i);
        if (!e.IsObject()) throw ModelError(where + ": must be an object");
        const tinygltf::Value& time = e.Get("time");
        // A missing "time" comes back from tinygltf as a null value, which is not a number; it
        // becomes -1 and is refused below like a negative time.
        const double t = time.IsNumber() ? time.GetNumberAsDouble() : -1;
        if (!(std::isfinite(t) && t >= 0)) throw ModelError(where + ": \"time\" must be a number of seconds from 0");
        const char* nameKey = e.Has("function") ? "function" : "handler";
        const tinygltf::Value& name = e.Get(nameKey);
        if (!name.IsString() || name.Get<std::string>().empty())
            throw ModelError(where + ": \"function\" must name a handler");
        AnimationEvent event = AnimationEvent::call(static_cast<float>(t), name.Get<std::string>());
        if (e.Has("int")) {
            const tinygltf::Value& v = e.Get("int");
            // 0.5 stands for anything that is not a number, because it is sure to fail the test
            // for a whole number. The limit of 2147483647 keeps the cast to int in range. When
            // several argument keys are present, "int" comes before "float" and "float" before
            // "string".
            const double n = v.IsNumber() ? v.GetNumberAsDouble() : 0.5;
            if (!(n == std::floor(n) && std::abs(n) <= 2147483647.0)) throw ModelError(where + ": \"int\" must be a whole number");
            event = AnimationEvent::withInt(event.time, event.handler, static_cast<int>(n));
        } else if (e.Has("float")) {
            const tinygltf::Value& v = e.Get("float");
            const double n = v.IsNumber() ? v.GetNumberAsDouble() : NAN;
            if (!std::isfinite(n)) throw ModelError(where + ": \"float\" must be a number");
            event = AnimationEvent::withFloat(event.time, event.handler, static_cast<float>(n));
        } else if (e.Has("string")) {
            const tinygltf::Value& v = e.Get("string");
            if (!v.IsString()) throw ModelError(where + ": \"string\" must be a text");
            event = AnimationEvent::withString(event.time, event.handler, v.Get<std::string>());
        }
        events.push_back(std::move(event));
    }
    return events;
}

// Reads a sampler's key times and tells the caller how to walk its values: valueStride is the
// number of output elements per key, 1 for LINEAR and STEP and 3 for CUBICSPLINE, which stores an
// in-tangent, the value and an out-tangent.
std::vector<float> ModelBuilder::keyTimes(const tinygltf::AnimationSampler& sampler, const std::string& where,
                                          Interpolation& interpolation, size_t& valueStride) const {
    if (sampler.interpolation.empty() || sampler.interpolation == "LINEAR") {
        interpolation = Interpolation::Linear;
        valueStride = 1;
    } else if (sampler.interpolation == "STEP") {
        interpolation = Interpolation::Step;
        valueStride = 1;
    } else if (sampler.interpolation == "CUBICSPLINE") {
        interpolation = Interpolation::Linear;  // through the keys, without the tangents
        valueStride = 3;
    } else {
        throw ModelError(where + ": unknown interpolation \"" + sampler.interpolation + "\"");
    }
    GltfAccessor input(m_model, sampler.input, where + " times");
    input.requireShape(1, "SCALAR");
    input.requireFloat();
    std::vector<float> times(input.count());
    for (size_t k = 0; k < times.size(); ++k) {
        times[k] = input.value(k, 0);
        // Equal neighbouring times are accepted; only a step backwards or a negative time is
        // refused.
        if (times[k] < 0 || (k > 0 && times[k] < times[k - 1])) input.fail("key times must rise from 0 or later");
    }
    return times;
}

// Fills a translation or scale curve, with mirror set for translations alone. Values must be
// floats here, unlike those of rotations.
void ModelBuilder::readVec3Curve(const tinygltf::AnimationSampler& sampler, const std::string& where, bool mirror,
                                 Curve<Vec3>& curve) const {
    size_t stride = 1;
    std::vector<float> times = keyTimes(sampler, where, curve.interpolation, stride);
    GltfAccessor output(m_model, sampler.output, where + " values");
    output.requireShape(3, "VEC3");
    output.requireFloat();
    if (output.count() != times.size() * stride) output.fail("one value per key time is needed");
    // Emptied first, so a curve that already had keys is replaced and not added to.
    curve.keys.clear();
    for (size_t k = 0; k < times.size(); ++k) {
        // For cubic splines this picks the middle element of each three: key 2 is read from
        // element 2 * 3 + 1 = 7. Otherwise the key and element numbers are the same.
        size_t at = k * stride + (stride == 3 ? 1 : 0);
        Vec3 v(output.value(at, 0), output.value(at, 1), output.value(at, 2));
        curve.addKey(times[k], mirror ? mirrored(v) : v);
    }
}

// Like readVec3Curve, but also takes normalised integers, and mirrors through mirroredRotation so
// that animated turns agree with the resting ones set in applyTransform.
void ModelBuilder::readRotationCurve(const tinygltf::AnimationSampler& sampler, const std::string& where,
                                     Curve<Quat>& curve) const {
    size_t stride = 1;
    std::vector<float> times = keyTimes(sampler, where, curve.interpolation, stride);
    GltfAccessor output(m_model, sampler.output, where + " values");
    output.requireShape(4, "VEC4");
    if (!output.isFloat() && !output.normalized()) output.fail("expected float or normalised components");
    if (output.count() != times.size() * stride) output.fail("one value per key time is needed");
    curve.keys.clear();
    for (size_t k = 0; k < times.size(); ++k) {
        size_t at = k * stride + (stride == 3 ? 1 : 0);
        Quat q = mirroredRotation(output.value(at, 0), output.value(at, 1), output.value(at, 2), output.value(at, 3));
        // A quaternion of almost no length has no direction to normalise, so it is refused before
        // the division. The others are brought to unit length, which also evens out the rounding
        // of integer values.
        if (glm::length(q) < 1e-6f) output.fail("key " + std::to_string(k) + " is not a rotation");
        curve.addKey(times[k], glm::normalize(q));
    }
}

}  // namespace fp
