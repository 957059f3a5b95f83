/*
 * Turns a string into a mesh of glyph quads and queues it as one item. Layout compares the public
 * fields with the values used for the last build and rebuilds only when one differs, so fields can
 * be set freely without a call afterwards. Collect and TextBounds both go through it.
 */
#include "engine/render/WorldText.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// The mesh, layout and built values are not copied; the copy builds its own when first needed.
WorldText::WorldText(const WorldText& o)
    : Renderer(o),
      text(o.text),
      font(o.font),
      fontSize(o.fontSize),
      color(o.color),
      alignment(o.alignment),
      anchor(o.anchor),
      lineSpacing(o.lineSpacing),
      outlineColor(o.outlineColor),
      outlineWidth(o.outlineWidth) {}

const Font* WorldText::ResolveFont() {
    if (font) return font.Get();
    // The default font is kept once found. Outside a scene there is none to ask, so a later call
    // tries again.
    if (!usedFont_ && InScene()) usedFont_ = Scene().Render().DefaultFont();
    return usedFont_.get();
}

bool WorldText::Stale() const {
    return builtText_ != text || builtSize_ != fontSize || builtSpacing_ != lineSpacing ||
           builtAlign_ != alignment || builtAnchor_ != anchor ||
           builtFont_ != (font ? font.Get() : usedFont_.get());
}

void WorldText::ForceMeshUpdate() {
    const Font* f = ResolveFont();
    // Every field Stale compares must be stored here, or the text would be rebuilt on each call.
    builtText_ = text;
    builtSize_ = fontSize;
    builtSpacing_ = lineSpacing;
    builtAlign_ = alignment;
    builtAnchor_ = anchor;
    builtFont_ = f;
    mesh_.vertices.clear();
    mesh_.indices.clear();
    layout_ = f ? f->Layout(text, fontSize, alignment, anchor, lineSpacing) : TextLayout{};
    const Vec3 n(0, 0, -1);
    for (const PlacedGlyph& g : layout_.glyphs) {
        // A glyph with no width in the atlas has nothing to draw, but it remains in the layout.
        if (g.glyph->uvMax.x <= g.glyph->uvMin.x) continue;
        uint32_t base = uint32_t(mesh_.vertices.size());
        Vec2 a = g.quadMin, b = g.quadMax, ua = g.glyph->uvMin, ub = g.glyph->uvMax;
        mesh_.vertices.push_back({{a.x, a.y, 0}, n, {ua.x, ua.y}, n});
        mesh_.vertices.push_back({{b.x, a.y, 0}, n, {ub.x, ua.y}, n});
        mesh_.vertices.push_back({{b.x, b.y, 0}, n, {ub.x, ub.y}, n});
        mesh_.vertices.push_back({{a.x, b.y, 0}, n, {ua.x, ub.y}, n});
        // Two triangles per quad, counted from its first vertex: a second quad has base 4 and adds
        // 4, 6, 5 and 4, 7, 6.
        mesh_.indices.insert(mesh_.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    mesh_.RecalculateBounds();
    mesh_.MarkChanged();
    // The layout's own box, which TextBounds returns; WorldBounds uses the box of the quads
    // instead.
    localBounds_ = Bounds::FromMinMax(Vec3(layout_.boundsMin, 0.0f), Vec3(layout_.boundsMax, 0.0f));
}

const TextLayout& WorldText::Layout() {
    // Must come before Stale, which compares against usedFont_ and would otherwise miss a default
    // font found just now.
    ResolveFont();
    if (Stale()) ForceMeshUpdate();
    return layout_;
}

Bounds WorldText::TextBounds() {
    Layout();
    return localBounds_;
}

Bounds WorldText::WorldBounds() const {
    // The glyph quads as last laid out (Collect keeps them current for drawn text).
    return mesh_.LocalBounds().Transformed(Node().LocalToWorld());
}

void WorldText::Collect(RenderQueue& q) {
    Layout();
    if (mesh_.indices.empty() || !builtFont_) return;
    const Material& m = DrawnMaterial(0);
    DrawItem it;
    it.pass = overlay ? Pass::Overlay : Pass::Transparent;
    it.program = Program::Text;
    it.blend = Blend::Alpha;
    it.cull = Cull::None;
    it.queue = m.renderQueue;
    it.order = sortingOrder;
    // The queue keeps a pointer to this member, so the text must stay alive and unchanged until
    // the queue is submitted.
    it.mesh = &mesh_;
    it.indexCount = uint32_t(mesh_.indices.size());
    it.texture = builtFont_->Atlas().get();
    InstanceData inst;
    inst.model = Node().LocalToWorld();
    inst.block = m.Block();
    inst.block.color0 *= color.ToVec4();
    // With no width set, the material's own values stay in the block. Larger widths stop at 1, so
    // 1.7 draws as 1.
    if (outlineWidth > 0.0f) {
        inst.block.color1 = outlineColor.ToVec4();
        inst.block.params.x = std::min(outlineWidth, 1.0f);
    }
    it.depth = q.DepthOf(Vec3(inst.model[3]));
    q.Add(it, inst);
}

}  // namespace engine
