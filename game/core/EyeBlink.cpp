/*
 * Keeps the eyes blinking with a chain of delayed calls: Start schedules the first Blink, and each
 * Blink schedules the next.
 */
#include "game/core/EyeBlink.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace game {

void EyeBlink::Start() {
    Invoke("Blink", 1.0f, [this] { Blink(); });
}

void EyeBlink::Blink() {
    engine::TweenManager& tweens = Scene().Tweens();
    for (const auto& eye : {eye1, eye2}) {
        // Two yoyo loops are one closing and one opening, 0.4 s together, which ends before the
        // shortest wait of 1 s.
        if (eye) tweens.ScaleY(*eye, 0.01f, 0.2f).SetLoops(2, engine::LoopType::Yoyo);
    }
    Invoke("Blink", float(Scene().Random().Range(1, 4)), [this] { Blink(); });
}

}  // namespace game
