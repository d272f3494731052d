// Decoding with Debian's meshoptimizer library; the page has its own (platform/web).
#ifndef __EMSCRIPTEN__
#include "platform/assets/MeshoptDecode.h"

#include <meshoptimizer.h>

namespace fp {

// The decoders return 0 on success, and status starts at -1 so that a mode outside the enum counts
// as failure. The filter rewrites the decoded elements in place, so it must run after the decoder
// and only when that succeeded; the filter functions return no status, which is why the caller has
// to check the stride beforehand.
bool meshoptDecode(uint8_t* destination, size_t count, size_t stride, const uint8_t* source, size_t size,
                   MeshoptMode mode, MeshoptFilter filter) {
    int status = -1;
    switch (mode) {
        case MeshoptMode::Attributes: status = meshopt_decodeVertexBuffer(destination, count, stride, source, size); break;
        case MeshoptMode::Triangles: status = meshopt_decodeIndexBuffer(destination, count, stride, source, size); break;
        case MeshoptMode::Indices: status = meshopt_decodeIndexSequence(destination, count, stride, source, size); break;
    }
    if (status != 0) return false;
    switch (filter) {
        case MeshoptFilter::None: break;
        case MeshoptFilter::Octahedral: meshopt_decodeFilterOct(destination, count, stride); break;
        case MeshoptFilter::Quaternion: meshopt_decodeFilterQuat(destination, count, stride); break;
        case MeshoptFilter::Exponential: meshopt_decodeFilterExp(destination, count, stride); break;
    }
    return true;
}

}  // namespace fp
#endif
