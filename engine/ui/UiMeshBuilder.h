#pragma once
// Writes interface geometry into a draw list. Graphics give positions in their own
// local space; the builder turns them into world space with the current transform
// and starts a new draw command whenever the atlas page, font or material changes.
#include <memory>

#include "engine/core/Math.h"
#include "engine/ui/UiMesh.h"

namespace engine::ui {

uint32_t PackColor(Color c);

class UiMeshBuilder {
public:
    UiMeshBuilder(UiDrawList& list, UiAtlas& atlas) : list_(list), atlas_(atlas) {}

    // State for the graphics that follow.
    void SetTransform(const Mat4& localToWorld) { transform_ = localToWorld; }
    void SetMaterial(const UiMaterial* material) { material_ = material; }
    void SetCanvas(const Canvas* canvas, bool worldSpace) {
        canvas_ = canvas;
        worldSpace_ = worldSpace;
    }
    // While set, every vertex moves by `offset` (local units) and takes `color`,
    // keeping its own alpha share: drop shadows draw the same geometry this way.
    void SetShadow(bool on, Vec2 offset = Vec2(0.0f), Color color = Color()) {
        shadow_ = on;
        shadowOffset_ = offset;
        shadowColor_ = color;
    }

    const UiAtlas::Region& RegionOf(const std::shared_ptr<const Sprite>& sprite) {
        return atlas_.RegionOf(sprite);
    }
    const UiAtlas::Region& White() const { return atlas_.White(); }

    // An axis-aligned quad of the local rectangle [min, max] showing uv [u0 v0 u1 v1].
    void Quad(Vec2 min, Vec2 max, Vec4 uv, Color color, int page);
    // A convex polygon (or one star-shaped about its first point), as a fan.
    void Fan(const Vec2* points, const Vec2* uvs, int count, Color color, int page);
    // A text glyph from a font atlas.
    void Glyph(Vec2 min, Vec2 max, Vec4 uv, Color color, Color outline, float outlineAtlasPx,
               const Font* font);

    size_t VertexCount() const { return list_.vertices.size(); }

private:
    UiDrawCommand& Command(int page, const Font* font);
    uint32_t Emit(Vec2 local, Vec2 uv, uint32_t color, uint32_t outline, Vec2 params);
    Color Shade(Color c) const;

    UiDrawList& list_;
    UiAtlas& atlas_;
    Mat4 transform_{1.0f};
    const UiMaterial* material_ = nullptr;
    const Canvas* canvas_ = nullptr;
    bool worldSpace_ = false;
    bool shadow_ = false;
    Vec2 shadowOffset_{0.0f};
    Color shadowColor_;
};

}  // namespace engine::ui
