#pragma once
// Draws the interface's draw list with OpenGL ES 3.0 (desktop: GL 3.3 core): one
// shader for pictures and distance-field texts, premultiplied alpha, the atlas pages
// and font atlases uploaded when they change. Needs a current GL context for its
// whole life; the renderer draws it after the 3D scene each frame.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/ui/UiMesh.h"

namespace engine {
class Font;
}

namespace engine::ui {

class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Compiles the shader and makes the buffers.
    Result<void> Init();
    // Draws screen canvases over a viewport of `viewport` pixels (origin bottom left)
    // and world canvases with `viewProjection`. Leaves blending on, depth test off.
    // Triangles that change no pixel (no colour, no outline) are not drawn.
    void Draw(const UiDrawList& list, const UiAtlas& atlas, Vec2 viewport, const Mat4& viewProjection);
    int DrawCalls() const { return drawCalls_; }

private:
    struct GpuTexture {
        unsigned id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
    };
    void UploadPage(size_t index, const UiAtlas::Page& page);
    unsigned FontTexture(const Font& font);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, dummy_ = 0;
    int uViewProj_ = -1, uSprites_ = -1, uFont_ = -1, uFontRange_ = -1, uSaturation_ = -1, uBrightness_ = -1,
        uTint_ = -1, uAdditive_ = -1;
    std::vector<GpuTexture> pages_;
    std::unordered_map<const Font*, GpuTexture> fonts_;
    std::vector<uint32_t> indices_;          // this frame's triangles that show
    std::vector<UiDrawCommand> commands_;  // the list's commands over them
    int drawCalls_ = 0;
};

}  // namespace engine::ui
