#include "Generators.h"

namespace assetgen {

bool generatePictures(const Context&) { return true; }

}  // namespace assetgen
