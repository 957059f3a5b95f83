/*
 * Turns physics contacts into level events: the enter handlers compare the touched object's tag
 * and, for the player, call the gameplay manager through small helpers. One remembered object for
 * collisions and another for triggers hold off repeats, and the exit handlers clear them. Both are
 * kept up to date on every character, player or not.
 */
#include "game/character/CharInteractor.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TweenManager.h"
#include "game/character/CharMovement.h"
#include "game/character/ProgressController.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelRules.h"

namespace game {

// This helper and the three after it use the manager without a null test; they are reached only
// behind an isPlayer check.
void CharInteractor::LoseLevel() {
    gameplayManager()->Lose();
}
void CharInteractor::WinLevel() {
    gameplayManager()->Win();
}
void CharInteractor::GainCoin() {
    gameplayManager()->GainCoin(1);
}
// Jump adds to the stored vertical velocity: from 0, with gravity at -10, the launch speed is
// sqrt(2 * 10 * 4), about 8.9.
void CharInteractor::LaunchPlayer() {
    gameplayManager()->player->movement->Jump(PAD_JUMP_HEIGHT);
}

void CharInteractor::OnCollisionEnter(const engine::Collision& c) {
    engine::SceneObject& other = c.Object();
    if (activeCollisionObject == &other) return;
    if (other.CompareTag("Trap") && isPlayer) LoseLevel();
    activeCollisionObject = &other;
}

void CharInteractor::OnCollisionExit(const engine::Collision& c) {
    // Touching A, then B, leaves B remembered, so the end of A's contact must not clear it.
    if (activeCollisionObject == &c.Object()) activeCollisionObject.Reset();
}

void CharInteractor::OnTriggerEnter(engine::Collider& other) {
    engine::SceneObject& object = other.Object();
    if (activeTriggerObject == &object) return;
    if (object.CompareTag("Jumper") && isPlayer) Bounce(object);
    if (object.CompareTag("Coin") && object.Name() != COLLECTED_COIN && isPlayer) Collect(object);
    if (object.CompareTag("FinishLine") && isPlayer) {
        // A level that teaches the fight keeps its finish line shut while enemies live.
        const LevelRules* rules = object.GetComponentInParent<LevelRules>();
        // Without LevelRules on the object or its parents, the line counts as open.
        if (!rules || rules->FinishOpen()) WinLevel();
    }
    activeTriggerObject = &object;
}

void CharInteractor::OnTriggerExit(engine::Collider& other) {
    if (activeTriggerObject == &other.Object()) activeTriggerObject.Reset();
}

void CharInteractor::Bounce(engine::SceneObject& pad) {
    if (engine::ParticleSystem* effect = pad.GetComponentInChildren<engine::ParticleSystem>()) effect->Play();
    if (engine::Animator* bounce = pad.GetComponentInChildren<engine::Animator>()) bounce->SetTrigger("Jump");
    LaunchPlayer();
}

void CharInteractor::Collect(engine::SceneObject& coin) {
    // Renamed before the shrink starts, because the coin stays in the scene for another 0.3
    // seconds and could be entered again.
    coin.SetName(COLLECTED_COIN);
    Scene()
        .Tweens()
        .Scale(coin.Node(), 0.0f, 0.3f)
        .OnComplete([coin = engine::Ref<engine::SceneObject>(coin)] {
            // The Ref is tested because the coin may be gone before the tween ends.
            if (coin) coin->OwnerScene().Destroy(*coin);
        });
    GainCoin();
}

// Needs progressCircle to be set, as does EndProgress.
void CharInteractor::ShowProgress(float duration) {
    progressCircle->StartProgress(duration, ProgressController::ARC_REST, 0.0f, nullptr, nullptr, 0);
}

void CharInteractor::EndProgress() {
    progressCircle->EndProgress();
}

}  // namespace game
