#pragma once
// Models: glTF 2.0 files (.glb, or .gltf with its buffers and pictures beside it) loaded as a
// node tree template.
//
// Space: glTF is right-handed, the world left-handed, so loading mirrors x: positions and
// normals (x, y, z) -> (-x, y, z), rotations (x, y, z, w) -> (x, -y, -z, w), matrices
// S * M * S with S = diag(-1, 1, 1), and every triangle is turned round so that its front
// stays in front. +y stays up and +z stays +z: a model that faces +z in its file faces +z
// (away from a camera at the origin looking along +z) in the game.
//
// The tree: the root is named after the file without its ending ("Piece_0"). When the file's
// scene has one root node, that node is the root (with its transform, mesh and extras);
// otherwise a new root holds the scene's root nodes. Unnamed nodes are "Node_<index>"; a slash
// in a name becomes "_". A mesh with several primitives draws the first on its node and each
// further one on a child "<node name>_<n>".
//
// Node extras: {"tag": "Fossil"} sets the node's tag, {"layer": 5} its layer (0..31),
// {"collider": "mesh"} adds a MeshCollider over the node's own mesh, {"collider": "box"} a
// BoxCollider around the meshes at and below the node. Other extras are left alone.
//
// Materials: base colour factor (alpha included) and base colour texture (PNG or JPEG);
// alphaMode BLEND is transparent, the others opaque; doubleSided; KHR_materials_unlit is
// unlit. A primitive without a material gets a white one. Skins become SkinnedMeshRenderers
// with the skin's joints and inverse bind matrices; the skeleton node (else the first joint)
// is the root bone.
//
// Animations: each becomes an AnimationClip (translation, rotation and scale; LINEAR, STEP, and
// CUBICSPLINE through its keys) with tracks named by node path below the root. The root gets
// an Animator with one state per clip, named after the clip, playing the first; an animation
// whose extras say {"loop": true} loops. Extras {"events": [{"time": 0.25, "function":
// "Play_Audio", "int": 0}]} become the clip's events (the argument may also be "float" or
// "string"). The model's animator declares no parameters: content adds them, with states
// and transitions, as an override of the copy's "Animator".
//
// Compression and quantization: buffer views compressed with meshoptimizer
// (EXT_meshopt_compression, in a .glb) and quantized attributes (KHR_mesh_quantization) are
// read; the asset tool's quantized positions come back as the floats it made (see
// CompressedGltf.h).
//
// Every index, count, byte range and number read from the file is checked; a damaged model
// gives an error naming the file and the fault. Files outside the model's folder are never
// read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Assets.h"

namespace tinygltf {
class Model;
}

namespace fp {

constexpr size_t kMaxModelFileBytes = 256u << 20;

std::shared_ptr<Prefab> loadModelFile(const std::string& file, std::string& error);

// The clip of that name in a loaded model, or nullptr.
std::shared_ptr<AnimationClip> findModelClip(const Prefab& model, const std::string& name);

// A whole .glb or .gltf in memory (tests, fuzzing); it may not refer to other files.
// `label` names it in messages and gives the root its name.
std::shared_ptr<Prefab> loadModelFromMemory(const uint8_t* bytes, size_t size, const std::string& label,
                                            std::string& error);

// The glTF of a whole file in memory as the loader reads it before building nodes: compressed
// views decoded and the asset tool's quantization undone. For checks of the generated files.
bool readGltfFromMemory(const uint8_t* bytes, size_t size, const std::string& label, tinygltf::Model& model,
                        std::string& error);

}  // namespace fp
