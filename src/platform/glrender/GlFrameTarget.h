#pragma once
// An offscreen frame: colour + depth/stencil, multisampled where the GPU can, resolved into a
// plain colour buffer that is copied to the window and read back for screenshots. The renderer
// draws here only when something needs it (multisampling, a window without depth or stencil,
// or when asked): otherwise it draws straight into the window and saves the copy.
#include <cstdint>
#include <vector>

#include "platform/glrender/FrameDamage.h"
#include "platform/glrender/Gl.h"

namespace fp {

class Log;

class GlFrameTarget {
public:
    explicit GlFrameTarget(Log& log) : m_log(log) {}
    ~GlFrameTarget();
    GlFrameTarget(const GlFrameTarget&) = delete;
    GlFrameTarget& operator=(const GlFrameTarget&) = delete;

    // (Re)creates the buffers for this size; asks for `samples` (0 or 1: none) and falls back
    // to fewer, then to none. False when not even a plain target can be made.
    bool prepare(int width, int height, int samples);
    void bindForDrawing() const;
    // Resolves the multisampled frame (if any) into the plain colour buffer.
    void resolve() const;
    // Copies the resolved frame to the window's framebuffer.
    void copyToWindow(GLuint windowFramebuffer, int windowWidth, int windowHeight) const;
    // Copies these boxes of it to the same places in a window framebuffer of its size.
    void copyBoxesToWindow(GLuint windowFramebuffer, const std::vector<ClipBox>& boxes) const;
    // The resolved frame as RGBA, top row first.
    bool readPixels(std::vector<uint8_t>& rgba) const;
    // What `framebuffer` holds (0: the window's back buffer), as RGBA, top row first.
    static bool readFramebuffer(GLuint framebuffer, int width, int height, std::vector<uint8_t>& rgba);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int samples() const { return m_samples; }
    GLuint framebuffer() const { return m_framebuffer; }  // the plain (resolved) one

private:
    bool create(int width, int height, int samples);
    void destroy();

    Log& m_log;
    int m_width = 0, m_height = 0, m_samples = 0, m_requestedSamples = -1;
    GLuint m_msaaFramebuffer = 0, m_msaaColor = 0, m_msaaDepth = 0;
    GLuint m_framebuffer = 0, m_color = 0, m_depth = 0;
};

}  // namespace fp
