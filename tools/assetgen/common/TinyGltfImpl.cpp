// The one source file of the generator that compiles the glTF writer.
#define TINYGLTF_IMPLEMENTATION
#include "common/TinyGltf.h"
