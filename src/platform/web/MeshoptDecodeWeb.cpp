// Decoding in the page: meshoptimizer's own JavaScript decoder (meshopt_decoder.js, which the
// page loads and waits for before the game starts), called synchronously on the game's memory.
#include <emscripten.h>

#include "platform/assets/MeshoptDecode.h"

// 1: decoded; 0: the bytes are damaged; -1: the page has no decoder.
EM_JS(int, fp_meshopt_decode, (uint8_t* target, int count, int stride, const uint8_t* source, int size, int mode, int filter), {
    var decoder = globalThis.MeshoptDecoder;
    if (!decoder || !decoder.supported) return -1;
    var modes = ['ATTRIBUTES', 'TRIANGLES', 'INDICES'];
    var filters = ['NONE', 'OCTAHEDRAL', 'QUATERNION', 'EXPONENTIAL'];
    try {
        decoder.decodeGltfBuffer(HEAPU8.subarray(target, target + count * stride), count, stride,
                                 HEAPU8.subarray(source, source + size), modes[mode], filters[filter]);
        return 1;
    } catch (e) {
        return 0;
    }
});

namespace fp {

bool meshoptDecode(uint8_t* destination, size_t count, size_t stride, const uint8_t* source, size_t size,
                   MeshoptMode mode, MeshoptFilter filter) {
    const int result = fp_meshopt_decode(destination, static_cast<int>(count), static_cast<int>(stride), source,
                                         static_cast<int>(size), static_cast<int>(mode), static_cast<int>(filter));
    if (result < 0) emscripten_log(EM_LOG_ERROR, "meshopt_decoder.js is not loaded: compressed models cannot be read");
    return result == 1;
}

}  // namespace fp
