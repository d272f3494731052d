#pragma once
// Layers by name in content files: "Default" (0) and "UI" (5, drawn by the UI camera), or a
// number 0..31. A layer mask (a camera's cullingMask) is a number, a list of layers
// (["UI"]) or everything but a list ({"except": ["UI"]}).
#include <cstdint>
#include <string>

#include "platform/core/Registry.h"

namespace fp {

// Throws ContentError for an unknown name or a number outside 0..31.
int readLayer(const Json& j);
void readLayerMask(uint32_t& mask, const Json& j);

}  // namespace fp
