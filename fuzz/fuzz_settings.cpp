// Feeds arbitrary bytes to the settings file reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/storage/Settings.h"

// Parses the input as settings text and traps if a returned key fails isValidKey; the count in bad
// is not checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int bad = 0;
    auto values = fp::Settings::parse(text, &bad);
    for (auto& [key, value] : values)
        if (!fp::Settings::isValidKey(key)) __builtin_trap();
    return 0;
}
