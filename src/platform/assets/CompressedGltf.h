#pragma once
// Models written small: buffer views compressed with meshoptimizer (EXT_meshopt_compression)
// and vertex attributes quantized (KHR_mesh_quantization). Faults throw ModelError.
//
// A compressed view names its compressed bytes in the extension and, as a plain view, the place
// its decoded bytes go: usually a fallback buffer that has a length but no bytes. tinygltf gives
// every buffer without a uri the bytes of the .glb's binary chunk, so the loader first makes that
// chunk long enough (with zeros) for the longest such buffer; decoding then fills the views.
//
// The asset tool quantizes positions to whole steps above the mesh's lowest corner and says so
// in the POSITION accessor's extras {"dequantize": {"offset": [x, y, z], "scale": s}}. The
// dequantizing transform is also in each node that draws the mesh (in the skin's inverse bind
// matrices for a skinned node), which is what other glTF readers use. The loader takes it back
// out of those and gives the accessor float positions, so the game's meshes, bounds, colliders
// and node transforms are the ones the tool made. Quantized meshes without those extras are
// read as they are, their nodes' transforms included.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tiny_gltf.h>
#include <vector>

namespace fp {

// At most this much room for the decoded views of one model (all buffers without a uri).
constexpr size_t kMaxDecodedModelBytes = size_t(64) << 20;

// A copy of the .glb with its binary chunk made long enough, or nothing when it needs none.
std::optional<std::vector<uint8_t>> glbWithRoomForFallbacks(const uint8_t* bytes, size_t size);

void decodeCompressedViews(tinygltf::Model& model);
void undoToolQuantization(tinygltf::Model& model);

}  // namespace fp
