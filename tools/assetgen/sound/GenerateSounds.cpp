#include "Generators.h"

namespace assetgen {

bool generateSounds(const Context&) { return true; }

}  // namespace assetgen
