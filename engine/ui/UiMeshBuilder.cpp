/*
 * Turns rectangles, polygons and glyphs into vertices and triangle indices, grouped into draw
 * commands. A shape is coloured through Shade and PackColor, dropped when it would be fully
 * transparent, given a command by Command, and its corners are written in world space by Emit. The
 * transform, material, canvas and shadow are read at that moment, so they must be set before the
 * shape is added.
 */
#include "engine/ui/UiMeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Clamps each channel, then rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. Unclamped,
// a bright channel would spill into its neighbour's bits.
uint32_t PackColor(Color c) {
    auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

Color UiMeshBuilder::Shade(Color c) const {
    if (!shadow_) return c;
    return Color(shadowColor_.r, shadowColor_.g, shadowColor_.b, shadowColor_.a * c.a);
}

// Joins the shape to the last command when view and material match and neither page nor font
// clashes. A page 0 picture, a text and another page 0 picture share one command; a page 1 picture
// then opens a new one. Earlier commands are not tried, which keeps the painting order.
UiDrawCommand& UiMeshBuilder::Command(int page, const Font* font) {
    auto& cmds = list_.commands;
    if (!cmds.empty()) {
        UiDrawCommand& c = cmds.back();
        // Screen canvases share one view, so their runs join across canvases.
        bool sameView = worldSpace_ ? (c.worldSpace && c.canvas == canvas_) : !c.worldSpace;
        bool same = sameView && c.material == material_ &&
                    (page < 0 || c.spritePage < 0 || c.spritePage == page) &&
                    (!font || !c.font || c.font == font);
        if (same) {
            if (page >= 0) c.spritePage = page;
            if (font) c.font = font;
            return c;
        }
    }
    UiDrawCommand c;
    c.firstIndex = uint32_t(list_.indices.size());
    c.spritePage = page;
    c.font = font;
    c.material = material_;
    c.canvas = canvas_;
    c.worldSpace = worldSpace_;
    cmds.push_back(c);
    return cmds.back();
}

uint32_t UiMeshBuilder::Emit(Vec2 local, Vec2 uv, uint32_t color, uint32_t outline, Vec2 params) {
    // Added before the transform, so the offset scales and turns with the graphic.
    if (shadow_) local += shadowOffset_;
    // Interface geometry is flat: only the x and y columns of the transform matter.
    const Mat4& m = transform_;
    UiVertex& v = list_.vertices.emplace_back();
    v.position = Vec3(m[0]) * local.x + Vec3(m[1]) * local.y + Vec3(m[3]);
    v.uv = uv;
    v.color = color;
    v.outline = outline;
    v.params = params;
    return uint32_t(list_.vertices.size() - 1);
}

namespace {
// Fully transparent once packed: draws nothing under either blend, but would still cost
// its whole area in blending (a hidden full-screen layer, a faded-out card).
bool Invisible(uint32_t packed) {
    return (packed >> 24) == 0;
}
}  // namespace

void UiMeshBuilder::Quad(Vec2 min, Vec2 max, Vec4 uv, Color color, int page) {
    if (max.x <= min.x || max.y <= min.y) return;
    const uint32_t c = PackColor(Shade(color));
    if (Invisible(c)) return;
    // Must come before the indices are appended, as a new command starts at the current end of the
    // index list. The reference stays valid because Emit leaves the command list alone.
    UiDrawCommand& cmd = Command(page, nullptr);
    uint32_t a = Emit(min, {uv.x, uv.y}, c, 0, {0, 0});
    uint32_t b = Emit({min.x, max.y}, {uv.x, uv.w}, c, 0, {0, 0});
    uint32_t d = Emit(max, {uv.z, uv.w}, c, 0, {0, 0});
    uint32_t e = Emit({max.x, min.y}, {uv.z, uv.y}, c, 0, {0, 0});
    list_.indices.insert(list_.indices.end(), {a, b, d, a, d, e});
    cmd.indexCount += 6;
}

void UiMeshBuilder::Fan(const Vec2* points, const Vec2* uvs, int count, Color color, int page) {
    if (count < 3) return;
    const uint32_t c = PackColor(Shade(color));
    if (Invisible(c)) return;
    UiDrawCommand& cmd = Command(page, nullptr);
    uint32_t first = Emit(points[0], uvs[0], c, 0, {0, 0});
    uint32_t prev = Emit(points[1], uvs[1], c, 0, {0, 0});
    for (int i = 2; i < count; ++i) {
        uint32_t next = Emit(points[i], uvs[i], c, 0, {0, 0});
        // Five points make three triangles: 0-1-2, 0-2-3 and 0-3-4.
        list_.indices.insert(list_.indices.end(), {first, prev, next});
        cmd.indexCount += 3;
        prev = next;
    }
}

void UiMeshBuilder::Glyph(Vec2 min, Vec2 max, Vec4 uv, Color color, Color outline, float outlineEms,
                          const Font* font) {
    const uint32_t c = PackColor(Shade(color));
    const uint32_t o = PackColor(Shade(outline));
    // Kept while either part shows, so hollow outlined text is still drawn.
    if (Invisible(c) && Invisible(o)) return;
    UiDrawCommand& cmd = Command(-1, font);
    Vec2 params(1.0f, outlineEms);
    uint32_t a = Emit(min, {uv.x, uv.y}, c, o, params);
    uint32_t b = Emit({min.x, max.y}, {uv.x, uv.w}, c, o, params);
    uint32_t d = Emit(max, {uv.z, uv.w}, c, o, params);
    uint32_t e = Emit({max.x, min.y}, {uv.z, uv.y}, c, o, params);
    list_.indices.insert(list_.indices.end(), {a, b, d, a, d, e});
    cmd.indexCount += 6;
}

}  // namespace engine::ui
