// Kept apart: the GLX header brings Xlib's macros (None, Bool, Status) with it.
#include "engine/platform/DrawableSize.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/egl.h>
#include <epoxy/glx.h>
#endif

namespace engine::detail {

// Asks EGL first and then, for an X11 window, GLX. The outputs are written only when both sides
// come back above zero, so after false the caller's values stand. Outside desktop Linux the answer
// is a plain false.
bool CurrentDrawableSize(SDL_Window* window, int& width, int& height) {
#if defined(__linux__) && !defined(__ANDROID__)
    if (epoxy_has_egl()) {
        EGLDisplay display = eglGetCurrentDisplay();
        EGLSurface surface = display != EGL_NO_DISPLAY ? eglGetCurrentSurface(EGL_DRAW) : EGL_NO_SURFACE;
        EGLint w = 0, h = 0;
        if (surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
            eglQuerySurface(display, surface, EGL_HEIGHT, &h) && w > 0 && h > 0) {
            width = w;
            height = h;
            return true;
        }
    }
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the struct, so it has to be set
    // before the call below.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (epoxy_has_glx(info.info.x11.display) && glXGetCurrentContext()) {
        Display* display = glXGetCurrentDisplay();
        GLXDrawable drawable = glXGetCurrentDrawable();
        // glXQueryDrawable returns no status, so the sizes start at zero and a zero left
        // afterwards counts as no answer.
        unsigned int w = 0, h = 0;
        if (display && drawable) {
            glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
            glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
            if (w > 0 && h > 0) {
                width = int(w);
                height = int(h);
                return true;
            }
        }
    }
#else
    (void)window;
    (void)width;
    (void)height;
#endif
    return false;
}

}  // namespace engine::detail
