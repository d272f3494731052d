#pragma once
// Cuts a skeleton into exactly the number of pieces a stage has: starting from its atoms,
// the two touching pieces whose union is smallest are joined, again and again; joining across
// anatomical regions costs more, so big pieces follow the body's regions.
#include <algorithm>
#include <string>
#include <vector>

#include "common/Geometry.h"

namespace assetgen {

struct AtomInfo {
    std::string region;
    Box bounds;
};

// How far a piece reaches across its button. The puzzle model first stands turned a quarter
// round y and the button's model turns with it, so the button sees the piece from the side:
// its width across the body is depth there and does not show.
inline float shownExtent(const Box& bounds) { return std::max(bounds.size().y, bounds.size().z); }

inline constexpr float kButtonFillLow = 60, kButtonFillHigh = 80, kButtonFillAim = 70;
// Half the button's shorter side (80), with a little to spare.
inline constexpr float kShownLeast = 44;
inline constexpr int kButtonScaleLeast = 10, kButtonScaleMost = 90;

// A piece that would show as a dot or a sliver in its button: a band of armour across the back
// seen edge-on in a button sized to its largest side, or a bone too small even at the largest
// button scale.
inline constexpr float kShownShareLeast = 0.6f;
inline bool showsTooLittle(const Box& bounds) {
    const float shown = shownExtent(bounds);
    return shown < kShownShareLeast * bounds.largestSide() || shown * float(kButtonScaleMost) < kShownLeast;
}

struct Piece {
    std::vector<int> atoms;  // indices into the skeleton's atoms, increasing
    Box bounds;
    float extent() const { return bounds.largestSide(); }
    float shown() const { return shownExtent(bounds); }
};

// Empty when there are fewer atoms than `count` (a faulty recipe).
// `touching` is how far apart two boxes may be and still count as touching. Pieces that show
// too little in their buttons are joined first, to a touching piece that gives them a side to show.
std::vector<Piece> partition(const std::vector<AtomInfo>& atoms, int count, float touching);

// The pieces a hand-made cut names; empty (with `error` set) unless every atom is used once.
// `names` are the atoms' names; a pattern ending in "*" takes every atom whose name starts so.
std::vector<Piece> cutByNames(const std::vector<AtomInfo>& atoms, const std::vector<std::string>& names,
                              const std::vector<std::vector<std::string>>& pieces, std::string& error);

// Piece order for a stage: head first, then towards the tail.
void orderHeadToTail(std::vector<Piece>& pieces);

// Orders pieces to fit a given row of button scales: piece k's largest side times scale[k]
// should fill an 80-unit button (60..80) and what the button shows of it should reach at least
// kShownLeast. Bigger pieces go to smaller scales. Returns the largest miss in button units
// (0 when every piece fits).
float orderForScales(std::vector<Piece>& pieces, const std::vector<int>& scales);

// Moves single atoms between touching pieces (keeping every piece connected and non-empty)
// while that brings the pieces closer to filling their buttons at `scales`; the result is in
// the order orderForScales gives. Returns the largest remaining miss.
float refineForScales(std::vector<Piece>& pieces, const std::vector<AtomInfo>& atoms, const std::vector<int>& scales,
                      float touching);

// The button scale that makes a piece fill its button, a whole number 10..90: its largest side
// near kButtonFillAim, grown (up to kButtonFillHigh) where the side the button shows would
// reach less than kShownLeast.
int buttonScaleFor(const Piece& piece);

}  // namespace assetgen
