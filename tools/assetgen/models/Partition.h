#pragma once
// Cuts a skeleton into exactly the number of pieces a stage has: starting from its atoms,
// the two touching pieces whose union is smallest are joined, again and again; joining across
// anatomical regions costs more, so big pieces follow the body's regions.
#include <string>
#include <vector>

#include "common/Geometry.h"

namespace assetgen {

struct AtomInfo {
    std::string region;
    Box bounds;
};

struct Piece {
    std::vector<int> atoms;  // indices into the skeleton's atoms, increasing
    Box bounds;
    float extent() const { return bounds.largestSide(); }
};

// Empty when there are fewer atoms than `count` (a faulty recipe).
// `touching` is how far apart two boxes may be and still count as touching.
std::vector<Piece> partition(const std::vector<AtomInfo>& atoms, int count, float touching);

// The pieces a hand-made cut names; empty (with `error` set) unless every atom is used once.
// `names` are the atoms' names; a pattern ending in "*" takes every atom whose name starts so.
std::vector<Piece> cutByNames(const std::vector<AtomInfo>& atoms, const std::vector<std::string>& names,
                              const std::vector<std::vector<std::string>>& pieces, std::string& error);

// Piece order for a stage: head first, then towards the tail.
void orderHeadToTail(std::vector<Piece>& pieces);

// Orders pieces to fit a given row of button scales: piece k's largest side times scale[k]
// should fill an 80-unit button (60..80). Bigger pieces go to smaller scales. Returns the
// largest miss in button units (0 when every piece fits).
float orderForScales(std::vector<Piece>& pieces, const std::vector<int>& scales);

// Moves single atoms between touching pieces (keeping every piece connected and non-empty)
// while that brings the pieces closer to filling their buttons at `scales`; the result is in
// the order orderForScales gives. Returns the largest remaining miss.
float refineForScales(std::vector<Piece>& pieces, const std::vector<AtomInfo>& atoms, const std::vector<int>& scales,
                      float touching);

// The button scale that makes a piece of this size fill its button, a whole number 10..90.
int buttonScaleFor(float extent);

inline constexpr float kButtonFillLow = 60, kButtonFillHigh = 80, kButtonFillAim = 70;

}  // namespace assetgen
