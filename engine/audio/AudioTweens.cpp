/*
 * Each tween reads and writes the source's public field through a captured raw pointer; making the
 * source its target ties the tween's life to that pointer's.
 */
#include "engine/audio/AudioTweens.h"

namespace engine {

Tween TweenVolume(TweenManager& tweens, AudioSource& source, float to, float seconds) {
    AudioSource* s = &source;
    return tweens.To([s] { return s->volume; }, [s](float v) { s->volume = v; }, to, seconds)
        .SetTarget(source);
}

Tween TweenPitch(TweenManager& tweens, AudioSource& source, float to, float seconds) {
    AudioSource* s = &source;
    return tweens.To([s] { return s->pitch; }, [s](float v) { s->pitch = v; }, to, seconds).SetTarget(source);
}

}  // namespace engine
