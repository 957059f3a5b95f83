/*
 * Draws a UiDrawList with OpenGL, using one shader for pictures and text. Init builds the program,
 * the vertex layout and a white 1x1 texture, and must succeed before Draw does anything. Draw
 * brings the atlas pages up to date, filters out triangles that would change nothing, uploads the
 * geometry and issues one draw call per remaining command. Page and font textures are kept between
 * frames and uploaded again when their version number changes. Every method that touches OpenGL
 * needs the context current, the destructor included.
 */
#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/render/detail/GlProgram.h"
#include "engine/ui/UiMaterial.h"

namespace engine::ui {

namespace {

// The attribute locations must match the indices given to glVertexAttribPointer in Init. Positions
// arrive in world space, so one matrix is enough.
const char* VERTEX_BODY = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec2 aParams;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec2 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Every branch leaves `c` premultiplied, which the steps after it and the blend function in Draw
// rely on. For text, `w` is how much the distance changes over one screen pixel, so coverage is
// 0.5 on the edge and reaches 1 half a pixel inside; its lower limit avoids dividing by zero. The
// outline is the same test with the edge moved out by its width, laid under the face. Tint alpha
// scales all four channels because the colour already contains alpha.
const char* FRAGMENT_BODY = R"(
uniform sampler2D uSprites;
uniform sampler2D uFont;
uniform float uFontRange;
uniform float uSaturation;
uniform float uBrightness;
uniform vec4 uTint;
uniform float uAdditive;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec2 vParams;
out vec4 fragColor;
void main() {
    vec4 c;
    if (vParams.x < 0.5) {
        // Atlas texels are premultiplied; the vertex colour is straight.
        c = texture(uSprites, vUv) * vec4(vColor.rgb * vColor.a, vColor.a);
    } else {
        // Distance in ems, positive inside the glyph: the atlas holds 128 on the edge and
        // 127 steps across the font's distance band either side.
        float d = (texture(uFont, vUv).r - 128.0 / 255.0) * (255.0 / 127.0) * uFontRange;
        float w = max(fwidth(d), 1e-4);
        float face = clamp(d / w + 0.5, 0.0, 1.0);
        vec4 f = vec4(vColor.rgb, 1.0) * (vColor.a * face);
        if (vParams.y > 0.001) {
            float outer = clamp((d + vParams.y) / w + 0.5, 0.0, 1.0);
            vec4 o = vec4(vOutline.rgb, 1.0) * (vOutline.a * outer);
            c = f + o * (1.0 - f.a);
        } else {
            c = f;
        }
    }
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    c.rgb = mix(vec3(grey), c.rgb, uSaturation) * uBrightness * uTint.rgb;
    c *= uTint.a;
    // Premultiplied output: an alpha of 0 adds the colour instead of covering.
    if (uAdditive > 0.5) c.a = 0.0;
    fragColor = c;
}
)";

}  // namespace

// Init sets program_ before it creates the other objects and returns early if the build fails, so
// without a program there is nothing to delete.
UiRenderer::~UiRenderer() {
    if (!program_) return;
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteTextures(1, &dummy_);
    for (auto& t : pages_) glDeleteTextures(1, &t.id);
    for (auto& [f, t] : fonts_) glDeleteTextures(1, &t.id);
}

Result<void> UiRenderer::Init() {
    const Result<unsigned> built = detail::BuildGlProgram(detail::ShaderHeader(), VERTEX_BODY, FRAGMENT_BODY);
    if (!built) return built.Error().Prefixed("interface shader: ");
    program_ = built.Value();
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uSprites_ = glGetUniformLocation(program_, "uSprites");
    uFont_ = glGetUniformLocation(program_, "uFont");
    uFontRange_ = glGetUniformLocation(program_, "uFontRange");
    uSaturation_ = glGetUniformLocation(program_, "uSaturation");
    uBrightness_ = glGetUniformLocation(program_, "uBrightness");
    uTint_ = glGetUniformLocation(program_, "uTint");
    uAdditive_ = glGetUniformLocation(program_, "uAdditive");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the attribute layout, the buffer behind each attribute and the
    // index buffer binding, so it has to be bound before the calls below.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: the shader sees 0 to 1 instead of 0 to 255. The packed colour has red in
    // its low byte, which comes first in memory on a little-endian machine, so it arrives as r, g,
    // b, a.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, outline)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, params)));
    glBindVertexArray(0);

    // Stands in wherever a command has no picture page or no font, so that both samplers have a
    // complete texture bound.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &dummy_);
    glBindTexture(GL_TEXTURE_2D, dummy_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return Ok();
}

// Keeps pages_ parallel to the atlas's pages, so a command's spritePage indexes both. A changed
// page is sent whole, since its height may have grown as well as its contents.
void UiRenderer::UploadPage(size_t index, const UiAtlas::Page& page) {
    if (pages_.size() <= index) pages_.resize(index + 1);
    GpuTexture& t = pages_[index];
    if (t.id && t.version == page.version) return;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page.width, page.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 page.pixels.data());
    // Pictures are often drawn well below their size (icons): a few mip levels keep
    // them smooth; the atlas padding keeps neighbours apart at those levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
    // Must follow the pixel upload, as the smaller levels are computed from level 0. With the
    // limit of 2, a 2048 x 2048 page gets levels of 1024 and 512. Averaging suits premultiplied
    // texels: transparent ones add no colour of their own.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.version = page.version;
    t.width = page.width;
    t.height = page.height;
}

// Returns the texture for a font's distance atlas, creating or refreshing it as needed. It binds
// to whichever texture unit is active, so Draw selects unit 1 before calling it.
unsigned UiRenderer::FontTexture(const Font& font) {
    const Texture& atlas = *font.Atlas();
    GpuTexture& t = fonts_[&font];
    if (t.id && t.version == atlas.Version()) return t.id;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // One byte a pixel means a row's length need not be a multiple of 4, which is the row
    // alignment OpenGL assumes by default.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.Pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.version = atlas.Version();
    return t.id;
}

namespace {
// Whether a triangle leaves every pixel as it was: no colour and, for texts, no outline
// (a fully transparent picture such as a screen-wide layer that only catches taps).
bool Invisible(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    // Alpha is the top byte of the packed colour. A zero alpha makes the premultiplied colour zero
    // too, so skipping is also right for additive materials.
    auto alpha = [](uint32_t rgba) { return rgba >> 24; };
    if (alpha(a.color) | alpha(b.color) | alpha(c.color)) return false;
    const bool pictures = a.params.x < 0.5f && b.params.x < 0.5f && c.params.x < 0.5f;
    // The 0.001 limit is the one the fragment shader uses to decide whether to draw an outline;
    // the two must change together. Text with a transparent face but a visible outline of 0.05 ems
    // is therefore kept.
    const bool noOutline = (alpha(a.outline) | alpha(b.outline) | alpha(c.outline)) == 0 ||
                           (a.params.y <= 0.001f && b.params.y <= 0.001f && c.params.y <= 0.001f);
    return pictures || noOutline;
}
}  // namespace

// Commands are drawn in list order, and later ones cover earlier ones. `viewport` sets the
// projection for screen canvases, while `viewProjection` serves the commands marked worldSpace.
// drawCalls_ ends up as the number of commands drawn, 0 when Draw returns early.
void UiRenderer::Draw(const UiDrawList& list, const UiAtlas& atlas, Vec2 viewport,
                      const Mat4& viewProjection) {
    drawCalls_ = 0;
    if (!program_ || list.indices.empty()) return;
    for (size_t i = 0; i < atlas.Pages().size(); ++i) UploadPage(i, atlas.Pages()[i]);

    // Triangles that change nothing are left out: on a software renderer a transparent
    // layer over the whole screen costs as much as a picture there.
    indices_.clear();
    commands_.clear();
    for (const UiDrawCommand& cmd : list.commands) {
        // The shader multiplies its whole output by the tint's alpha, so at 0 nothing would show.
        if (cmd.material && cmd.material->tint.a <= 0.0f) continue;
        UiDrawCommand kept = cmd;
        // Kept triangles go into a new index array, so the command's range is rewritten to match.
        // If the 6 indices before this command were all dropped, a firstIndex of 6 becomes 0.
        kept.firstIndex = uint32_t(indices_.size());
        const uint32_t end = std::min<uint32_t>(cmd.firstIndex + cmd.indexCount, uint32_t(list.indices.size()));
        // Takes whole triangles only: with 8 indices it reads those at 0 and 3 and leaves the last
        // two.
        for (uint32_t i = cmd.firstIndex; i + 2 < end; i += 3) {
            const uint32_t* t = &list.indices[i];
            if (t[0] >= list.vertices.size() || t[1] >= list.vertices.size() || t[2] >= list.vertices.size())
                continue;
            if (Invisible(list.vertices[t[0]], list.vertices[t[1]], list.vertices[t[2]])) continue;
            indices_.insert(indices_.end(), t, t + 3);
        }
        kept.indexCount = uint32_t(indices_.size()) - kept.firstIndex;
        // A command left with no triangles would only cost state changes and a draw call.
        if (kept.indexCount) commands_.push_back(kept);
    }
    if (commands_.empty()) return;

    glUseProgram(program_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // All vertices are uploaded, even those no kept triangle uses, because the kept indices still
    // count from the start of the original array.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UiVertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STREAM_DRAW);
    // Without a depth test, order alone decides what is on top; without culling, mirrored elements
    // still show. These settings and the blending below stay in force after Draw returns.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The source factor is ONE because the shader's colour is already multiplied by alpha.
    // Additive output has alpha 0, so the background is kept in full and the colour is added to
    // it.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1i(uSprites_, 0);
    glUniform1i(uFont_, 1);

    // Screen canvases: canvas units are already screen pixels, origin bottom left.
    const Mat4 screen = glm::ortho(0.0f, viewport.x, 0.0f, viewport.y, -1000.0f, 1000.0f);
    for (const UiDrawCommand& cmd : commands_) {
        const Mat4& vp = cmd.worldSpace ? viewProjection : screen;
        glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &vp[0][0]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, cmd.spritePage >= 0 && size_t(cmd.spritePage) < pages_.size()
                                         ? pages_[size_t(cmd.spritePage)].id
                                         : dummy_);
        glActiveTexture(GL_TEXTURE1);
        // FontTexture may bind and upload while it runs. Unit 1 is active by then, so the picture
        // page bound to unit 0 is left alone.
        glBindTexture(GL_TEXTURE_2D, cmd.font ? FontTexture(*cmd.font) : dummy_);
        glUniform1f(uFontRange_, cmd.font ? cmd.font->DistanceBand() : 1.0f);
        const UiMaterial* m = cmd.material;
        glUniform1f(uSaturation_, m ? m->saturation : 1.0f);
        glUniform1f(uBrightness_, m ? m->brightness : 1.0f);
        glUniform4f(uTint_, m ? m->tint.r : 1.0f, m ? m->tint.g : 1.0f, m ? m->tint.b : 1.0f,
                    m ? m->tint.a : 1.0f);
        glUniform1f(uAdditive_, m && m->blend == UiBlend::Additive ? 1.0f : 0.0f);
        // The last argument is a byte offset into the bound index buffer: a firstIndex of 6
        // becomes 24.
        glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(cmd.firstIndex) * sizeof(uint32_t)));
        ++drawCalls_;
    }
    // Unit 0 is made active again because UploadPage binds to the active unit. Unbinding the
    // vertex array keeps later index buffer bindings from being recorded in it.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
}

}  // namespace engine::ui
