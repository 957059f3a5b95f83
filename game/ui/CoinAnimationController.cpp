/*
 * Starts a coin's spin at a random fraction of its clip; a coin without an Animator is left alone.
 */
#include "game/ui/CoinAnimationController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"

namespace game {

void CoinAnimationController::Start() {
    if (engine::Animator* animator = GetComponent<engine::Animator>())
        animator->Play(STATE, -1, Scene().Random().Range(0.0f, 1.0f));
}

}  // namespace game
