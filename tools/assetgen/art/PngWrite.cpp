/*
 * Turns 8-bit pixels into PNG bytes in memory and hands them to writeFileBytes. An empty vector is
 * the one failure signal between the two steps, so nothing is written when encoding fails.
 */
#include "art/PngWrite.h"

#include <cstdio>

#include "art/Output.h"

// Static, so the encoder never clashes with another copy of stb_image_write linked into the tool.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace assetgen {

namespace {

// The encoder may deliver the PNG in several pieces, so each call appends to the vector passed as
// context.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, int channels, const uint8_t* pixels) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 || !pixels) return out;
    // Rows must be tightly packed, since the stride is width * channels: 12 bytes for 4 RGB
    // pixels.
    if (!stbi_write_png_to_func(appendBytes, &out, width, height, channels, pixels, width * channels)) out.clear();
    return out;
}

bool writePng(const std::string& file, int width, int height, int channels, const uint8_t* pixels) {
    std::vector<uint8_t> png = encodePng(width, height, channels, pixels);
    if (png.empty()) {
        std::fprintf(stderr, "assetgen: could not encode %s (%dx%d, %d channels)\n", file.c_str(), width, height,
                     channels);
        return false;
    }
    return writeFileBytes(file, png.data(), png.size());
}

}  // namespace assetgen
