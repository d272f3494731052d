#pragma once
// Checked reading of glTF accessors: every index, count, stride and byte range is verified
// against the buffers before a single element is read. Faults throw ModelError.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tiny_gltf.h>

namespace fp {

class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr size_t kMaxAccessorElements = size_t(1) << 24;

class GltfAccessor {
public:
    // `what` names the accessor's use in messages ("mesh 2 primitive 0 POSITION").
    GltfAccessor(const tinygltf::Model& model, int index, std::string what);

    size_t count() const { return m_count; }
    int components() const { return m_components; }
    int componentType() const { return m_componentType; }
    bool normalized() const { return m_normalized; }
    bool isFloat() const { return m_componentType == TINYGLTF_COMPONENT_TYPE_FLOAT; }
    bool isUnsignedInteger() const;
    const std::string& what() const { return m_what; }

    // A component as a float: floats as they are (finite only), normalised integers scaled to
    // 0..1 or -1..1, other integers by value.
    float value(size_t element, int component) const;
    // A component of an unsigned integer accessor.
    uint32_t integer(size_t element, int component) const;

    // Throws unless the element shape is `components` and the component type fits.
    void requireShape(int components, const char* shape) const;
    void requireFloat() const;
    void requireFloatOrNormalized() const;
    void requireUnsigned() const;

    [[noreturn]] void fail(const std::string& fault) const;

private:
    const uint8_t* element(size_t index) const { return m_data + index * m_stride; }

    std::string m_what;
    const uint8_t* m_data = nullptr;
    size_t m_stride = 0;
    size_t m_count = 0;
    int m_components = 0;
    int m_componentSize = 0;
    int m_componentType = 0;
    bool m_normalized = false;
};

}  // namespace fp
