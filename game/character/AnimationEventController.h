#pragma once
// Receives the events of a character's clips, on the object that carries its animator:
// "FeetTouch" leaves a fading footprint under the player's foot (1: the left foot,
// any other value: the right); "JumpAttackStarted" and "JumpAttackEnded" belong to the
// enemy's jump attack and are accepted here without effect.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {
class Template;
}

namespace game {

class AnimationEventController final : public engine::Component {
public:
    static constexpr const char* FOOTPRINT_PATH = "Prefabs/Player/PlayerAssets/fPrefab";
    // A footprint's colour fades to FOOTPRINT_FADED over FOOTPRINT_LIFETIME seconds,
    // then the footprint is destroyed.
    static constexpr float FOOTPRINT_LIFETIME = 2.9f;
    static constexpr engine::Color FOOTPRINT_FADED{0.0f, 0.0f, 0.0f, 0.05f};

    engine::Ref<engine::SceneObject> leftF;   // the left foot's anchor
    engine::Ref<engine::SceneObject> rightF;  // the right foot's anchor
    bool isPlayer = false;

    void OnAnimationEvent(std::string_view name, int intParameter) override;
    void FeetTouch(int lOrR);
    void JumpAttackStarted() {}
    void JumpAttackEnded() {}

    static void Reflect(engine::Fields<AnimationEventController>& f) {
        f.Add("leftF", &AnimationEventController::leftF)
            .Add("rightF", &AnimationEventController::rightF)
            .Add("isPlayer", &AnimationEventController::isPlayer);
    }

private:
    // The footprint template, through the game's resource loader (loaded once, then shared).
    const engine::Template& FootprintTemplate();
};

}  // namespace game
