#pragma once
// Tween shortcuts for sound sources. The source is the tween's target, so
// Scene().Tweens().Kill(source) stops them, and destroying the source kills them
// silently. Default ease, as every tween: OutQuad.
//
//   // The charging hum: up an octave and a bit over 6 s.
//   engine::TweenPitch(Scene().Tweens(), hum, 2.5f, 6.0f).SetEase(engine::Ease::OutSine);
//   // Fade out, then stop.
//   engine::TweenVolume(Scene().Tweens(), music, 0.0f, 2.0f).OnComplete([s = engine::Ref(&music)] {
//       if (s) s->Stop();
//   });
#include "engine/audio/AudioSource.h"
#include "engine/tween/TweenManager.h"

namespace engine {

// Moves `source.volume` to `to` (0…1) over `seconds`.
Tween TweenVolume(TweenManager& tweens, AudioSource& source, float to, float seconds);
// Moves `source.pitch` to `to` (0 or more) over `seconds`.
Tween TweenPitch(TweenManager& tweens, AudioSource& source, float to, float seconds);

}  // namespace engine
