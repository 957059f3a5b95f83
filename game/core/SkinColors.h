#pragma once
// The colour operations of the KeltoExtensions toolkit: the characters' toon material
// takes one desired colour as three colour properties, written together.
#include "engine/core/Math.h"

namespace engine {
class Renderer;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game {

// The toon material's colour properties, by the names its shader reads.
inline constexpr const char* BASE_COLOR = "_BaseColor";
inline constexpr const char* COLOR_DIM_CURVE = "_ColorDimCurve";
inline constexpr const char* OUTLINE_COLOR = "_OutlineColor";

// The values written for a desired colour.
struct SkinColors {
    engine::Color baseColor;      // the colour itself
    engine::Color colorDimCurve;  // moved 25 % of the way toward opaque black
    engine::Color outlineColor;   // moved 50 % of the way toward opaque black
};

// `c` moved `t` of the way toward opaque black (0, 0, 0, 1): per channel
// c + (target - c) × t.
constexpr engine::Color TowardOpaqueBlack(engine::Color c, float t) {
    return {c.r - c.r * t, c.g - c.g * t, c.b - c.b * t, c.a + (1.0f - c.a) * t};
}

constexpr SkinColors SkinColorsFor(engine::Color desired) {
    return {desired, TowardOpaqueBlack(desired, 0.25f), TowardOpaqueBlack(desired, 0.5f)};
}

// Each operation changes the renderer's own material instance (never a material other
// objects share). The animated forms tween over `duration` seconds with the default
// ease; the From forms first set all three properties to `colorFrom`.
void SetSkinColor(engine::SkinnedMeshRenderer& renderer, engine::Color desiredColor);
void AnimateSkinColor(engine::SkinnedMeshRenderer& renderer, engine::Color desiredColor, float duration);
void AnimateSkinColorFrom(engine::SkinnedMeshRenderer& renderer, engine::Color desiredColor,
                          engine::Color colorFrom, float duration);
void AnimateColor(engine::Renderer& renderer, engine::Color desiredColor, float duration);
void AnimateColorFrom(engine::Renderer& renderer, engine::Color desiredColor, engine::Color colorFrom,
                      float duration);

}  // namespace game
