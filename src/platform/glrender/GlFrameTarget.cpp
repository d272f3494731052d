/*
 * Makes and keeps an offscreen frame, and copies it to a window or to memory. Drawing goes into a
 * multisampled framebuffer when there is one, else into the plain one, and everything copied out
 * is read from the plain one. So the order is prepare, bindForDrawing, draw, resolve, then a copy
 * or a read. The copies obey the scissor test, so it must be off when a whole frame is wanted.
 * Most methods leave framebuffer 0 bound, and drawing on needs a new bind.
 */
#include "platform/glrender/GlFrameTarget.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace fp {

namespace {

GLuint makeRenderbuffer(GLenum format, int width, int height, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    return rb;
}

bool complete() { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

}  // namespace

GlFrameTarget::~GlFrameTarget() { destroy(); }

// Zeroed names make a second call harmless and stop prepare from taking the old buffers for usable
// ones. m_requestedSamples is left alone: prepare sets it before create comes through here.
void GlFrameTarget::destroy() {
    GLuint framebuffers[] = {m_msaaFramebuffer, m_framebuffer};
    for (GLuint f : framebuffers)
        if (f) glDeleteFramebuffers(1, &f);
    GLuint renderbuffers[] = {m_msaaColor, m_msaaDepth, m_color, m_depth};
    for (GLuint r : renderbuffers)
        if (r) glDeleteRenderbuffers(1, &r);
    m_msaaFramebuffer = m_msaaColor = m_msaaDepth = m_framebuffer = m_color = m_depth = 0;
    m_width = m_height = m_samples = 0;
}

bool GlFrameTarget::prepare(int width, int height, int samples) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Compares with the samples asked for, not those obtained: after 8 fell back to 4, asking for
    // 8 again reuses the buffers instead of retrying and logging each frame.
    if (m_framebuffer && width == m_width && height == m_height && samples == m_requestedSamples) return true;
    m_requestedSamples = samples;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int tryFirst = std::min(samples, static_cast<int>(maxSamples));
    // Halves the count until a target can be made: asked for 8 where the GPU takes 4, it tries 4,
    // 2, then 0. A count of 1 becomes 0, the plain target, which is the last try.
    for (int s = tryFirst > 1 ? tryFirst : 0;; s /= 2) {
        if (s == 1) s = 0;
        if (create(width, height, s)) {
            if (samples > 1 && s < samples)
                m_log.write("renderer: " + std::to_string(samples) + "x multisampling is not available; using " +
                            (s ? std::to_string(s) + "x" : std::string("none")));
            return true;
        }
        if (s == 0) break;
    }
    m_log.write("renderer: cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " frame buffer");
    return false;
}

// Frees the old buffers first, so a failure leaves no target at all, not the previous one.
bool GlFrameTarget::create(int width, int height, int samples) {
    destroy();
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    m_color = makeRenderbuffer(GL_RGBA8, width, height, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    // With multisampling, depth and stencil belong to the multisampled framebuffer, and the plain
    // one only receives resolved colour.
    if (samples == 0) {
        m_depth = makeRenderbuffer(GL_DEPTH24_STENCIL8, width, height, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    }
    bool ok = complete();
    if (ok && samples > 0) {
        glGenFramebuffers(1, &m_msaaFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFramebuffer);
        m_msaaColor = makeRenderbuffer(GL_RGBA8, width, height, samples);
        m_msaaDepth = makeRenderbuffer(GL_DEPTH24_STENCIL8, width, height, samples);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_msaaDepth);
        ok = complete();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Drains errors raised by this attempt, which would otherwise make a later readFramebuffer
    // return false.
    takeGlErrors();
    if (!ok) {
        destroy();
        return false;
    }
    // Set only on success. A width of 0 tells the renderer's present and readFrame that there is
    // no frame.
    m_width = width;
    m_height = height;
    m_samples = samples;
    return true;
}

void GlFrameTarget::bindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_msaaFramebuffer ? m_msaaFramebuffer : m_framebuffer);
    glViewport(0, 0, m_width, m_height);
}

void GlFrameTarget::resolve() const {
    if (!m_msaaFramebuffer) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msaaFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    // Resolving needs equal rectangles on both sides, which the shared size gives. Only colour is
    // carried over.
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlFrameTarget::copyToWindow(GLuint windowFramebuffer, int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, windowFramebuffer);
    // Equal sizes copy pixel for pixel; otherwise the frame is stretched to the window with
    // smoothing.
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      m_width == windowWidth && m_height == windowHeight ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlFrameTarget::copyBoxesToWindow(GLuint windowFramebuffer, const std::vector<ClipBox>& boxes) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, windowFramebuffer);
    for (const ClipBox& b : boxes)
        glBlitFramebuffer(b.x, b.y, b.x + b.width, b.y + b.height, b.x, b.y, b.x + b.width, b.y + b.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlFrameTarget::readPixels(std::vector<uint8_t>& rgba) const {
    return m_framebuffer && readFramebuffer(m_framebuffer, m_width, m_height, rgba);
}

// GL returns the bottom row first, so rows are turned over on the way into rgba: with height 3,
// row 0 goes to row 2 and row 2 to row 0.
bool GlFrameTarget::readFramebuffer(GLuint framebuffer, int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    const auto rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(height));
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * rowBytes), rowBytes,
                    rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * rowBytes));
    // Errors still pending from earlier calls count too, and rgba is filled even when this is
    // false.
    return takeGlErrors().empty();
}

}  // namespace fp
