/*
 * Checks the mesh that Image builds for a rectangle, without a scene or a renderer. Helpers reduce
 * the triangles to an area and a centre, so the fill tests do not depend on how the shape is cut
 * into triangles. The area shows how much is drawn, and the centre shows on which side and in
 * which direction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"

namespace fp {
namespace {

// Half the cross product of two edges, with y upwards. For example (0,0), (0,1), (1,0) turns
// clockwise and gives -0.5.
float signedArea(const UiMesh& mesh, size_t triangle) {
    const Vec2 a = mesh.vertices[mesh.indices[triangle * 3]].position;
    const Vec2 b = mesh.vertices[mesh.indices[triangle * 3 + 1]].position;
    const Vec2 c = mesh.vertices[mesh.indices[triangle * 3 + 2]].position;
    return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

// Area of the drawn part; every triangle must turn clockwise (negative signed area).
float drawnArea(const UiMesh& mesh) {
    float area = 0;
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        float s = signedArea(mesh, t);
        // The small tolerance lets triangles without area pass.
        EXPECT_LE(s, 1e-3f) << "triangle " << t << " turns anticlockwise";
        area -= s;
    }
    return area;
}

// The centre of the drawn area, as 0..1 across the rectangle.
Vec2 drawnCentre(const UiMesh& mesh, const Rect& rect) {
    Vec2 sum(0);
    float total = 0;
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        // Each triangle's centroid is weighted by its area, with the sign turned because clockwise
        // areas are negative.
        float a = -signedArea(mesh, t);
        Vec2 c(0);
        for (int k = 0; k < 3; ++k) c += mesh.vertices[mesh.indices[t * 3 + static_cast<size_t>(k)]].position;
        sum += c / 3.0f * a;
        total += a;
    }
    // Without any area there is no centre, so (-1, -1) stands for it, which also avoids dividing
    // by zero. The empty cases below expect this value.
    return total > 0 ? (sum / total - rect.min()) / rect.size() : Vec2(-1);
}

struct FillCase {
    const char* name;
    Image::FillMethod method;
    // Read according to the method: Left and Right for horizontal, Bottom and Top for vertical,
    // the Radial values for radial fills.
    int origin;
    bool clockwise;
    float amount;
    float expectedShare;  // of the rectangle's area
    Vec2 expectedCentre;  // 0..1 across the rectangle
};

TEST(ImageFill, TheDrawnPartIsTheFillAmountOfTheImageFromItsOrigin) {
    const Rect rect{-50, -20, 100, 40};  // not square: radial fills still sweep the rectangle's corners
    // Radial shares are measured as if the rectangle were a square. An eighth from the right is
    // the triangle (0.5, 0.5), (1, 0.5), (1, 1) in 0..1 terms, with its centre at (5/6, 2/3). A
    // true angle of 45 degrees would miss the corner of this 100x40 rectangle.
    const FillCase cases[] = {
        {"left half", Image::FillMethod::Horizontal, Image::Left, true, 0.5f, 0.5f, {0.25f, 0.5f}},
        {"right quarter", Image::FillMethod::Horizontal, Image::Right, true, 0.25f, 0.25f, {0.875f, 0.5f}},
        {"bottom 40%", Image::FillMethod::Vertical, Image::Bottom, true, 0.4f, 0.4f, {0.5f, 0.2f}},
        {"top 10%", Image::FillMethod::Vertical, Image::Top, true, 0.1f, 0.1f, {0.5f, 0.95f}},
        {"whole ring", Image::FillMethod::Radial360, Image::RadialTop, true, 1.0f, 1.0f, {0.5f, 0.5f}},
        {"clockwise from the top, a quarter", Image::FillMethod::Radial360, Image::RadialTop, true, 0.25f, 0.25f,
         {0.75f, 0.75f}},
        {"anticlockwise from the top, a quarter", Image::FillMethod::Radial360, Image::RadialTop, false, 0.25f, 0.25f,
         {0.25f, 0.75f}},
        {"clockwise from the bottom, half", Image::FillMethod::Radial360, Image::RadialBottom, true, 0.5f, 0.5f,
         {0.25f, 0.5f}},
        {"an eighth from the right", Image::FillMethod::Radial360, Image::RadialRight, false, 0.125f, 0.125f,
         {5.0f / 6, 2.0f / 3}},
        {"nothing left", Image::FillMethod::Radial360, Image::RadialTop, true, 0.0f, 0.0f, {-1, -1}},
        {"more than full", Image::FillMethod::Horizontal, Image::Left, true, 3.0f, 1.0f, {0.5f, 0.5f}},
        {"less than nothing", Image::FillMethod::Vertical, Image::Bottom, true, -1.0f, 0.0f, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        image.type = Image::Type::Filled;
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.fillAmount = c.amount;
        UiMesh mesh = image.buildMesh(rect);
        // The full area is 100 x 40 = 4000. Amounts outside 0..1 are clamped, so 3 draws all of it
        // and -1 nothing.
        EXPECT_NEAR(drawnArea(mesh), c.expectedShare * 4000, 0.5f);
        Vec2 centre = drawnCentre(mesh, rect);
        EXPECT_NEAR(centre.x, c.expectedCentre.x, 1e-3f);
        EXPECT_NEAR(centre.y, c.expectedCentre.y, 1e-3f);
        for (const UiVertex& v : mesh.vertices) {
            // Clamping a vertex to the rectangle must not move it, so no vertex lies outside.
            EXPECT_LT(glm::distance(glm::clamp(v.position, rect.min(), rect.max()), v.position), 1e-3f);
            // Texture coordinates follow the position; v runs downwards.
            EXPECT_NEAR(v.uv.x, (v.position.x - rect.x) / rect.width, 1e-4f);
            EXPECT_NEAR(v.uv.y, 1 - (v.position.y - rect.y) / rect.height, 1e-4f);
        }
    }
}

TEST(ImageFill, ASimpleImageIgnoresTheFillAndANumberThatIsNoneFillsNothing) {
    Image image;
    image.fillAmount = 0.1f;
    // The type has not been set yet, so the whole 10x10 is drawn despite the amount of 0.1.
    EXPECT_NEAR(drawnArea(image.buildMesh(Rect{0, 0, 10, 10})), 100, 1e-3f);
    image.type = Image::Type::Filled;
    // NaN compares false with both ends of 0..1, so a plain range check would let it through; it
    // has to count as 0.
    image.fillAmount = std::nanf("");
    EXPECT_EQ(image.clampedFillAmount(), 0.0f);
    EXPECT_TRUE(image.buildMesh(Rect{0, 0, 10, 10}).indices.empty());
}

}  // namespace
}  // namespace fp
