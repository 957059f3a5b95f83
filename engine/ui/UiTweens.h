#pragma once
// Tween shortcuts for the interface: colours and alpha of pictures and texts, fill
// amounts and slider values. The graphic (or slider) is the tween's target, so
// Scene().Tweens().Kill(image) stops them and destroying it kills them silently.
// Default ease, as every tween: OutQuad.
//
//   // A hit: the coloured fill drops at once, the white one follows after 0.25 s.
//   engine::ui::TweenFillAmount(tweens, *actual, fill, 0.1f);
//   engine::ui::TweenFillAmount(tweens, *hitEffect, fill, 0.5f).SetDelay(0.25f);
//   // Fade a backdrop in from nothing.
//   engine::ui::TweenAlpha(tweens, dim, 0.85f, 0.5f).From(0.0f);
//   // A decay bar that runs out in 10 s, then acts.
//   engine::ui::TweenSliderValue(tweens, bar, 0.0f, 10.0f).SetEase(engine::Ease::Linear)
//       .OnComplete([this] { RewardedButtonOnClick(); });
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

namespace engine::ui {

// The graphic's colour, all four channels (a text's glyph colour, an image's tint).
Tween TweenColor(TweenManager& tweens, Graphic& graphic, Color to, float seconds);
// Its alpha only (a fade).
Tween TweenAlpha(TweenManager& tweens, Graphic& graphic, float to, float seconds);
// A filled image's fill amount, 0…1.
Tween TweenFillAmount(TweenManager& tweens, Image& image, float to, float seconds);
// A slider's value, set as SetValue does (clamped, listeners told of changes).
Tween TweenSliderValue(TweenManager& tweens, Slider& slider, float to, float seconds);

}  // namespace engine::ui
