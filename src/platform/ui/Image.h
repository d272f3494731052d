#pragma once
// A picture on a node's rectangle: a texture (the sprite) tinted by the colour, or the plain
// colour without one. A filled image shows only part of itself: `fillAmount` (0..1) of its
// width, height, or of a full turn around its centre (a countdown ring).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"

namespace fp {

struct Texture;

// Triangles in a node's space with texture coordinates (v = 0 is the texture's top row).
// Seen from the camera every triangle turns clockwise.
struct UiVertex {
    Vec2 position{0, 0};
    Vec2 uv{0, 0};
};
struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
};

class Image : public ComponentOf<Image, Graphic> {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Where the fill starts. Horizontal: Left, Right; vertical: Bottom, Top; radial: Bottom,
    // Right, Top, Left.
    enum FillOrigin { Left = 0, Right = 1, Bottom = 0, Top = 1, RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };

    std::shared_ptr<Texture> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1.0f;

    // fillAmount limited to 0..1 (0 when it is not a number).
    float clampedFillAmount() const;
    // What is visible of the image on `rect`: the whole rectangle for a simple image.
    UiMesh buildMesh(const Rect& rect) const;
    // The same on the node's own rectangle (empty without one).
    UiMesh buildMesh() const;
};

template <>
struct FieldTraits<Image::Type> {
    static void read(Image::Type& v, const Json& j, FieldContext&);
};
template <>
struct FieldTraits<Image::FillMethod> {
    static void read(Image::FillMethod& v, const Json& j, FieldContext&);
};

}  // namespace fp
