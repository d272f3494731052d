#pragma once
// Two small models written both ways by the one glTF writer, for the game's tests of its loader:
// <dir>/plain/ as floats without compression, <dir>/packed/ as every generated model is written.
//   Piece.glb    a piece as the puzzle's are: a root at its centre, a tagged child with the mesh
//   Skinned.glb  a bent tube on two joints with vertex colours, weights and a clip
#include <string>

namespace assetgen {

bool writeWriterFixture(const std::string& dir, std::string& error);

}  // namespace assetgen
