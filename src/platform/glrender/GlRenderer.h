#pragma once
// Draws a scene with OpenGL ES 3: every active camera in depth order (its clear, the layers it
// draws), lit opaque meshes, transparent meshes back to front, skinned meshes bent on the GPU,
// outline highlights, particle effects and the UI canvases the cameras show, with 3D models on
// the UI layer clipped by the UI's masks like its pictures.
//
// On software GL (llvmpipe) both draw calls (about 40 microseconds each) and triangles cost
// the frame, so:
//   - meshes that look alike (same texture, shading, sidedness, blending and clip) are drawn
//     together: up to kMaxSlots of them share one vertex buffer and one draw call, each with
//     its own world matrix and colour. The merged buffers are kept while the same meshes are
//     drawn together, so a turning model costs a small uniform upload per frame;
//   - meshes outside a camera's view or their mask are not sent at all;
//   - meshes that cover few pixels are drawn from coarser copies (MeshLod.h), each switching
//     within its merged buffer without rebuilding it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/glrender/Gl.h"

namespace fp {

class Log;
class Scene;
class Camera;
class GlUiPass;

struct RenderStats {
    int drawCalls = 0;
    int meshesDrawn = 0;  // mesh renderers drawn, each counted once per camera that shows it
    int batches = 0;      // draw calls that drew more than one mesh
    int particles = 0;
    int uiQuads = 0;
    long triangles = 0;
    int cameras = 0;
    int uploads = 0;      // GPU copies made this frame (meshes, textures, merged batches)
};

// One sun, a sky/ground ambient and the rim light strength of each material.
struct Lighting {
    Vec3 towardsSun = glm::normalize(Vec3(-0.35f, 0.75f, -0.55f));
    Color sunColor{0.62f, 0.60f, 0.55f, 1};
    Color skyColor{0.52f, 0.55f, 0.60f, 1};
    Color groundColor{0.30f, 0.28f, 0.26f, 1};
};

class GlRenderer {
public:
    explicit GlRenderer(Log& log);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs the context current. Builds the shaders; false (and log lines) when it cannot.
    bool init(GlslDialect dialect, int samples = 4);
    // Draws the scene into the frame target (width x height pixels); a null scene clears it.
    void render(Scene* scene, int width, int height);
    // Copies the last frame to a window framebuffer (0: the default one).
    void present(GLuint windowFramebuffer, int windowWidth, int windowHeight);
    // The last frame as RGBA, top row first.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);

    const RenderStats& stats() const { return m_stats; }
    Lighting& lighting() { return m_lighting; }
    int samples() const;
    bool ready() const { return m_ready; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    Log& m_log;
    Lighting m_lighting;
    RenderStats m_stats;
    bool m_ready = false;
};

}  // namespace fp
