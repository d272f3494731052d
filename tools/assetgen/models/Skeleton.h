#pragma once
// A dinosaur's skeleton as a list of bone pieces ("atoms"): the smallest pieces a puzzle is
// cut into. Bigger puzzle pieces are unions of atoms. Built from its recipe.
#include <string>
#include <vector>

#include "common/Geometry.h"
#include "common/Sdf.h"
#include "models/Recipe.h"

namespace assetgen {

struct Atom {
    std::string name;    // "tail_3", "hind_upper_L", "skull"
    std::string region;  // anatomical region; pieces keep to one where they can
    Shape shape;
    bool onBody = false;  // also a visible feature of the fleshed dinosaur
    float detail = 0.05f;  // the finest radius that matters, for the meshing grid
    TriMesh mesh;        // filled by meshAtoms
    Box bounds;          // of the mesh
};

// A point of the backbone, from the tail tip towards the head.
struct SpinePoint {
    glm::vec3 position;
    glm::vec3 tangent;   // towards the head
    std::string region;
    float flesh = 0;     // body radius here
    float fleshDrop = 0;
};

struct Skeleton {
    std::vector<Atom> atoms;
    std::vector<SpinePoint> spine;  // one per vertebra
    float length = 0;               // along z, tail tip to snout
};

// Lays out the atoms' shapes (no meshes yet).
Skeleton layOutSkeleton(const Recipe& recipe);

// Builds the primitives of a recipe's primitive list, with mirrored copies.
void addPrims(Shape& shape, const std::vector<PrimSpec>& prims, bool mirrorAll = false);

// Meshes every atom on up to `threads` threads, keeping the whole skeleton near
// `triangleBudget` triangles (smaller atoms get fewer).
void meshAtoms(Skeleton& skeleton, int threads, size_t triangleBudget);

}  // namespace assetgen
