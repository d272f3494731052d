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
// and since llvmpipe's threads spend most of a frame shading pixels, each pixel is worked on as
// few times as the picture allows (RenderOptions): most frames draw again only the box around
// what changed since the last one, into a frame kept for that (FrameDamage.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/glrender/FrameDamage.h"
#include "platform/glrender/Gl.h"
#include "platform/glrender/GlStillBackdrop.h"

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
    int stillMeshes = 0;  // meshes copied in from the still backdrop instead of drawn
    bool stillRedrawn = false;  // the still backdrop was drawn again this frame
    // The frame is a kept one (FrameDamage.h): the off-screen frame, shown by a copy, or a
    // window that keeps its pixels.
    bool keptFrame = false;
    float redrawn = 0;       // the share of the frame drawn (1: all of it; 0: none, nothing changed)
};

// One sun, a sky/ground ambient and the rim light strength of each material.
struct Lighting {
    Vec3 towardsSun = glm::normalize(Vec3(-0.35f, 0.75f, -0.55f));
    Color sunColor{0.62f, 0.60f, 0.55f, 1};
    Color skyColor{0.52f, 0.55f, 0.60f, 1};
    Color groundColor{0.30f, 0.28f, 0.26f, 1};
};

// Ways of saving pixel work; each leaves the picture as it is (within a shade of rounding).
// All on unless turned off (to compare, or to measure what each saves).
struct RenderOptions {
    // Draw straight into the window when nothing needs an off-screen frame (no multisampling,
    // the window has depth and stencil): no copy of the frame each frame.
    bool drawIntoWindow = true;
    // The still part of the first camera's opaque scene is drawn once and copied in after
    // (GlStillBackdrop.h).
    bool keepStillBackdrop = true;
    // With it, the still translucent meshes (the skeleton's faint places) are drawn into a copy
    // too, over the opaque one, when the first camera draws no UI. Within the box around a
    // mover that meets one of them, the frame starts from the opaque copy and the translucent
    // pass is drawn there in a whole frame's order, so the picture stays a whole frame's.
    bool keepStillTranslucent = true;
    // Translucent surfaces fainter than kFaintAlpha are lit per vertex, not per pixel: at that
    // opacity the difference does not reach the screen.
    bool lightFaintSurfacesPerVertex = true;
    // Without multisampling, the last frame is kept and only what changed since is drawn
    // again (FrameDamage.h).
    bool redrawOnlyWhatChanged = true;
    static constexpr float kFaintAlpha = 0.25f;
};

class GlRenderer {
public:
    explicit GlRenderer(Log& log);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs the context current. Builds the shaders; false (and log lines) when it cannot.
    // `windowKeepsPixels`: whether what is drawn or copied into the window stays there from
    // frame to frame (it is shown by copying boxes of it to the screen, never by swapping its
    // buffers). Such a window is a kept frame itself: frames are drawn into it, in part, and
    // nothing is copied in. `windowLayout`: how the window's pixels lie in memory, for the
    // copies made into it to lie alike.
    bool init(GlslDialect dialect, int samples = 4, bool windowKeepsPixels = false, const BufferLayout& windowLayout = {});
    // Draws the scene (width x height pixels) into the window's framebuffer, or into the
    // off-screen frame when one is needed; a null scene clears it.
    void render(Scene* scene, int width, int height);
    // Copies an off-screen frame to a window framebuffer (0: the default one); nothing to do
    // when the frame was drawn into the window. Only the parts drawn again are copied when the
    // window keeps its pixels and holds the frame before this one.
    void present(GLuint windowFramebuffer, int windowWidth, int windowHeight);
    // What the last frame changed in the window (by present, or drawn straight into it): boxes
    // in pixels, origin at the bottom left.
    const std::vector<ClipBox>& windowChanges() const { return m_windowChanges; }
    // The last frame as RGBA, top row first. A frame drawn into the window reads back only
    // until the window's buffers are swapped.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Whether the last frame was drawn straight into the window.
    bool drewIntoWindow() const;
    // Whether the last frame drew nothing: nothing changed since the one before, which the
    // window shows already (no copy to the window or swap is needed).
    bool frameUnchanged() const { return m_unchanged; }
    // The window may no longer show the last frame (uncovered, or a frame was drawn into it
    // and not shown): the next frame is drawn whole.
    void forgetLastFrame();

    RenderOptions& options() { return m_options; }

    const RenderStats& stats() const { return m_stats; }
    Lighting& lighting() { return m_lighting; }
    int samples() const;
    bool ready() const { return m_ready; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    Log& m_log;
    Lighting m_lighting;
    RenderOptions m_options;
    RenderStats m_stats;
    bool m_ready = false;
    bool m_unchanged = false;
    std::vector<ClipBox> m_windowChanges;
};

}  // namespace fp
