#pragma once
// Draws the UI canvases a camera shows: images (tint, fill amount, radial fill) and
// distance-field texts, with their outlines, clipped by masks. All of a camera's UI goes into
// one vertex buffer per frame, drawn with one call per run of the same texture and clip.
//
// A frame's UI is built first, for every camera that shows some (so that the renderer can
// compare it with the last frame's), and drawn after.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/glrender/FrameDamage.h"
#include "platform/glrender/Gl.h"
#include "platform/glrender/GlProgram.h"

namespace fp {

class Camera;
class Canvas;
class GlTextureCache;
class Log;
class Node;
class Scene;
struct Texture;

struct UiPassStats {
    int drawCalls = 0;
    int quads = 0;  // triangles / 2
};

class GlUiPass {
public:
    GlUiPass(Log& log, GlTextureCache& textures) : m_log(log), m_textures(textures) {}
    ~GlUiPass();
    GlUiPass(const GlUiPass&) = delete;
    GlUiPass& operator=(const GlUiPass&) = delete;

    bool init(GlslDialect dialect);
    // Forgets the builds of the last frame; `cameras` builds may follow.
    void beginFrame(size_t cameras);
    // Builds the canvases drawn by `camera` (and camera-less canvases on layers it shows), in
    // sorting order, as build `slot` (below the count given to beginFrame).
    void build(size_t slot, Scene& scene, const Camera& camera, const Mat4& viewProjection, int width, int height,
               uint64_t frame);
    // What build `slot` draws, for comparing frames.
    void record(size_t slot, FrameRecord& record) const;
    // Whether an opaque image without a picture lies square over the whole frame, unclipped, in
    // the UI built into `slot` (a fade at its darkest): what earlier cameras draw never shows.
    bool coversWholeFrame(size_t slot) const;
    // Draws build `slot` over what is drawn already: depth tested (not written) when
    // `depthTest`; a caller whose depth buffer holds nothing but its clear passes false, the
    // test then decides nothing. Only within `parts` (boxes that do not overlap), when given.
    UiPassStats draw(size_t slot, bool depthTest, const std::vector<ClipBox>* parts = nullptr);

private:
    struct Vertex {
        float position[4];  // clip space
        float uv[2];
        uint8_t color[4];
    };
    struct Clip {
        bool on = false;
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Clip&) const = default;
    };
    struct Element {
        const void* who = nullptr;  // the graphic
        GLuint texture = 0;
        std::shared_ptr<const Texture> source;  // what `texture` holds, and its version then
        uint64_t sourceVersion = 0;
        bool glyphs = false;  // distance-field glyphs, not a picture
        bool solid = false;   // no picture (or plain white): its colour alone
        // Drawn smaller than its picture somewhere, so sampled from the picture's mipmaps; the
        // rest are sampled from the picture itself, which is what mipmapping gives them anyway.
        bool minified = true;
        size_t clip = 0;  // into m_clips
        size_t firstVertex = 0, vertexCount = 0;
        size_t firstIndex = 0, indexCount = 0;
        Vec2 min{0, 0}, max{0, 0};  // normalized device box
    };
    struct Build {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        std::vector<Element> elements;
        std::vector<Clip> clips;
        int width = 1, height = 1;
    };

    void addCanvas(Canvas& canvas);
    void addNode(Node& node, size_t clip);
    void addGraphics(Node& node, size_t clip);
    size_t clipFor(Node& node, size_t parentClip);
    // Appends triangles in the node's space (outlined copies first) as one element.
    // `texels`: the size of the picture they are drawn from.
    void addTriangles(const void* who, const Node& node, const std::vector<Vec2>& positions, const std::vector<Vec2>& uvs,
                      const std::vector<uint32_t>& indices, const std::shared_ptr<Texture>& picture, Vec2 texels,
                      bool glyphs, const Color& color, const Color* outlineColor, Vec2 outlineDistance, size_t clip);
    bool drawnSmallerThanPicture(size_t firstVertex, size_t firstIndex, size_t indexCount, Vec2 texels) const;
    ClipBox screenBoxOf(const Build& b, const Element& e) const;

    Log& m_log;
    GlTextureCache& m_textures;
    GlProgram m_pictures, m_glyphs, m_solid;
    GLuint m_vao = 0, m_vertexBuffer = 0, m_indexBuffer = 0;
    GLuint m_unmipmapped = 0;  // a sampler that reads the picture itself, bilinear
    // Per build.
    const Camera* m_camera = nullptr;
    Mat4 m_viewProjection{1.0f};
    int m_width = 1, m_height = 1;
    uint64_t m_frame = 0;
    std::vector<Build> m_builds;
    size_t m_usedBuilds = 0;
    Build* m_build = nullptr;  // the one being built
};

}  // namespace fp
