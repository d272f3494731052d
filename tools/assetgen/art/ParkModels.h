#pragma once
// The park's island terrain and its props, and the puzzle scene's dig-site backdrop (.glb),
// from content/assets/art/park.json and digsite.json.
#include "Generators.h"
#include "art/Palette.h"

namespace assetgen {

bool generateParkModels(const Context& ctx, const Palette& palette);

// Height of the island's ground at a game-space point (x right, z forward), for the tests'
// expectations and for placing props on the ground.
struct IslandShape {
    float centreX = 0, centreZ = 10;  // the middle of the flat meadow where the dinosaur walks
    float meadowRadius = 24;          // nearly flat inside this
    float islandRadius = 50;          // the shore
    float hillHeight = 5.0f;
    float rollHeight = 0.12f;         // the meadow's gentle waves
    float seaLevel = -0.3f;
    uint32_t seed = 7;
    float heightAt(float x, float z) const;
};

}  // namespace assetgen
