#pragma once
// Tween shortcuts for what renderers draw. The renderer is the tween's target, so
// Scene().Tweens().Kill(renderer) stops them, and destroying the renderer (or its
// object) kills them silently. They change the renderer's own material instance
// (Renderer::GetMaterial), never the shared material other objects draw with.
// Default ease, as every tween: OutQuad.
//
//   // A footprint fades to a faint shadow over 2.9 s, then goes.
//   engine::TweenColor(Scene().Tweens(), *renderer, {0, 0, 0, 0.05f}, 2.9f)
//       .OnComplete([scene = &Scene(), print = engine::Ref(&print)] {
//           if (print) scene->Destroy(*print);
//       });
//   // A hit flash on the toon shader's texture impact.
//   engine::TweenFloat(Scene().Tweens(), skin, "_TextureImpact", 1.0f, 0.2f).From(0.0f);
#include <string_view>

#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"

namespace engine {

// Moves colour property `property` of material `index` to `to` over `seconds` (every
// channel, alpha included). `property` must outlive the tween: pass a literal.
Tween TweenColor(TweenManager& tweens, Renderer& renderer, std::string_view property, Color to, float seconds,
                 int index = 0);
// The main colour ("_BaseColor").
Tween TweenColor(TweenManager& tweens, Renderer& renderer, Color to, float seconds, int index = 0);
// Moves float property `property` (a literal, as above) of material `index`.
Tween TweenFloat(TweenManager& tweens, Renderer& renderer, std::string_view property, float to, float seconds,
                 int index = 0);

}  // namespace engine
