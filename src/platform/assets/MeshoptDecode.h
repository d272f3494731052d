#pragma once
// The one way the model loader decodes meshoptimizer's compressed buffer views. The desktop
// build uses Debian's meshoptimizer library (MeshoptDecode.cpp); the page calls meshoptimizer's
// own JavaScript decoder (platform/web/MeshoptDecodeWeb.cpp), which the page loads first.
#include <cstddef>
#include <cstdint>

namespace fp {

enum class MeshoptMode { Attributes, Triangles, Indices };
enum class MeshoptFilter { None, Octahedral, Quaternion, Exponential };

// Decodes `size` compressed bytes into `count` elements of `stride` bytes at `destination`,
// then undoes the filter. False, with `destination` left in any state, when the bytes are not
// a whole and valid stream of that shape. Callers check the shape first: strides of 4 to 256
// (a multiple of 4) for attributes, 2 or 4 for indices, whole triangles, and strides the filter
// takes.
bool meshoptDecode(uint8_t* destination, size_t count, size_t stride, const uint8_t* source, size_t size,
                   MeshoptMode mode, MeshoptFilter filter);

}  // namespace fp
