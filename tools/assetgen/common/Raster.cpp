/*
 * Draws shaded meshes, rectangles and dot-matrix text into an RGBA image in memory and saves it as
 * a PNG. sideView fits a box into a rectangle of the canvas, and drawMesh uses the resulting View
 * to project triangles without perspective. Meshes share a depth buffer in which larger z is
 * nearer, so they hide one another in any order until clearDepth is called. Rectangles and text
 * ignore depth and cover whatever was drawn before. Drawing reaches the pixels through blend,
 * which also clips to the canvas.
 */
#include "common/Raster.h"

#include <algorithm>
#include <cmath>

#include "art/PngWrite.h"

namespace assetgen {

namespace {

// 3x5 dots per glyph, rows top to bottom, bit 2 = left column.
struct Glyph {
    char c;
    uint8_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'-', {0, 0, 7, 0, 0}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}}, {'/', {1, 1, 2, 4, 4}},
    {'x', {0, 5, 2, 5, 0}}, {'%', {5, 1, 2, 4, 5}}, {' ', {0, 0, 0, 0, 0}},
};

// Small letters borrow the capitals' glyphs, except x, which has its own. A character without a
// glyph gives null, and drawText leaves a gap for it.
const Glyph* glyphFor(char c) {
    if (c >= 'a' && c <= 'z' && c != 'x') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

// Twice the signed area of the triangle a, b, p; the sign tells on which side of the line a-b the
// point lies. For (0, 0), (4, 0), (0, 3) it is 12.
float edge(const glm::vec2& a, const glm::vec2& b, const glm::vec2& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

// Sizes below 1 become 1, so the buffers are never empty.
Canvas::Canvas(int width, int height, const glm::vec4& background)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)) {
    m_rgba.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    for (size_t i = 0; i < m_rgba.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            m_rgba[i + static_cast<size_t>(c)] = static_cast<uint8_t>(std::clamp(background[c], 0.0f, 1.0f) * 255.0f + 0.5f);
    clearDepth();
}

// The fill value lies far behind any ordinary view depth, so the first surface at a pixel passes
// the test.
void Canvas::clearDepth() { m_depth.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), -1e30f); }

void Canvas::blend(int x, int y, const glm::vec4& color) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* px = &m_rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    float a = std::clamp(color.w, 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) {
        float v = px[c] / 255.0f * (1 - a) + std::clamp(color[c], 0.0f, 1.0f) * a;
        px[c] = static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
    // Alpha keeps the higher of old and new, so translucent paint never makes an opaque pixel
    // see-through.
    px[3] = static_cast<uint8_t>(std::max<float>(px[3], a * 255.0f));
}

void Canvas::drawMesh(const TriMesh& mesh, const View& view, const glm::vec4& color) {
    const glm::vec3 light = glm::normalize(glm::vec3(0.35f, 0.75f, 0.55f));
    std::vector<glm::vec3> screen(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        glm::vec3 v = view.toView * mesh.positions[i] + view.offset;
        // Canvas rows run downwards.
        screen[i] = glm::vec3(view.centre.x + v.x * view.pixelsPerUnit, view.centre.y - v.y * view.pixelsPerUnit, v.z);
    }
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t ia = mesh.indices[t], ib = mesh.indices[t + 1], ic = mesh.indices[t + 2];
        const glm::vec3 &a = screen[ia], &b = screen[ib], &c = screen[ic];
        // The normal is taken in view space, so the light stays fixed to the viewer however the
        // model is turned. A face square to the viewer gets about 0.45 + 0.55 * 0.55 + 0.12 =
        // 0.87.
        glm::vec3 n = glm::cross(view.toView * (mesh.positions[ib] - mesh.positions[ia]),
                                 view.toView * (mesh.positions[ic] - mesh.positions[ia]));
        float len = glm::length(n);
        if (len < 1e-20f) continue;
        n /= len;
        float shade = 0.45f + 0.55f * std::max(0.0f, glm::dot(n, light));
        shade += 0.12f * std::max(0.0f, n.z);  // a little rim fill towards the viewer
        glm::vec4 tint = color;
        // Vertex colours count only when there is one per position; their mean gives the whole
        // triangle one flat colour.
        if (mesh.colors.size() == mesh.positions.size())
            tint *= (mesh.colors[ia] + mesh.colors[ib] + mesh.colors[ic]) / 3.0f;
        glm::vec4 lit(glm::vec3(tint) * std::min(shade, 1.1f), tint.w);

        glm::vec2 pa(a), pb(b), pc(c);
        float area = edge(pa, pb, pc);
        if (std::abs(area) < 1e-6f) continue;
        int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(m_width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                // Dividing by the signed area makes the weights positive inside for either
                // winding, so back faces are drawn too. The weights add up to 1, and a weight of 0
                // counts as inside, which leaves no gap along shared edges.
                float w0 = edge(pb, pc, p) / area, w1 = edge(pc, pa, p) / area, w2 = edge(pa, pb, p) / area;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float z = w0 * a.z + w1 * b.z + w2 * c.z;
                float& depth = m_depth[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
                if (z <= depth) continue;
                // Translucent triangles write depth as well, so anything farther away must be
                // drawn before them to show through.
                depth = z;
                blend(x, y, lit);
            }
    }
}

void Canvas::fillRect(int x, int y, int w, int h, const glm::vec4& color) {
    for (int yy = std::max(0, y); yy < std::min(m_height, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(m_width, x + w); ++xx) blend(xx, yy, color);
}

void Canvas::frameRect(int x, int y, int w, int h, const glm::vec4& color) {
    fillRect(x, y, w, 1, color);
    fillRect(x, y + h - 1, w, 1, color);
    fillRect(x, y, 1, h, color);
    fillRect(x + w - 1, y, 1, h, color);
}

// Each character takes 3 columns and a gap, the last one included: two characters at scale 2 are
// 16 pixels wide.
int Canvas::textWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * 4 * scale; }

void Canvas::drawText(const std::string& text, int x, int y, int scale, const glm::vec4& color) {
    for (char c : text) {
        if (const Glyph* g = glyphFor(c))
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (g->rows[row] & (4 >> col)) fillRect(x + col * scale, y + row * scale, scale, scale, color);
        x += 4 * scale;
    }
}

bool Canvas::writePng(const std::string& path) const {
    // The qualified name is needed because the member writePng hides the free function.
    return assetgen::writePng(path, m_width, m_height, 4, m_rgba.data());
}

Canvas::View sideView(const Box& box, int x, int y, int w, int h, float yawDegrees, float pitchDegrees) {
    // Side-on: model +z to the right, +y up, +x towards the viewer.
    float yaw = glm::radians(yawDegrees), pitch = glm::radians(pitchDegrees);
    // With both angles 0, model x = 1 lands at view z = -1, behind x = 0.
    glm::mat3 side(0, 0, -1, 0, 1, 0, 1, 0, 0);  // columns: model x -> away, y -> up, z -> right
    glm::mat3 turn(std::cos(yaw), 0, -std::sin(yaw), 0, 1, 0, std::sin(yaw), 0, std::cos(yaw));
    glm::mat3 tilt(1, 0, 0, 0, std::cos(pitch), std::sin(pitch), 0, -std::sin(pitch), std::cos(pitch));
    Canvas::View view;
    // Applied right to left: yaw turns the model about its own upright axis, then pitch tilts the
    // result about the screen's horizontal. A positive pitch brings the top towards the viewer.
    view.toView = tilt * turn * side;
    // Fit the turned box's corners.
    Box onScreen;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z);
        onScreen.add(view.toView * corner);
    }
    // A flat or single-point box would otherwise divide by zero below.
    glm::vec3 size = glm::max(onScreen.size(), glm::vec3(1e-6f));
    // The tighter side decides, with a margin left over. A 2 x 1 box in 200 x 100 pixels gives
    // min(92, 88) = 88.
    view.pixelsPerUnit = std::min(float(w) * 0.92f / size.x, float(h) * 0.88f / size.y);
    // In view space, because drawMesh adds it after the rotation.
    view.offset = -onScreen.centre();
    view.centre = glm::vec2(float(x) + float(w) * 0.5f, float(y) + float(h) * 0.5f);
    return view;
}

glm::vec4 paletteColor(int index) {
    static const glm::vec3 colors[] = {
        {0.90f, 0.30f, 0.30f}, {0.25f, 0.60f, 0.95f}, {0.95f, 0.75f, 0.20f}, {0.35f, 0.80f, 0.40f},
        {0.70f, 0.40f, 0.90f}, {0.95f, 0.55f, 0.20f}, {0.20f, 0.80f, 0.80f}, {0.95f, 0.45f, 0.70f},
        {0.55f, 0.45f, 0.30f}, {0.60f, 0.85f, 0.20f}, {0.30f, 0.35f, 0.80f}, {0.85f, 0.85f, 0.55f},
    };
    constexpr int n = static_cast<int>(sizeof(colors) / sizeof(colors[0]));
    // The second remainder brings negative indices into range: -1 picks colour 11.
    int i = ((index % n) + n) % n;
    // Each further round of 12 is mixed closer to white, and the fourth starts again. Index 14 is
    // colour 2 lightened by 0.15, and 36 equals 0.
    float lighten = float((index / n) % 3) * 0.15f;
    return glm::vec4(glm::mix(colors[i], glm::vec3(1), lighten), 1.0f);
}

}  // namespace assetgen
