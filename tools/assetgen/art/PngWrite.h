#pragma once
// PNG files of the generated pictures. The encoder is deterministic: the same pixels give the
// same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// `pixels` holds width * height * channels bytes, first row at the top; channels 1 (gray),
// 2 (gray + alpha), 3 (RGB) or 4 (RGBA).
std::vector<uint8_t> encodePng(int width, int height, int channels, const uint8_t* pixels);
bool writePng(const std::string& file, int width, int height, int channels, const uint8_t* pixels);

}  // namespace assetgen
