/*
 * Holds a level's finish line shut while the fight lasts and triggers the cast reminder early.
 * Update asks FinishOpen on each call, touches the renderers only when the answer changes, then
 * looks for an enemy in reach until one reminder has been given. Both read the enemy list of the
 * shared gameplay manager.
 */
#include "game/core/LevelRules.h"

#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "game/character/CharCaster.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/enemies/Enemy.h"

namespace game {

bool LevelRules::FinishOpen() const {
    if (!finishClosedWhileEnemies) return true;
    const engine::Ref<GameplayManager> gm = gameplayManager();
    if (!gm || !gm->GameSettings || !gm->GameSettings->UsingEnemies) return true;
    // An empty list, or one with only dead or missing enemies, leaves the finish open.
    for (const engine::Ref<Enemy>& e : gm->enemies)
        if (e && !e->isDead) return false;
    return true;
}

void LevelRules::Update() {
    const bool open = FinishOpen();
    // shown_ starts at -1, which matches neither 0 nor 1, so the first call applies the state.
    if (shown_ != int(open)) {
        shown_ = int(open);
        for (engine::SceneObject* finish : Scene().FindAllWithTag("FinishLine")) {
            // The tag search may return finish lines outside this level's own subtree; those are
            // left alone.
            if (!finish->Node().IsChildOf(Node())) continue;
            for (engine::MeshRenderer* r : finish->GetComponentsInChildren<engine::MeshRenderer>(true))
                r->SetEnabled(open);
        }
    }
    if (!remindCastInReach || reminded_) return;
    const engine::Ref<GameplayManager> gm = gameplayManager();
    if (!gm || gm->gameState != GameState::InGame || !gm->player || !gm->player->gameObject) return;
    CharCaster* caster = gm->player->gameObject->GetComponent<CharCaster>();
    if (!caster) return;
    const engine::Vec3 from = gm->player->transform->Position() + engine::Vec3(0.0f, CharCaster::SPHERE_RISE, 0.0f);
    for (const engine::Ref<Enemy>& e : gm->enemies) {
        if (!e || e->isDead) continue;
        const engine::SceneNode* middle = e->centerPosition ? e->centerPosition.Get() : &e->Node();
        if (glm::distance(middle->Position(), from) > caster->kirbyAttackMaxScale) continue;
        reminded_ = true;
        // Drops a pending timed call first, so the reminder is not repeated later by its timer.
        caster->CancelInvoke("RemindAbility");
        caster->RemindAbility();
        return;
    }
}

}  // namespace game
