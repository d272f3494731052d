// Feeds arbitrary bytes to the model loader (glTF binary or text).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/assets/ModelLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto model = fp::loadModelFromMemory(data, size, "fuzz.glb", error);
    if (!model && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
