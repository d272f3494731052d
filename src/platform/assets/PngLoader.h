#pragma once
// Pictures: PNG files decoded to 8-bit RGBA, first row at the top.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/Mesh.h"

namespace fp {

constexpr int kMaxPictureSide = 8192;          // pixels, either way
constexpr size_t kMaxPictureFileBytes = 64u << 20;

// nullptr with `error` naming the file and the fault when it is missing, not a PNG, damaged
// or too large.
std::shared_ptr<Texture> loadPngFile(const std::string& file, std::string& error);

// A PNG or JPEG picture (models may embed either) in memory; `name` names the texture.
std::shared_ptr<Texture> decodePicture(const uint8_t* bytes, size_t size, const std::string& name, std::string& error);

bool hasPngSignature(const uint8_t* bytes, size_t size);

}  // namespace fp
