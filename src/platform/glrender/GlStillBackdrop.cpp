/*
 * Tells which things have kept the same look long enough to count as still, and owns an offscreen
 * framebuffer whose colour, depth and stencil can be copied to another one. StillnessTracker is
 * asked about each thing once per frame through isStill, then endFrame drops the members that were
 * not asked about. Its serial rises whenever the set of members or a member's look changes.
 * GlStillBuffers needs a successful prepare before it is drawn into or copied from, and its GL
 * calls need a current context.
 */
#include "platform/glrender/GlStillBackdrop.h"

#include <algorithm>

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif
#ifndef GL_FRAMEBUFFER_FLIP_Y_MESA
#define GL_FRAMEBUFFER_FLIP_Y_MESA 0x8BBB
#endif

namespace fp {

// The lists of changed members are emptied by the first call of a new frame, not by endFrame, so
// they can still be read after it. A second call for the same thing in one frame counts as a gap
// and restarts its settling.
bool StillnessTracker::isStill(const void* who, const StillLook& look, uint64_t frame, bool mayRejoin, bool atOnce) {
    if (m_recoloredFrame != frame) {
        m_recolored.clear();
        m_changedAtOnce.clear();
        m_recoloredFrame = frame;
    }
    auto [it, added] = m_tracks.try_emplace(who);
    Track& t = it->second;
    // A member seen last frame that changed in colour only stays a member; the list and the new
    // serial tell that its copy is out of date.
    if (!added && mayRejoin && t.member && t.lastSeen + 1 == frame && !(t.look == look) && t.look.sameButColor(look)) {
        t.look = look;
        t.lastSeen = frame;
        m_recolored.push_back(who);
        ++m_serial;
        return true;
    }
    // A member that changed where nothing shows rejoins at once (below): listed, for the copy
    // to be drawn again where it was and where it is.
    bool changedHidden = false;
    if (!added && !(t.look == look)) {
        // A change without mayRejoin bars the thing from membership until it changes again with
        // mayRejoin set, or until its track is forgotten.
        t.moved = !mayRejoin;
        t.stillFrames = 0;
        changedHidden = atOnce && t.member;
        if (t.member) leave(t);
    }
    // Out of sight for a while (hidden, or off screen): it settles again when it comes back.
    if (!added && t.lastSeen + 1 != frame) t.stillFrames = 0;
    t.look = look;
    t.lastSeen = frame;
    if (t.moved) return false;
    // The count stops at kSettleFrames; atOnce skips the wait, so a member that left just above
    // can rejoin in the same call.
    t.stillFrames = atOnce ? kSettleFrames : std::min(t.stillFrames + 1, kSettleFrames);
    if (!t.member && t.stillFrames >= kSettleFrames) {
        t.member = true;
        ++m_members;
        ++m_serial;
        if (changedHidden) m_changedAtOnce.push_back(who);
    }
    return t.member;
}

// Callers check t.member first, since m_members is lowered without a test.
void StillnessTracker::leave(Track& t) {
    t.member = false;
    t.stillFrames = 0;
    --m_members;
    ++m_serial;
}

// Call it after the frame's isStill calls and with the same frame number, or members seen this
// frame would leave. A track last seen in frame 10 is kept through frame 10 + kForgetFrames.
// Leaving comes before erasing, so the member count stays right.
void StillnessTracker::endFrame(uint64_t frame) {
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        Track& t = it->second;
        if (t.member && t.lastSeen != frame) leave(t);
        it = t.lastSeen + kForgetFrames < frame ? m_tracks.erase(it) : std::next(it);
    }
}

// Keeps each look and the moved mark, so barred things stay barred while the others settle anew.
void StillnessTracker::restartSettling() {
    for (auto& [who, t] : m_tracks) {
        if (t.member) leave(t);
        t.stillFrames = 0;
    }
}

GlStillBuffers::~GlStillBuffers() { release(); }

// Also clears up after a half-finished makeBuffers, as each name is tested before it is deleted.
// Resetting m_drawn marks that no picture is held any more.
void GlStillBuffers::release() {
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    GLuint renderbuffers[] = {m_color, m_depth};
    for (GLuint r : renderbuffers)
        if (r) glDeleteRenderbuffers(1, &r);
    if (m_colorTexture) glDeleteTextures(1, &m_colorTexture);
    m_framebuffer = m_color = m_colorTexture = m_depth = 0;
    m_laidOutLikeTheWindow = false;
    m_width = m_height = 0;
    m_drawn = false;
}

bool GlStillBuffers::prepare(int width, int height, const BufferLayout& layout) {
    if (m_framebuffer && width == m_width && height == m_height && layout == m_layout) return true;
    release();
    // Stores the layout asked for, even if the default one ends up being used: the next call with
    // the same request then returns early instead of trying the failed layout again.
    m_layout = layout;
    if (layout.likeTheWindow() && makeBuffers(width, height, layout)) return true;
    release();
    return makeBuffers(width, height, {});
}

bool GlStillBuffers::makeBuffers(int width, int height, const BufferLayout& layout) {
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    auto storage = [&](GLuint& rb, GLenum format, GLenum attachment) {
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, rb);
    };
    if (layout.likeTheWindow() && layout.bgra) {
        // A BGRA renderbuffer is not to be had in GLES: a picture is.
        glGenTextures(1, &m_colorTexture);
        glBindTexture(GL_TEXTURE_2D, m_colorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        // Only level 0 exists, while the default minifying filter expects mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colorTexture, 0);
    } else {
        storage(m_color, GL_RGBA8, GL_COLOR_ATTACHMENT0);
    }
    storage(m_depth, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL_ATTACHMENT);
    if (layout.likeTheWindow()) layout.setFramebufferParameter(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Completeness alone is not enough: a GL error, for example from the flip parameter, also
    // counts as failure and lets prepare fall back to the default layout.
    const bool clean = takeGlErrors().empty();
    if (!ok || !clean) {
        release();
        return false;
    }
    m_width = width;
    m_height = height;
    m_laidOutLikeTheWindow = layout.likeTheWindow();
    return true;
}

void GlStillBuffers::bindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_width, m_height);
}

bool GlStillBuffers::copyTo(GLuint framebuffer, bool check, bool withDepth) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const GLbitfield depth = withDepth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0;
    // Depth and stencil can only be blitted with GL_NEAREST, and their formats must match the
    // target's; with `check` set, such an error makes the result false.
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT | depth, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return !check || takeGlErrors().empty();
}

void GlStillBuffers::copyBoxTo(GLuint framebuffer, int x, int y, int width, int height, bool withColor) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const GLbitfield color = withColor ? GL_COLOR_BUFFER_BIT : 0;
    // Source and target boxes are the same, so nothing is scaled or shifted: x 10 and width 20
    // copy columns 10 to 29.
    glBlitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height,
                      color | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

}  // namespace fp
