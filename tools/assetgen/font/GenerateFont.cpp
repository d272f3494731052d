#include "Generators.h"

namespace assetgen {

bool generateFont(const Context&) { return true; }

}  // namespace assetgen
