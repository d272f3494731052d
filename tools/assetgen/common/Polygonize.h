#pragma once
// Turns a distance field into a closed, welded triangle mesh: the grid's cubes are each cut
// into six tetrahedra around the same diagonal (so neighbouring cubes agree on their shared
// faces and no case table or ambiguity rule is needed), and each tetrahedron that the surface
// crosses gives one or two triangles. Vertices are shared through the grid edge they lie on.
#include "common/Geometry.h"
#include "common/Sdf.h"

namespace assetgen {

struct PolygonizeLimits {
    int maxCellsPerSide = 160;  // the cell grows when the box would need more
};

// Meshes `shape` inside `box` with cubes of side `cell` (grown to respect the limits).
// Normals come from the field's gradient. An empty field gives an empty mesh.
TriMesh polygonize(const Shape& shape, const Box& box, float cell, const PolygonizeLimits& limits = {});

}  // namespace assetgen
