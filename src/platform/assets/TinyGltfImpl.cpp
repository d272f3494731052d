// The one source file that compiles the glTF reader and writer and the picture coder: they
// are slow to compile, and stb must be compiled exactly once.
#include "platform/assets/PngLoader.h"

// Refuse huge pictures before their pixels are allocated.
#define STBI_MAX_DIMENSIONS 8192
static_assert(STBI_MAX_DIMENSIONS == fp::kMaxPictureSide);
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
