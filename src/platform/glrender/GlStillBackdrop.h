#pragma once
// The still part of the first camera's opaque scene (the dig site behind the puzzle, say),
// drawn once into buffers of its own and copied into every frame, colour and depth, instead of
// being shaded again: on software GL a screenful of lit pixels costs several times a copy.
//
// A mesh joins the still part once it has been seen unchanged (placement, mesh, look, level of
// detail) for kSettleFrames frames in a row under an unchanged camera, and never once it has
// been seen to change: a piece that a child carries and drops stays out, so that picking it up
// again does not make the copy be drawn again. A member that joins, moves, goes or changes
// colour draws the copy again within the box around it (where it was and where it is); a
// change of the camera or of the frame size draws it whole.
//
// The faint translucent places of the skeleton join too, drawn into a second copy over the
// opaque one, back to front as in a whole frame. They move only when the whole model turns, or
// change colour when filled, so they may settle again after moving.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/glrender/Gl.h"

namespace fp {

// Everything about a mesh's drawing that the copy keeps.
struct StillLook {
    Mat4 world{1.0f};
    const void* mesh = nullptr;
    uint64_t meshVersion = 0;
    int detail = -1;
    const void* texture = nullptr;
    uint64_t textureVersion = 0;
    Vec4 color{1.0f};
    int shading = 0;
    float rim = 0;
    bool doubleSided = false;
    uint64_t pose = 0;  // a skinned mesh's bent joints, hashed

    bool sameButColor(const StillLook& o) const {
        return world == o.world && mesh == o.mesh && meshVersion == o.meshVersion && detail == o.detail &&
               texture == o.texture && textureVersion == o.textureVersion && shading == o.shading && rim == o.rim &&
               doubleSided == o.doubleSided && pose == o.pose;
    }
    bool operator==(const StillLook& o) const { return sameButColor(o) && color == o.color; }
};

// Which meshes stand still, frame by frame. `who` names a mesh's drawer across frames.
class StillnessTracker {
public:
    static constexpr int kSettleFrames = 3;
    static constexpr uint64_t kForgetFrames = 600;

    // Once a frame for each mesh that may join: whether it belongs to the still part now.
    // Without `mayRejoin`, a mesh that was once seen to move never joins again. With it, a
    // member that changes nothing but its colour stays one (listed in `recolored`): the copy
    // is drawn again around it, as a place filling in or a model fading in asks. With
    // `atOnce` (nothing of the frame shows, so nothing can be seen to move), a mesh not seen to
    // move joins without settling.
    bool isStill(const void* who, const StillLook& look, uint64_t frame, bool mayRejoin = false, bool atOnce = false);
    // The members whose colour changed in this frame.
    const std::vector<const void*>& recolored() const { return m_recolored; }
    // The members that changed otherwise in this frame and rejoined at once (`atOnce`).
    const std::vector<const void*>& changedAtOnce() const { return m_changedAtOnce; }
    // After the frame's meshes: the members not seen in it leave.
    void endFrame(uint64_t frame);
    // The camera or the frame size changed: every member leaves and settles again.
    void restartSettling();
    // Changes whenever the still part does.
    uint64_t serial() const { return m_serial; }
    size_t memberCount() const { return m_members; }

private:
    struct Track {
        StillLook look;
        uint64_t lastSeen = 0;
        int stillFrames = 0;
        bool moved = false;
        bool member = false;
    };
    void leave(Track& t);

    std::unordered_map<const void*, Track> m_tracks;
    std::vector<const void*> m_recolored, m_changedAtOnce;
    uint64_t m_recoloredFrame = 0;
    uint64_t m_serial = 0;
    size_t m_members = 0;
};

// How buffers lie in memory. Mesa's software GL copies between buffers that lie alike (the same
// row order and pixel format) as plain memory, and otherwise draws the copy pixel by pixel:
// five times slower. Its windows hold BGRA rows from the top down, unlike a framebuffer made
// the usual way; GL_MESA_framebuffer_flip_y and a BGRA picture make one that lies like them.
struct BufferLayout {
    // glFramebufferParameteriMESA, when the driver has it; none: the usual layout.
    void (*setFramebufferParameter)(GLenum target, GLenum name, GLint value) = nullptr;
    bool bgra = false;  // the colour in BGRA order (EXT_texture_format_BGRA8888)
    bool likeTheWindow() const { return setFramebufferParameter != nullptr; }
    bool operator==(const BufferLayout&) const = default;
};

// The buffers the still part is drawn into: colour and depth/stencil, copied into the frame.
class GlStillBuffers {
public:
    GlStillBuffers() = default;
    ~GlStillBuffers();
    GlStillBuffers(const GlStillBuffers&) = delete;
    GlStillBuffers& operator=(const GlStillBuffers&) = delete;

    // (Re)makes the buffers for this size and layout; false when the GPU cannot. A layout the
    // GPU does not take falls back to the usual one.
    bool prepare(int width, int height, const BufferLayout& layout = {});
    // Whether the buffers lie like the window (the layout asked for was taken).
    bool laidOutLikeTheWindow() const { return m_laidOutLikeTheWindow; }
    void bindForDrawing() const;
    // Copies colour, and depth and stencil unless told not to, into `framebuffer`. With
    // `check`: false (the GL error taken) when the two do not match, as a window's depth format
    // may not.
    bool copyTo(GLuint framebuffer, bool check, bool withDepth = true) const;
    // Copies depth and stencil of one box (frame pixels, from the bottom left), and its colour
    // unless told not to.
    void copyBoxTo(GLuint framebuffer, int x, int y, int width, int height, bool withColor = true) const;
    GLuint framebuffer() const { return m_framebuffer; }
    void release();

    // What the buffers show: the still part's serial, the camera's view and the frame size
    // they were drawn for.
    bool shows(uint64_t serial, const Mat4& viewProjection, const Vec4& clearColor, int width, int height) const {
        return m_drawn && serial == m_serial && viewProjection == m_viewProjection && clearColor == m_clearColor &&
               width == m_width && height == m_height;
    }
    // The same, whatever the still part's serial.
    bool showsView(const Mat4& viewProjection, const Vec4& clearColor, int width, int height) const {
        return m_drawn && viewProjection == m_viewProjection && clearColor == m_clearColor && width == m_width &&
               height == m_height;
    }
    uint64_t serial() const { return m_serial; }
    // What the buffers show is out of date: they are drawn whole when next used.
    void forget() { m_drawn = false; }
    void drew(uint64_t serial, const Mat4& viewProjection, const Vec4& clearColor) {
        m_drawn = true;
        m_serial = serial;
        m_viewProjection = viewProjection;
        m_clearColor = clearColor;
    }

private:
    int m_width = 0, m_height = 0;
    bool makeBuffers(int width, int height, const BufferLayout& layout);

    GLuint m_framebuffer = 0, m_color = 0, m_colorTexture = 0, m_depth = 0;
    BufferLayout m_layout;  // as asked for
    bool m_laidOutLikeTheWindow = false;
    bool m_drawn = false;
    uint64_t m_serial = 0;
    Mat4 m_viewProjection{1.0f};
    Vec4 m_clearColor{0.0f};
};

}  // namespace fp
