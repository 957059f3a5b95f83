/*
 * Starts the marker's tweens once, in the first frame, leaving out any part that is not set.
 */
#include "game/enemies/DamageZoneController.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace game {

void DamageZoneController::Start() {
    engine::TweenManager& tweens = Scene().Tweens();
    if (warningSign)
        tweens.ShakePosition(
            *warningSign, 999.0f,
            engine::ShakeOptions{
                .strength = 0.025f, .vibrato = 10, .randomness = 90.0f, .snapping = false, .fadeOut = false});
    if (groundCircle) tweens.Scale(*groundCircle, 1.0f, duration).From(0.25f);
    if (groundCyl) {
        // One tween per axis, because the end sizes differ: X and Y grow from 0.25 to 1, Z from 0
        // to 0.5.
        tweens.ScaleY(*groundCyl, 1.0f, duration).From(0.25f);
        tweens.ScaleX(*groundCyl, 1.0f, duration).From(0.25f);
        tweens.ScaleZ(*groundCyl, 0.5f, duration).From(0.0f);
    }
}

}  // namespace game
