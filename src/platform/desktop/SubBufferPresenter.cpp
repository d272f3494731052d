/*
 * Looks up the GLX functions at run time and uses them to copy changed boxes to the window,
 * falling back to a swap whenever the back buffer's size is in doubt. The remembered back size
 * drives this: zero after attach or any swap, set once show has found the window to match the
 * frame, and trusted until the next swap. The context must be current in each call that reaches
 * GLX, and show comes after the frame is drawn, while windowResized comes before the next one is.
 */
#include "platform/desktop/SubBufferPresenter.h"

#include <dlfcn.h>

#include <SDL2/SDL.h>

#include <cstring>

namespace fp {

namespace {

constexpr int kGlxScreen = 0x800C;  // glXQueryContext's GLX_SCREEN
constexpr int kGlxWidth = 0x801D, kGlxHeight = 0x801E;  // glXQueryDrawable's GLX_WIDTH, GLX_HEIGHT

// The GLX library SDL loaded, if it loaded one: looked up, not loaded, so that an EGL context
// never brings GLX in.
void* loadedGlxLibrary() {
    // A successful dlopen adds a reference even with RTLD_NOLOAD, so the caller has to dlclose the
    // handle.
    for (const char* name : {"libGL.so.1", "libGLX.so.0"})
        if (void* lib = dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) return lib;
    return nullptr;
}

// Null when the library lacks the name. Nothing checks F against the real function, so the
// signature given must match it.
template <class F>
F symbol(void* lib, const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
}

bool hasExtension(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* at = list ? std::strstr(list, name) : nullptr; at; at = std::strstr(at + length, name)) {
        // Only whole names count: a longer name that merely contains the wanted one is passed
        // over. The start is tested first, so at[-1] never reads before the list.
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace

bool SubBufferPresenter::attach() {
    // Detaching first means a failed attach ends up detached, not still using what an earlier
    // context offered.
    detach();
    void* lib = loadedGlxLibrary();
    if (!lib) return false;
    using CurrentContext = void* (*)();
    using QueryContext = int (*)(Display*, void*, int, int*);
    using QueryExtensions = const char* (*)(Display*, int);
    using ProcAddress = void (*(*)(const unsigned char*))();
    auto currentContext = symbol<CurrentContext>(lib, "glXGetCurrentContext");
    auto queryContext = symbol<QueryContext>(lib, "glXQueryContext");
    auto queryExtensions = symbol<QueryExtensions>(lib, "glXQueryExtensionsString");
    auto procAddress = symbol<ProcAddress>(lib, "glXGetProcAddressARB");
    auto currentDisplay = symbol<CurrentDisplay>(lib, "glXGetCurrentDisplay");
    auto currentDrawable = symbol<CurrentDrawable>(lib, "glXGetCurrentDrawable");
    auto queryDrawable = symbol<QueryDrawable>(lib, "glXQueryDrawable");
    // Null when the current context is not a GLX one, even though a GLX library is loaded.
    void* context = currentContext ? currentContext() : nullptr;
    bool ok = context && queryContext && queryExtensions && procAddress && currentDisplay && currentDrawable &&
              queryDrawable;
    Display* display = ok ? currentDisplay() : nullptr;
    int screen = 0;
    // The order matters: the extension list is asked for only once the context's screen is known,
    // and glXQueryContext returns 0 on success.
    ok = ok && display && queryContext(display, context, kGlxScreen, &screen) == 0 &&
         hasExtension(queryExtensions(display, screen), "GLX_MESA_copy_sub_buffer");
    if (ok) {
        // Extension functions need not be exported by the library, so this one is asked for
        // through glXGetProcAddressARB. A null result leaves the presenter detached.
        m_copySubBuffer = reinterpret_cast<CopySubBuffer>(
            procAddress(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
        m_currentDisplay = currentDisplay;
        m_currentDrawable = currentDrawable;
        m_queryDrawable = queryDrawable;
        m_backWidth = m_backHeight = 0;
    }
    dlclose(lib);  // SDL keeps it loaded
    return attached();
}

void SubBufferPresenter::windowResized(SDL_Window* window) {
    if (attached()) swap(window);
}

bool SubBufferPresenter::show(SDL_Window* window, const std::vector<ClipBox>& changes, int width, int height) {
    if (!attached()) return false;
    const bool sized = m_backWidth > 0;
    // For example, with a back buffer known as 1280x720, a 1920x1080 frame is swapped and false
    // returned; the next frame finds the size unknown and goes through the window check below.
    if (sized && (width != m_backWidth || height != m_backHeight)) {
        swap(window);  // the frame's size changed: the back buffer is sized anew after it
        return false;
    }
    // After a swap the driver sized the back buffer to the window as this frame was drawn into
    // it. The window has that size still unless it changed since, which a swap then catches.
    if (!sized) {
        if (!windowHasSize(width, height)) {
            swap(window);
            return false;
        }
        m_backWidth = width;
        m_backHeight = height;
    }
    Display* display = m_currentDisplay();
    const unsigned long drawable = m_currentDrawable();
    for (const ClipBox& b : changes) {
        // Keeps the copy inside the back buffer, whose size equals the frame's here: at width
        // 1280, a box at x 1270 that is 20 wide is cut to 10.
        const ClipBox box = intersect(b, {0, 0, width, height});
        if (box.width > 0 && box.height > 0) m_copySubBuffer(display, drawable, box.x, box.y, box.width, box.height);
    }
    return true;
}

bool SubBufferPresenter::windowHasSize(int width, int height) const {
    Display* display = m_currentDisplay();
    const unsigned long drawable = m_currentDrawable();
    if (!display || !drawable) return false;
    // Starting from zero, a query that writes nothing cannot match a frame of positive size, so
    // show swaps instead of copying.
    unsigned int w = 0, h = 0;
    m_queryDrawable(display, drawable, kGlxWidth, &w);
    m_queryDrawable(display, drawable, kGlxHeight, &h);
    return static_cast<int>(w) == width && static_cast<int>(h) == height;
}

void SubBufferPresenter::swap(SDL_Window* window) {
    SDL_GL_SwapWindow(window);
    // The driver may size the back buffer anew after a swap, so the old size must not be relied on
    // for copying.
    m_backWidth = m_backHeight = 0;
}

}  // namespace fp
