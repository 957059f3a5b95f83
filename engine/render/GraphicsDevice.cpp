#include "engine/render/GraphicsDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/detail/GlProgram.h"
#include "engine/render/detail/Shaders.h"

namespace engine {

namespace {
constexpr GLuint INSTANCE_ATTRIB = 4;  // 4..11: model matrix columns, three colours, params

// Colour and alpha get separate factors so that translucent drawing does not spoil the target's
// own alpha.
void SetBlend(Blend b) {
    switch (b) {
        case Blend::Opaque:
            glDisable(GL_BLEND);
            break;
        case Blend::Alpha:
            glEnable(GL_BLEND);
            // With source alpha 0.5 over a target alpha of 1, the alpha result is 0.5 + 1 * 0.5 =
            // 1. Using the colour factors for alpha too would give 0.25 + 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Additive:
            glEnable(GL_BLEND);
            // The source colour is scaled by its alpha and added; the target's alpha is kept as it
            // was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

// Which side counts as the front depends on the glFrontFace call at the start of Submit.
void SetCull(Cull c) {
    if (c == Cull::None) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(c == Cull::Back ? GL_BACK : GL_FRONT);
}
}  // namespace

Result<std::unique_ptr<GraphicsDevice>> GraphicsDevice::Create(int samples) {
    std::unique_ptr<GraphicsDevice> d(new GraphicsDevice());
    if (Result<void> ready = d->Init(samples); !ready) return ready.Error();
    return d;
}

Result<void> GraphicsDevice::Init(int samples) {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) return Error(ErrorKind::NotFound, "no current GL context");
    desktop_ = epoxy_is_desktop_gl();
    int gl = epoxy_gl_version();
    if ((desktop_ && gl < 33) || (!desktop_ && gl < 30))
        return Error(ErrorKind::Unsupported, std::string("GL ES 3.0 or GL 3.3 is needed, the driver gives ") +
                                                 reinterpret_cast<const char*>(version));
    if (const GLubyte* r = glGetString(GL_RENDERER)) rendererName_ = reinterpret_cast<const char*>(r);
    header_ = detail::ShaderHeader();
    for (int p = 0; p < int(Program::Count); ++p) {
        if (Result<void> built = BuildProgram(programs_[p], detail::VertexSource(Program(p)),
                                              detail::FragmentSource(Program(p)));
            !built)
            return built;
    }
    if (Result<void> built =
            BuildProgram(sky_, detail::FullScreenVertexSource(), detail::SkyFragmentSource());
        !built)
        return built;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    wantSamples_ = std::max(1, samples);
    samples_ = std::min(wantSamples_, std::max(1, maxSamples_));  // what the first target will ask for
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &emptyVao_);
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    while (glGetError() != GL_NO_ERROR) {
    }
    return Ok();
}

Result<void> GraphicsDevice::BuildProgram(ProgramInfo& out, const char* vs, const char* fs) {
    const Result<unsigned> built = detail::BuildGlProgram(header_, vs, fs);
    if (!built) return built.Error();
    const GLuint p = built.Value();
    out.id = p;
    out.viewProj = glGetUniformLocation(p, "uViewProj");
    out.cameraPos = glGetUniformLocation(p, "uCameraPos");
    out.cameraRight = glGetUniformLocation(p, "uCameraRight");
    out.cameraUp = glGetUniformLocation(p, "uCameraUp");
    out.viewport = glGetUniformLocation(p, "uViewport");
    out.lightDir = glGetUniformLocation(p, "uLightDir");
    out.tex = glGetUniformLocation(p, "uTex");
    out.hasTex = glGetUniformLocation(p, "uHasTex");
    out.skyTop = glGetUniformLocation(p, "uSkyTop");
    out.skyBottom = glGetUniformLocation(p, "uSkyBottom");
    out.texel = glGetUniformLocation(p, "uTexel");
    return Ok();
}

GraphicsDevice::~GraphicsDevice() {
    DestroyTarget();
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
    // An id is 0 where Init stopped early, and for the edge filter when nobody asked for it.
    for (auto& p : programs_)
        if (p.id) glDeleteProgram(p.id);
    if (sky_.id) glDeleteProgram(sky_.id);
    if (edgeFilter_.id) glDeleteProgram(edgeFilter_.id);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
}

// Frees whichever form of the target exists and resets every handle, so calling it twice does no
// harm. The zero size differs from any size BeginFrame can ask for, since that is at least 1 x 1,
// so the next frame builds a new target. Until then ReadPixels returns an empty vector and Present
// does nothing.
void GraphicsDevice::DestroyTarget() {
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
    if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    if (resolveDepth_) glDeleteRenderbuffers(1, &resolveDepth_);
    if (resolveTexture_) glDeleteTextures(1, &resolveTexture_);
    if (filteredFbo_) glDeleteFramebuffers(1, &filteredFbo_);
    if (filteredColor_) glDeleteRenderbuffers(1, &filteredColor_);
    msaaFbo_ = msaaColor_ = msaaDepth_ = resolveFbo_ = resolveColor_ = resolveDepth_ = 0;
    resolveTexture_ = filteredFbo_ = filteredColor_ = 0;
    width_ = height_ = 0;
}

// Looks for a part of the name, since drivers add further details to the renderer string. With no
// renderer string the answer is false.
bool GraphicsDevice::SoftwareRenderer() const {
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (rendererName_.find(name) != std::string::npos) return true;
    return false;
}

void GraphicsDevice::SetEdgeSmoothing(EdgeSmoothing smoothing) {
    if (smoothing == smoothing_) return;
    // The filter's program is built the first time it is asked for; a driver that cannot
    // build it keeps multisampling rather than drawing nothing.
    if (smoothing == EdgeSmoothing::Filter && !edgeFilter_.id) {
        if (Result<void> built = BuildProgram(edgeFilter_, detail::FullScreenVertexSource(),
                                              detail::EdgeFilterFragmentSource());
            !built) {
            Log::Warning("the edge filter cannot be built ({}); edges stay multisampled", built.Text());
            return;
        }
    }
    smoothing_ = smoothing;
    DestroyTarget();  // the next frame builds the target this way
}

// The caller binds the destination framebuffer and sets the viewport first. Submit can leave the
// depth test and culling on, and either could drop the triangle, so the states are switched off
// here.
void GraphicsDevice::DrawEdgeFiltered() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(edgeFilter_.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resolveTexture_);
    glUniform1i(edgeFilter_.tex, 0);
    // The step between neighbouring texels of the source, not of the destination: a target 1280
    // wide gives 1/1280 even when the window is smaller.
    glUniform2f(edgeFilter_.texel, 1.0f / float(width_), 1.0f / float(height_));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void GraphicsDevice::BeginFrame(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (shownWidth_ > 0 && shownHeight_ > 0) {
        // A window smaller than the frame shows it shrunk: draw it at that size instead.
        // Every pixel drawn is then shown, and the window gets the multisampled edges
        // rather than a filtered copy; software renderers draw a third of the pixels.
        const float s = std::min(float(shownWidth_) / float(width), float(shownHeight_) / float(height));
        if (s < 1.0f) {
            width = std::max(1, int(float(width) * s + 0.5f));
            height = std::max(1, int(float(height) * s + 0.5f));
        }
    }
    ++frame_;
    drawCalls_ = 0;
    triangles_ = 0;
    if (width != width_ || height != height_) {
        DestroyTarget();
        width_ = width;
        height_ = height;
        const bool filtered = smoothing_ == EdgeSmoothing::Filter;
        samples_ = filtered ? 1 : std::min(wantSamples_, std::max(1, maxSamples_));
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        if (filtered) {
            // Read through the filter, with linear filtering for a window of another size.
            glGenTextures(1, &resolveTexture_);
            glBindTexture(GL_TEXTURE_2D, resolveTexture_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture_, 0);
        } else {
            glGenRenderbuffers(1, &resolveColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
        }
        if (samples_ > 1) {
            glGenFramebuffers(1, &msaaFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
            glGenRenderbuffers(1, &msaaColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
            glGenRenderbuffers(1, &msaaDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      msaaDepth_);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                Log::Warning("multisampled drawing is not available here; drawing without it");
                glDeleteFramebuffers(1, &msaaFbo_);
                glDeleteRenderbuffers(1, &msaaColor_);
                glDeleteRenderbuffers(1, &msaaDepth_);
                msaaFbo_ = msaaColor_ = msaaDepth_ = 0;
                samples_ = 1;
            }
        }
        if (samples_ <= 1) {
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            glGenRenderbuffers(1, &resolveDepth_);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      resolveDepth_);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_ ? msaaFbo_ : resolveFbo_);
    glViewport(0, 0, width_, height_);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame_ % 120 == 0) Evict();
}

// Returns the GPU copy, uploading when the mesh is new or its version has changed. The map creates
// a zeroed entry on first use, and a vao of 0 marks that case. The reference stays valid while
// other meshes are added; entries are erased in Evict, which runs from BeginFrame and not during a
// Submit.
GraphicsDevice::GpuMesh& GraphicsDevice::MeshFor(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.Id()];
    g.lastFrame = frame_;
    if (g.vao && g.version == mesh.Version()) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, outlineNormal)));
        // Only enabling and the divisor are set here: a divisor of 1 steps the attribute once per
        // instance. The pointers depend on the batch, so Submit sets them before each draw.
        for (GLuint a = INSTANCE_ATTRIB; a < INSTANCE_ATTRIB + 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        // The index buffer binding is stored in the vertex array, so drawing later needs just the
        // vertex array bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    } else {
        glBindVertexArray(g.vao);
        // The array buffer binding is not part of the vertex array, so it must be set again before
        // the upload below.
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    g.version = mesh.Version();
    return g;
}

// Returns a texture name that can be bound in every case: a missing or empty texture becomes the
// white pixel. An upload leaves the texture bound on the active unit.
unsigned GraphicsDevice::TextureFor(const Texture* t) {
    if (!t || t->Width() <= 0 || t->Height() <= 0) return whiteTexture_;
    GpuTexture& g = textures_[t->Id()];
    g.lastFrame = frame_;
    if (g.id && g.version == t->Version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Rows are tightly packed. With the default alignment of 4, an R8 image 5 pixels wide would be
    // read as if each row took 8 bytes, which skews the picture and reads past the end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (t->PixelFormat() == Texture::Format::R8) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t->Width(), t->Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     t->Pixels().data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->Pixels().data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    GLint mag = t->smooth ? GL_LINEAR : GL_NEAREST;
    GLint min = t->mipmaps ? GL_LINEAR_MIPMAP_LINEAR : mag;
    // Must follow the upload, since the smaller levels are computed from level 0.
    if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = t->Version();
    return g.id;
}

// Age is counted in frames. A mesh last drawn in frame 100 is 500 frames old at the check in frame
// 600 and stays; at frame 720 it is 620 old and goes. If it is drawn again later, MeshFor or
// TextureFor simply uploads it again.
void GraphicsDevice::Evict() {
    // GPU copies of meshes and textures not drawn for a while (freed or gone from view).
    const uint64_t keep = 600;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastFrame > keep) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase gives the next entry, so the iterator moves on by itself only in the other
            // branch.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastFrame > keep) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GraphicsDevice::Submit(const RenderQueue& q) {
    const FrameUniforms& f = q.frame;
    glFrontFace(GL_CW);  // outward faces wind clockwise on screen in our left-handed view
    glDisable(GL_SCISSOR_TEST);
    if (f.drawSky) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(sky_.id);
        glUniform4f(sky_.skyTop, f.skyTop.r, f.skyTop.g, f.skyTop.b, f.skyTop.a);
        glUniform4f(sky_.skyBottom, f.skyBottom.r, f.skyBottom.g, f.skyBottom.b, f.skyBottom.a);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls_;
        ++triangles_;
    }
    if (q.batches.empty()) return;

    // Every instance of the frame in one upload.
    const size_t bytes = q.sortedInstances.size() * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);  // orphan
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), q.sortedInstances.data());

    if (f.depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);

    Program currentProgram = Program::Count;
    Blend currentBlend = Blend::Additive;
    bool blendSet = false;
    Cull currentCull = Cull::None;
    bool cullSet = false;
    int depthWrite = -1;
    unsigned currentTex = ~0u;
    bool offset = false;
    bool overlay = false;
    for (const DrawBatch& b : q.batches) {
        if (!b.mesh || b.instanceCount == 0) continue;
        if (b.pass == Pass::Overlay && !overlay) {  // the last pass: over the whole scene
            glDisable(GL_DEPTH_TEST);
            overlay = true;
        }
        const ProgramInfo& p = programs_[int(b.program)];
        if (b.program != currentProgram) {
            currentProgram = b.program;
            glUseProgram(p.id);
            glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &f.viewProjection[0][0]);
            glUniform3fv(p.cameraPos, 1, &f.cameraPosition.x);
            glUniform3fv(p.cameraRight, 1, &f.cameraRight.x);
            glUniform3fv(p.cameraUp, 1, &f.cameraUp.x);
            glUniform2fv(p.viewport, 1, &f.viewport.x);
            glUniform3fv(p.lightDir, 1, &f.lightDirection.x);
            glUniform1i(p.tex, 0);
            currentTex = ~0u;
        }
        if (!blendSet || b.blend != currentBlend) {
            SetBlend(b.blend);
            currentBlend = b.blend;
            blendSet = true;
        }
        if (!cullSet || b.cull != currentCull) {
            SetCull(b.cull);
            currentCull = b.cull;
            cullSet = true;
        }
        int write = (b.pass == Pass::Opaque || b.pass == Pass::Outline) ? 1 : 0;
        if (write != depthWrite) {
            glDepthMask(write ? GL_TRUE : GL_FALSE);
            depthWrite = write;
        }
        bool wantOffset = b.pass == Pass::Shadow;
        if (wantOffset != offset) {
            if (wantOffset) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(-1.0f, -4.0f);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
            offset = wantOffset;
        }
        unsigned tex = TextureFor(b.texture);
        if (tex != currentTex) {
            glBindTexture(GL_TEXTURE_2D, tex);
            currentTex = tex;
            if (p.hasTex >= 0) glUniform1f(p.hasTex, b.texture ? 1.0f : 0.0f);
        }
        GpuMesh& m = MeshFor(*b.mesh);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const size_t base = size_t(b.firstInstance) * sizeof(InstanceData);
        for (GLuint a = 0; a < 8; ++a)
            glVertexAttribPointer(INSTANCE_ATTRIB + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + a * sizeof(Vec4)));
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(size_t(b.firstIndex) * sizeof(uint32_t)),
                                GLsizei(b.instanceCount));
        ++drawCalls_;
        triangles_ += (long long)(b.indexCount / 3) * (long long)b.instanceCount;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
}

// Must run before Present or ReadPixels, which read the resolve framebuffer. Without multisampling
// the scene is already there.
void GraphicsDevice::EndFrame() {
    if (!msaaFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // GL ES demands equal rectangles when resolving samples, so any scaling waits for Present.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
}

// Call after EndFrame; the result is empty when there is no target.
std::vector<uint8_t> GraphicsDevice::ReadPixels() {
    std::vector<uint8_t> px(size_t(width_) * size_t(height_) * 4);
    if (px.empty()) return px;
    GLuint from = resolveFbo_;
    if (resolveTexture_) {
        // Made at the first read and kept until DestroyTarget, so frames that are only shown do
        // not pay for it.
        if (!filteredFbo_) {
            glGenFramebuffers(1, &filteredFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, filteredFbo_);
            glGenRenderbuffers(1, &filteredColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, filteredColor_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, filteredColor_);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, filteredFbo_);
        glViewport(0, 0, width_, height_);
        DrawEdgeFiltered();
        from = filteredFbo_;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Alpha bytes sit at 3, 7, 11 and so on; setting them makes the image opaque whatever blending
    // left there.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

// Also remembers the window size, from which the next BeginFrame decides whether to draw smaller.
void GraphicsDevice::Present(int windowWidth, int windowHeight) {
    if (!resolveFbo_ || windowWidth <= 0 || windowHeight <= 0) return;
    shownWidth_ = windowWidth;
    shownHeight_ = windowHeight;
    // Scale to fit, keeping the aspect; bars are black.
    float s = std::min(float(windowWidth) / float(width_), float(windowHeight) / float(height_));
    int w = int(float(width_) * s + 0.5f), h = int(float(height_) * s + 0.5f);
    // A 1920 x 1080 target in a 1280 x 1024 window gives s = 0.667, a picture of 1280 x 720 and
    // bars of 152 rows below and above.
    int x = (windowWidth - w) / 2, y = (windowHeight - h) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    if (w != windowWidth || h != windowHeight) {  // bars to clear
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (resolveTexture_) {
        // The viewport does the scaling here, with the texture's linear filter smoothing the
        // result.
        glViewport(x, y, w, h);
        DrawEdgeFiltered();
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
        // At equal size nearest copies pixels exactly; otherwise linear blends neighbours.
        glBlitFramebuffer(0, 0, width_, height_, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                          w == width_ && h == height_ ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
