#include "Generators.h"

namespace assetgen {

bool generateModels(const Context&) { return true; }

}  // namespace assetgen
