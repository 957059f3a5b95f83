#pragma once
// A flat picture in the world: a texture (or a built-in shape when none is given)
// tinted by `color`, on a quad of `size` world units in the node's XY plane, seen
// from both sides. Its material is the Sprite shader unless one is set (a RadialArc
// material turns it into a progress ring).
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

enum class SpriteShape : int { Rectangle = 0, Circle = 1, Glow = 2, Ring = 3, Star = 4 };

class SpriteRenderer final : public Renderer {
public:
    SpriteRenderer() { receiveShadows = false; }

    Res<Texture> sprite;
    SpriteShape shape = SpriteShape::Rectangle;
    Color color{1, 1, 1, 1};
    Vec2 size{1.0f, 1.0f};  // world units
    bool flipX = false, flipY = false;

    static void Reflect(Fields<SpriteRenderer>& f) {
        f.Inherit<Renderer>();
        f.Add("sprite", &SpriteRenderer::sprite)
            .Add("shape", &SpriteRenderer::shape)
            .Add("color", &SpriteRenderer::color)
            .Add("size", &SpriteRenderer::size)
            .Add("flipX", &SpriteRenderer::flipX)
            .Add("flipY", &SpriteRenderer::flipY);
    }

    // Shows a picture (none: the shape).
    void SetSprite(Res<Texture> t) { sprite = std::move(t); }
    Mat4 QuadMatrix() const;
    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;

protected:
    ShaderKind DefaultShader() const override { return ShaderKind::Sprite; }
};

}  // namespace engine

ORB_ENUM_NAMES(engine::SpriteShape, {"Rectangle", engine::SpriteShape::Rectangle},
               {"Circle", engine::SpriteShape::Circle}, {"Glow", engine::SpriteShape::Glow},
               {"Ring", engine::SpriteShape::Ring}, {"Star", engine::SpriteShape::Star});
