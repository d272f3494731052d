/*
 * Software rasteriser that turns placed meshes into an RGBA picture without a GPU. The constructor
 * fixes the camera axes and fills two buffers, depth and colour, with "infinitely far" and a sky
 * gradient. draw() mirrors each mesh into game space and hands its triangles to triangle(), which
 * shades, projects and depth-tests them into those same buffers. Several files can therefore be
 * drawn one after another into one picture, and write() saves whatever has accumulated so far.
 * Material alpha is not used: triangles are painted opaque.
 */
#include "art/ScenePreview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "art/PngWrite.h"

namespace assetgen {

ScenePreview::ScenePreview(const PreviewCamera& camera) : m_camera(camera) {
    m_forward = glm::normalize(camera.target - camera.eye);
    // Looking along +z this gives right = +x and up = +y. The view direction must not be parallel
    // to world up, or the cross product has no length to normalise.
    m_right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), m_forward));  // left-handed
    m_up = glm::cross(m_forward, m_right);
    const size_t n = static_cast<size_t>(camera.width) * static_cast<size_t>(camera.height);
    m_depth.assign(n, std::numeric_limits<float>::max());
    m_rgba.resize(n * 4);
    for (size_t i = 0; i < n; ++i) {
        // The integer division gives the row, so t runs from 0 at the top towards 1 at the bottom.
        // A sky component of 0.62 starts at 0.527 (byte 134) in the top row and brightens
        // downwards, capped at 1.
        float t = static_cast<float>(i / static_cast<size_t>(camera.width)) / static_cast<float>(camera.height);
        glm::vec3 c = glm::mix(camera.sky * 0.85f, glm::min(camera.sky * 1.15f, glm::vec3(1)), t);
        for (int k = 0; k < 3; ++k) m_rgba[i * 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(std::lround(c[k] * 255));
        m_rgba[i * 4 + 3] = 255;
    }
}

void ScenePreview::draw(const GlbFile& file) {
    file.forEachPlacedMesh([&](const GlbMesh& mesh, const glm::mat4& world, const GlbMaterial* material) {
        // A mesh without a material is drawn white, lit and single-sided.
        glm::vec3 base = material ? glm::vec3(material->color) : glm::vec3(1);
        bool doubleSided = material && material->doubleSided;
        bool unlit = material && material->unlit;
        std::vector<glm::vec3> p(mesh.positions.size());
        for (size_t i = 0; i < p.size(); ++i) {
            glm::vec3 w = glm::vec3(world * glm::vec4(mesh.positions[i], 1));
            p[i] = {-w.x, w.y, w.z};  // into the game's space
        }
        // Leftover indices that do not make a full triangle are ignored.
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
            glm::vec3 colour = base;
            // Flat shading needs one colour per triangle, so the three corner colours are averaged
            // and tint the material's colour.
            if (!mesh.colors.empty()) colour *= glm::vec3(mesh.colors[a] + mesh.colors[b] + mesh.colors[c]) / 3.0f;
            triangle(p[a], p[b], p[c], colour, doubleSided, unlit);
        }
    });
}

void ScenePreview::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 colour, bool doubleSided, bool unlit) {
    // The corners are mirrored into the game's space but not reordered, so the file's
    // anticlockwise front now turns the other way: cross(c - a, b - a) points out of it.
    glm::vec3 normal = glm::cross(c - a, b - a);
    float len = glm::length(normal);
    // A triangle without area has no direction to normalise and covers no pixels.
    if (len < 1e-12f) return;
    normal /= len;
    glm::vec3 toEye = m_camera.eye - a;
    // Any corner serves for this test, since all three lie in the triangle's plane. A double-sided
    // triangle seen from behind gets its normal turned to the eye, so that it is lit on the side
    // that shows.
    if (glm::dot(normal, toEye) < 0) {
        if (!doubleSided) return;  // a back face: what a renderer culling back faces would skip
        normal = -normal;
    }
    const glm::vec3 light = glm::normalize(glm::vec3(-0.4f, 1.0f, -0.5f));
    // Lit shade runs from 0.45 facing away from the light to 1.0 facing it; a dot product of 0.5
    // gives 0.725.
    float shade = unlit ? 1.0f : 0.45f + 0.55f * std::max(0.0f, glm::dot(normal, light));
    colour = glm::min(colour * shade, glm::vec3(1));

    // Focal length in pixels: height 360 and a 60 degree field give 180 / tan(30°), about 312. The
    // same value serves x and y, so pixels are square.
    const float focal = static_cast<float>(m_camera.height) * 0.5f / std::tan(glm::radians(m_camera.verticalFov) * 0.5f);
    glm::vec3 s[3];
    const glm::vec3 corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        glm::vec3 d = corners[i] - m_camera.eye;
        glm::vec3 v(glm::dot(d, m_right), glm::dot(d, m_up), glm::dot(d, m_forward));
        // There is no clipping against the near plane: one corner closer than 0.1 drops the whole
        // triangle. This also keeps the division by v.z away from zero and from points behind the
        // eye.
        if (v.z < 0.1f) return;
        s[i] = {static_cast<float>(m_camera.width) * 0.5f + v.x / v.z * focal,
                static_cast<float>(m_camera.height) * 0.5f - v.y / v.z * focal, v.z};
    }
    // Twice the signed screen area. Its sign depends on the winding on screen; dividing the
    // weights by it makes them positive inside the triangle either way.
    float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (std::abs(area) < 1e-9f) return;
    // The bounding box is cut to the picture, which keeps the buffer indices in range; a triangle
    // wholly outside leaves an empty loop.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int x1 = std::min(m_camera.width - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int y1 = std::min(m_camera.height - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Coverage is tested at the pixel's centre.
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
            float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
            float w2 = 1 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_camera.width) + static_cast<size_t>(x);
            // Smaller z is nearer. At equal depth the pixel drawn first stays, so draw order
            // decides between coinciding surfaces.
            if (z >= m_depth[i]) continue;
            m_depth[i] = z;
            for (int k = 0; k < 3; ++k) m_rgba[i * 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(std::lround(colour[k] * 255));
        }
}

bool ScenePreview::write(const std::string& file) const {
    return writePng(file, m_camera.width, m_camera.height, 4, m_rgba.data());
}

}  // namespace assetgen
