#pragma once
// A small software rasterizer for previews and pictures: orthographic views, a z-buffer,
// lambert shading with a soft ambient term, and a tiny built-in digit font.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "common/Geometry.h"

namespace assetgen {

class Canvas {
public:
    Canvas(int width, int height, const glm::vec4& background);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // An orthographic view: `toView` takes model positions to view space (x right, y up,
    // z towards the viewer); `pixelsPerUnit` and `centre` (in pixels) place it on the canvas.
    struct View {
        glm::mat3 toView{1.0f};
        glm::vec3 offset{0};  // added after toView
        float pixelsPerUnit = 1;
        glm::vec2 centre{0};
    };
    // Draws the mesh in `color`, multiplied by its vertex colours when it has them.
    void drawMesh(const TriMesh& mesh, const View& view, const glm::vec4& color);
    void fillRect(int x, int y, int w, int h, const glm::vec4& color);
    void frameRect(int x, int y, int w, int h, const glm::vec4& color);
    // Digits, letters A-Z and a few signs; `scale` pixels per font dot.
    void drawText(const std::string& text, int x, int y, int scale, const glm::vec4& color);
    static int textWidth(const std::string& text, int scale);

    // Clears the depth so later drawings go on top.
    void clearDepth();
    bool writePng(const std::string& path) const;
    const std::vector<uint8_t>& pixels() const { return m_rgba; }

private:
    void blend(int x, int y, const glm::vec4& color);

    int m_width, m_height;
    std::vector<uint8_t> m_rgba;
    std::vector<float> m_depth;
};

// A view looking at the model from its side (+x towards the viewer, head +z to the right)
// turned by `yawDegrees` about the vertical and tilted down by `pitchDegrees`, fitting `box`
// into the rectangle (x, y, w, h) of the canvas.
Canvas::View sideView(const Box& box, int x, int y, int w, int h, float yawDegrees = 0, float pitchDegrees = 0);

// Pleasant, well separated colours for numbered things.
glm::vec4 paletteColor(int index);

}  // namespace assetgen
