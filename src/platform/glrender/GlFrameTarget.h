#pragma once
// Where a frame is drawn: an offscreen colour + depth/stencil target, multisampled where the
// GPU can, resolved into a plain colour buffer that is copied to the window and read back for
// screenshots. Drawing offscreen keeps the window's own surface simple (no multisampled
// visual to negotiate), and the frame reads back the same on every system.
#include <cstdint>
#include <vector>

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
    // The resolved frame as RGBA, top row first.
    bool readPixels(std::vector<uint8_t>& rgba) const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int samples() const { return m_samples; }

private:
    bool create(int width, int height, int samples);
    void destroy();

    Log& m_log;
    int m_width = 0, m_height = 0, m_samples = 0, m_requestedSamples = -1;
    GLuint m_msaaFramebuffer = 0, m_msaaColor = 0, m_msaaDepth = 0;
    GLuint m_framebuffer = 0, m_color = 0, m_depth = 0;
};

}  // namespace fp
