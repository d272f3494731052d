/*
 * Turns an image's fill settings into triangles and reads its enums from JSON. Shapes are worked
 * out in unit coordinates, 0..1 across the rectangle, and one helper maps each such point to both
 * a position and a texture coordinate, so a partial fill crops the picture instead of squeezing
 * it.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/EnumField.h"
#include "platform/ui/RectTransform.h"

namespace fp {

namespace {

constexpr float kTurn = 6.283185307179586f;

// Texture coordinates of a point given as 0..1 across the rectangle (v runs downwards).
UiVertex vertexAt(const Rect& rect, Vec2 unit) {
    // The flip makes unit y = 1, the rectangle's top, sample v = 0.
    return {rect.min() + unit * rect.size(), {unit.x, 1.0f - unit.y}};
}

void addQuad(UiMesh& mesh, const Rect& rect, Vec2 unitMin, Vec2 unitMax) {
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(vertexAt(rect, unitMin));
    mesh.vertices.push_back(vertexAt(rect, {unitMin.x, unitMax.y}));
    mesh.vertices.push_back(vertexAt(rect, unitMax));
    mesh.vertices.push_back(vertexAt(rect, {unitMax.x, unitMin.y}));
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

// Where the ray from the centre at `angle` leaves the unit square, as 0..1 across it.
Vec2 squareEdgeAt(float angle) {
    Vec2 d(std::cos(angle), std::sin(angle));
    // Dividing by the larger component stops at the side met first: 45 degrees gives a reach of
    // 0.707 and the corner (1, 1), 0 degrees gives (1, 0.5).
    float reach = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
    return Vec2(0.5f) + d * reach;
}

// Angles run anticlockwise from the right. A value outside 1..3 starts at the bottom.
float radialStartAngle(int origin) {
    switch (origin) {
        case Image::RadialRight: return 0.0f;
        case Image::RadialTop: return kTurn * 0.25f;
        case Image::RadialLeft: return kTurn * 0.5f;
        default: return kTurn * 0.75f;  // bottom
    }
}

// A fan around the centre over the swept part of the square. Between two neighbouring key
// angles (the ends of the sweep and the corners inside it) the edge is straight, so each
// triangle is exact.
void addRadial(UiMesh& mesh, const Rect& rect, float amount, int origin, bool clockwise) {
    float start = radialStartAngle(origin);
    const float direction = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * kTurn * direction;
    std::vector<float> keys{start};
    for (int k = 0; k < 4; ++k) {  // the corners, at 45, 135, 225 and 315 degrees
        float corner = kTurn * (0.125f + 0.25f * static_cast<float>(k));
        // How far the sweep travels before it meets this corner; fmod keeps the sign, hence the
        // added turn. Half a turn clockwise from the bottom (270 degrees) meets 225 after 45 and
        // 135 after 135; the corner at 45 would come after 225, beyond the sweep of 180, and is
        // left out.
        float along = std::fmod((corner - start) * direction, kTurn);
        if (along < 0) along += kTurn;
        // A corner within the tolerance of either end would only add a sliver.
        if (along > 1e-5f && along < std::fabs(sweep) - 1e-5f) keys.push_back(start + along * direction);
    }
    keys.push_back(start + sweep);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    auto center = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(vertexAt(rect, Vec2(0.5f)));
    for (float angle : keys) mesh.vertices.push_back(vertexAt(rect, squareEdgeAt(angle)));
    // Keys go anticlockwise; clockwise triangles take each pair the other way round.
    for (uint32_t i = 1; i + 1 < mesh.vertices.size() - center; ++i)
        for (uint32_t v : {center, center + i + 1, center + i}) mesh.indices.push_back(v);
}

}  // namespace

// NaN is caught first because clamp would hand it through, and buildMesh's test for an empty fill
// would not stop it.
float Image::clampedFillAmount() const { return std::isnan(fillAmount) ? 0.0f : std::clamp(fillAmount, 0.0f, 1.0f); }

UiMesh Image::buildMesh(const Rect& rect) const {
    UiMesh mesh;
    if (type == Type::Simple) {
        addQuad(mesh, rect, {0, 0}, {1, 1});
        return mesh;
    }
    float amount = clampedFillAmount();
    if (amount <= 0) return mesh;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            // An amount of 0.25 covers x from 0.75 to 1 here; an origin other than Right fills
            // from the left.
            if (fillOrigin == Right)
                addQuad(mesh, rect, {1 - amount, 0}, {1, 1});
            else
                addQuad(mesh, rect, {0, 0}, {amount, 1});
            break;
        case FillMethod::Vertical:
            if (fillOrigin == Top)
                addQuad(mesh, rect, {0, 1 - amount}, {1, 1});
            else
                addQuad(mesh, rect, {0, 0}, {1, amount});
            break;
        case FillMethod::Radial360:
            // The angles belong to the unit square, which is then stretched: on a 200 x 100
            // rectangle an eighth of a turn from the right still ends at a corner.
            addRadial(mesh, rect, amount, fillOrigin, fillClockwise);
            break;
    }
    return mesh;
}

UiMesh Image::buildMesh() const {
    const RectTransform* rt = rectTransform();
    return rt ? buildMesh(rt->rect()) : UiMesh{};
}

void FieldTraits<Image::Type>::read(Image::Type& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, Image::Type> names[] = {{"simple", Image::Type::Simple},
                                                                {"filled", Image::Type::Filled}};
    readNamedEnum(v, j, names);
}

void FieldTraits<Image::FillMethod>::read(Image::FillMethod& v, const Json& j, FieldContext&) {
    static const std::pair<const char*, Image::FillMethod> names[] = {{"horizontal", Image::FillMethod::Horizontal},
                                                                      {"vertical", Image::FillMethod::Vertical},
                                                                      {"radial360", Image::FillMethod::Radial360}};
    readNamedEnum(v, j, names);
}

}  // namespace fp
