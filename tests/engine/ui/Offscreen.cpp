/*
 * Builds a hidden SDL window with an OpenGL ES 3 context and an RGBA8 renderbuffer behind a
 * framebuffer, which can then be cleared, read back or saved as a PNG. The constructor stops at
 * the first step that fails and leaves the reason in error_, so callers check Error() before they
 * draw. Clear, Read and WritePng all bind the same framebuffer and leave it bound.
 */
#include "Offscreen.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace uitest {

Offscreen::Offscreen(int width, int height) : w_(width), h_(height) {
    // The final 0 keeps a driver already set in the environment. This has to come before SDL
    // starts video, when the driver is chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("no offscreen video: ") + SDL_GetError();
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow("ui", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error_ = std::string("no offscreen window: ") + SDL_GetError();
        return;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        error_ = std::string("no GL ES 3 context: ") + SDL_GetError();
        return;
    }
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        error_ = "framebuffer incomplete";
}

Offscreen::~Offscreen() {
    // After an early return gl_ is null and no GL objects were made. Otherwise they are deleted
    // while their context still exists.
    if (gl_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &color_);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Offscreen::Bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, w_, h_);
}

void Offscreen::Clear(engine::Color c) {
    Bind();
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<unsigned char> Offscreen::Read() const {
    std::vector<unsigned char> px(size_t(w_) * size_t(h_) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

engine::Color Offscreen::PixelAt(const std::vector<unsigned char>& rgba, int x, int y) const {
    // Rows start at the bottom, four bytes a pixel: in an image 10 wide, pixel (3, 2) begins at
    // byte (2 * 10 + 3) * 4 = 92. Both coordinates must lie inside the image.
    const unsigned char* p = &rgba[(size_t(y) * size_t(w_) + size_t(x)) * 4];
    return engine::Color::Bytes(p[0], p[1], p[2], p[3]);
}

bool Offscreen::WritePng(const std::string& file) const {
    auto px = Read();
    // PNG rows run top first.
    stbi_flip_vertically_on_write(1);
    stbi_write_png_compression_level = 3;
    return stbi_write_png(file.c_str(), w_, h_, 4, px.data(), w_ * 4) != 0;
}

}  // namespace uitest
