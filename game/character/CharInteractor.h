#pragma once
// What the player's character touches in the arena, by the tags of the level's
// objects: a "Trap" (solid) loses the level; a "Jumper" pad (trigger) plays its effect
// and bounce and launches the character 4 units up; a "Coin" (trigger) is collected
// once; a "FinishLine" (trigger) wins the level. Each object counts once per entry:
// touching the object last touched again, without leaving it, does nothing. On a
// character without isPlayer nothing reacts; the component only tracks contacts.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "game/character/ProgressController.h"

namespace engine {
class Collider;
}

namespace game {

class CharInteractor final : public engine::Component {
public:
    static constexpr float PAD_JUMP_HEIGHT = 4.0f;
    static constexpr const char* COLLECTED_COIN = "CollectedCoin";

    // The radial ring (when the game uses one), else none.
    engine::Ref<ProgressController> progressCircle;
    // The object of the last contact that began, until it ends.
    engine::Ref<engine::SceneObject> activeCollisionObject;
    // The object of the last trigger volume entered, until it is left.
    engine::Ref<engine::SceneObject> activeTriggerObject;
    // The pick-up sparkle on the character, played for every coin gained.
    engine::Ref<engine::ParticleSystem> coinVfx;
    bool isPlayer = false;

    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // The ring as a one-shot countdown of `duration` seconds (arc 360 to 0) / hidden early.
    void ShowProgress(float duration);
    void EndProgress();

    static void Reflect(engine::Fields<CharInteractor>& f) {
        f.Add("progressCircle", &CharInteractor::progressCircle)
            .Add("coinVfx", &CharInteractor::coinVfx)
            .Add("isPlayer", &CharInteractor::isPlayer);
    }

private:
    void Collect(engine::SceneObject& coin);
    void Bounce(engine::SceneObject& pad);
    // The level's flow, as this component sees it.
    static void LoseLevel();
    static void WinLevel();
    static void GainCoin();
    static void LaunchPlayer();
};

}  // namespace game
