#pragma once
// Showing frames on software GL under X (Mesa's llvmpipe) by copying boxes of the back buffer
// into the window instead of swapping. There a swap copies the whole back buffer into the
// window anyway, and leaves the back buffer's pixels undefined. GLX_MESA_copy_sub_buffer copies
// only the boxes given and leaves the back buffer as it is, so the renderer need copy in only
// the parts of its kept frame that it drew again (GlRenderer::init's `windowKeepsPixels`).
//
// The driver sizes the back buffer to the window when it is first drawn into after a swap (or
// at the start), and not again until the next swap: a box copied from beyond it is an X error,
// which ends the process. So a frame is copied only while the back buffer is known to have the
// frame's size; after a resize the presenter swaps once, and checks the window's size after
// the next frame is drawn.
#include <vector>

#include "platform/glrender/FrameDamage.h"

struct SDL_Window;

namespace fp {

class SubBufferPresenter {
public:
    // For the current context: true when it is a GLX context whose display has
    // GLX_MESA_copy_sub_buffer (false on EGL, Wayland or elsewhere).
    bool attach();
    void detach() { m_copySubBuffer = nullptr; }
    bool attached() const { return m_copySubBuffer != nullptr; }
    // The window was resized: the back buffer is sized anew (by a swap, showing what the window
    // already shows) before the next frame is drawn into it.
    void windowResized(SDL_Window* window);
    // Shows the frame of `width` x `height` pixels drawn into the back buffer: copies `changes`
    // (pixels, origin at the bottom left) into the window, or swaps when the back buffer may
    // not have that size. False when it swapped: the back buffer holds nothing known after it.
    bool show(SDL_Window* window, const std::vector<ClipBox>& changes, int width, int height);

private:
    using Display = void;  // Xlib's, used only through pointers
    using CopySubBuffer = void (*)(Display*, unsigned long drawable, int x, int y, int width, int height);
    using CurrentDisplay = Display* (*)();
    using CurrentDrawable = unsigned long (*)();
    using QueryDrawable = void (*)(Display*, unsigned long drawable, int attribute, unsigned int* value);
    bool windowHasSize(int width, int height) const;
    void swap(SDL_Window* window);

    CopySubBuffer m_copySubBuffer = nullptr;
    CurrentDisplay m_currentDisplay = nullptr;
    CurrentDrawable m_currentDrawable = nullptr;
    QueryDrawable m_queryDrawable = nullptr;
    int m_backWidth = 0, m_backHeight = 0;  // 0: not known
};

}  // namespace fp
