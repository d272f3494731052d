// libFuzzer target for the save file reader. Any bytes either fail with a reason, or decode
// to a record that the game writes back and reads again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/GameDataCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto decoded = fp::decodeGameData(bytes);
    if (!decoded.data) {
        if (decoded.error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    auto again = fp::decodeGameData(fp::encodeGameData(*decoded.data));
    if (!again.data || !(*again.data == *decoded.data)) std::abort();
    return 0;
}
