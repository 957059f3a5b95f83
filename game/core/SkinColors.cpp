/*
 * Turns one desired colour into the three toon colours and writes them to a renderer's material,
 * at once or as tweens. The public functions are thin: SkinColorsFor derives the values, then Set
 * or Animate applies them.
 */
#include "game/core/SkinColors.h"

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/TweenManager.h"

namespace game {

namespace {

void Set(engine::Renderer& renderer, const SkinColors& c) {
    engine::Material& m = renderer.GetMaterial();
    m.SetColor(BASE_COLOR, c.baseColor);
    m.SetColor(COLOR_DIM_CURVE, c.colorDimCurve);
    m.SetColor(OUTLINE_COLOR, c.outlineColor);
}

// Starts one tween for each property. The callbacks outlive this call, so they capture the
// material pointer and the property name by value; the material must stay alive while the tweens
// run.
void Animate(engine::Renderer& renderer, const SkinColors& to, float duration) {
    engine::Material* m = &renderer.GetMaterial();
    engine::TweenManager& tweens = renderer.Scene().Tweens();
    for (auto [name, value] :
         {std::pair{BASE_COLOR, to.baseColor}, std::pair{COLOR_DIM_CURVE, to.colorDimCurve},
          std::pair{OUTLINE_COLOR, to.outlineColor}}) {
        tweens
            .To([m, name = name] { return m->GetColor(name); },
                [m, name = name](engine::Color c) { m->SetColor(name, c); }, value, duration)
            .SetTarget(renderer);
    }
}

}  // namespace

void SetSkinColor(engine::SkinnedMeshRenderer& renderer, engine::Color desiredColor) {
    Set(renderer, SkinColorsFor(desiredColor));
}

void AnimateSkinColor(engine::SkinnedMeshRenderer& renderer, engine::Color desiredColor, float duration) {
    AnimateColor(renderer, desiredColor, duration);
}

void AnimateSkinColorFrom(engine::SkinnedMeshRenderer& renderer, engine::Color desiredColor,
                          engine::Color colorFrom, float duration) {
    AnimateColorFrom(renderer, desiredColor, colorFrom, duration);
}

void AnimateColor(engine::Renderer& renderer, engine::Color desiredColor, float duration) {
    Animate(renderer, SkinColorsFor(desiredColor), duration);
}

void AnimateColorFrom(engine::Renderer& renderer, engine::Color desiredColor, engine::Color colorFrom,
                      float duration) {
    // Must come before Animate, or it would overwrite tweened values. All three properties start
    // at the undimmed colorFrom: from white to opaque red, the outline runs from (1, 1, 1) to
    // (0.5, 0, 0).
    Set(renderer, {colorFrom, colorFrom, colorFrom});
    Animate(renderer, SkinColorsFor(desiredColor), duration);
}

}  // namespace game
