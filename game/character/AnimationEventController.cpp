/*
 * Sorts clip events by name and turns a foot contact of the player into a footprint that fades and
 * is then destroyed. An event with any other name passes without effect.
 */
#include "game/character/AnimationEventController.h"

#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/RenderTweens.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"

namespace game {

void AnimationEventController::OnAnimationEvent(std::string_view name, int intParameter) {
    if (name == "FeetTouch") {
        FeetTouch(intParameter);
    } else if (name == "JumpAttackStarted") {
        JumpAttackStarted();
    } else if (name == "JumpAttackEnded") {
        JumpAttackEnded();
    }
}

void AnimationEventController::FeetTouch(int lOrR) {
    if (!isPlayer) return;  // enemies leave no footprints
    const engine::Ref<GameplayManager> flow = gameplayManager();
    if (!flow) return;
    const engine::Template& prefab = flow->Prefab(FOOTPRINT_KEY);
    engine::SceneObject& foot = lOrR == 1 ? *leftF : *rightF;
    // The print is lifted 0.1 above the foot's anchor: an anchor at height 0 gives a print at 0.1.
    engine::Vec3 at = foot.Node().Position() + engine::Vec3(0.0f, 0.1f, 0.0f);
    // At the top of the scene, not under the level's world.
    engine::SceneObject& print = Scene().Instantiate(prefab, at, engine::QuatIdentity(), nullptr);
    engine::Renderer* decal = print.GetComponentInChildren<engine::Renderer>();
    if (!decal) {
        // Nothing to fade: the footprint still goes when a faded one would.
        Scene().Destroy(print, FOOTPRINT_LIFETIME);
        return;
    }
    // Fade and removal share one duration, so the print goes when its colour arrives. The callback
    // holds a reference and tests it, because the print may already have been destroyed during
    // those 2.9 seconds.
    engine::TweenColor(Scene().Tweens(), *decal, FOOTPRINT_FADED, FOOTPRINT_LIFETIME)
        .OnComplete([scene = &Scene(), footprint = engine::Ref<engine::SceneObject>(&print)] {
            if (footprint) scene->Destroy(*footprint);
        });
}

}  // namespace game
