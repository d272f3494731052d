/*
 * Reads numbers out of a glTF model's buffers through a view that is checked once and then used
 * cheaply. The constructor follows the chain from accessor to buffer view to buffer, proves that
 * the whole span of elements lies inside, and keeps a raw pointer, a stride and a component type.
 * value and integer then do plain pointer arithmetic, so the caller must keep the element below
 * count() and the component below components(). The pointer leads into the model's own bytes: the
 * model must outlive the accessor, and its buffers must not be resized meanwhile.
 */
#include "platform/assets/GltfAccessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fp {

namespace {
// Zero stands for a shape that cannot be read; the constructor turns it into a ModelError.
// componentSizeOf uses the same convention.
int componentsOf(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;  // MAT2 and MAT3 carry column padding that nothing here needs
    }
}

int componentSizeOf(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// a + b <= limit, without wrapping round.
bool fitsWithin(uint64_t a, uint64_t b, uint64_t limit) { return a <= limit && b <= limit - a; }
}  // namespace

GltfAccessor::GltfAccessor(const tinygltf::Model& model, int index, std::string what) : m_what(std::move(what)) {
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size())
        fail("accessor " + std::to_string(index) + " does not exist");
    // Added only once the accessor is known to exist, so the message above does not give its
    // number twice. Later faults carry it through fail.
    m_what += " (accessor " + std::to_string(index) + ")";
    const tinygltf::Accessor& accessor = model.accessors[static_cast<size_t>(index)];
    if (accessor.sparse.isSparse) fail("sparse accessors are not supported");
    m_components = componentsOf(accessor.type);
    m_componentSize = componentSizeOf(accessor.componentType);
    if (m_components == 0) fail("unsupported element type " + std::to_string(accessor.type));
    if (m_componentSize == 0) fail("unsupported component type " + std::to_string(accessor.componentType));
    m_componentType = accessor.componentType;
    m_normalized = accessor.normalized;
    // At least one element is needed because the span below is worked out from m_count - 1, which
    // would wrap at zero.
    if (accessor.count == 0 || accessor.count > kMaxAccessorElements)
        fail("element count " + std::to_string(accessor.count) + " is outside 1.." + std::to_string(kMaxAccessorElements));
    m_count = accessor.count;

    if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= model.bufferViews.size())
        fail("buffer view " + std::to_string(accessor.bufferView) + " does not exist");
    const tinygltf::BufferView& view = model.bufferViews[static_cast<size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size())
        fail("buffer " + std::to_string(view.buffer) + " does not exist");
    const auto& bytes = model.buffers[static_cast<size_t>(view.buffer)].data;
    if (!fitsWithin(view.byteOffset, view.byteLength, bytes.size()))
        fail("buffer view " + std::to_string(accessor.bufferView) + " reaches past the end of its buffer");

    const size_t elementSize = static_cast<size_t>(m_components) * static_cast<size_t>(m_componentSize);
    // A stride of 0 in the view means tightly packed elements, so VEC3 floats step by 12 bytes. An
    // explicit stride may be wider, for interleaved data, but not narrower than one element.
    m_stride = view.byteStride == 0 ? elementSize : view.byteStride;
    if (view.byteStride != 0 && (view.byteStride < elementSize || view.byteStride > 252))
        fail("byte stride " + std::to_string(view.byteStride) + " does not fit elements of " +
             std::to_string(elementSize) + " bytes");
    // Counts are capped and strides small, so this product cannot wrap in 64 bits.
    uint64_t span = static_cast<uint64_t>(m_stride) * (m_count - 1) + elementSize;
    // The last element needs no padding after it: three VEC3 floats at stride 16 span 16 * 2 + 12
    // = 44 bytes, not 48.
    if (!fitsWithin(accessor.byteOffset, span, view.byteLength))
        fail(std::to_string(m_count) + " elements reach past the end of buffer view " +
             std::to_string(accessor.bufferView));
    m_data = bytes.data() + view.byteOffset + accessor.byteOffset;
}

bool GltfAccessor::isUnsignedInteger() const {
    return m_componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
           m_componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
           m_componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
}

void GltfAccessor::fail(const std::string& fault) const { throw ModelError(m_what + ": " + fault); }

void GltfAccessor::requireShape(int components, const char* shape) const {
    if (m_components != components) fail(std::string("expected ") + shape + " elements");
}

void GltfAccessor::requireFloat() const {
    if (!isFloat()) fail("expected float components");
}

// Signed normalised components are refused here, since they could yield values below 0. Callers
// that accept them, as for normals and rotations, test isFloat and normalized themselves.
void GltfAccessor::requireFloatOrNormalized() const {
    bool normalizedUnsigned = m_normalized && (m_componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                               m_componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    if (!isFloat() && !normalizedUnsigned) fail("expected float or normalised unsigned components");
}

void GltfAccessor::requireUnsigned() const {
    if (!isUnsignedInteger()) fail("expected unsigned integer components");
}

// Multi-byte components are copied out with memcpy because the offsets are not checked for
// alignment. A float that is NaN or infinite throws here, at reading time, so callers need no
// finite check of their own.
float GltfAccessor::value(size_t index, int component) const {
    const uint8_t* at = element(index) + static_cast<size_t>(component) * static_cast<size_t>(m_componentSize);
    switch (m_componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, at, 4);
            if (!std::isfinite(f)) fail("element " + std::to_string(index) + " is not a finite number");
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return m_normalized ? *at / 255.0f : *at;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            auto v = static_cast<int8_t>(*at);
            // The signed range has one step more below zero: -128 / 127 is about -1.008, and the
            // clamp brings it back to -1. The 16-bit case below does the same.
            return m_normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, at, 2);
            return m_normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, at, 2);
            return m_normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        // The constructor admits six component types, so just UNSIGNED_INT arrives here. Values
        // above 2^24 may be rounded by the float.
        default: return static_cast<float>(integer(index, component));
    }
}

// Gives the stored number without scaling, whatever the normalised flag says. Float and signed
// accessors throw, so callers check with requireUnsigned first to fail before the first element.
uint32_t GltfAccessor::integer(size_t index, int component) const {
    const uint8_t* at = element(index) + static_cast<size_t>(component) * static_cast<size_t>(m_componentSize);
    switch (m_componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *at;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, at, 4);
            return v;
        }
        default: fail("expected unsigned integer components");
    }
}

}  // namespace fp
