#pragma once
// The renderer's shaders, written once for GLSL ES 3.00 and GLSL 3.30 (the version line and
// the defines come first).
namespace fp::shaders {

// Per-draw data of meshes drawn together: three rows of the world matrix and the colour.
constexpr int kMaxSlots = 48;
constexpr int kVec4PerSlot = 4;
// Joint matrices of a skinned mesh, three rows each.
constexpr int kMaxJoints = 64;

// Meshes: lit or unlit, textured, coloured; SKINNED bends them by joints; OUTLINE pushes the
// surface outwards in screen space and draws it in one colour.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kOutlineFragment;
// Camera-facing quads of particle effects.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// UI triangles: pictures (RGBA) and distance-field glyphs in one batch.
extern const char* const kUiVertex;
// Pictures and distance-field glyphs are drawn by programs of their own: software GL would
// shade every picture's pixel through the glyph's edge as well behind a branch.
extern const char* const kUiPictureFragment;
extern const char* const kUiGlyphFragment;
// An image without a picture (a fade's black screen, a tint) is its colour alone: sampling a
// white texel for each of a screenful of pixels costs software GL more than the blending.
extern const char* const kUiSolidFragment;

}  // namespace fp::shaders
