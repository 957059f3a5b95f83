#pragma once
// Receives the events of a character's clips, on the object that carries its animator:
// "FeetTouch" leaves a fading footprint under the player's foot (1: the left foot,
// any other value: the right), made from the gameplay manager's "fPrefab" template;
// "JumpAttackStarted" and "JumpAttackEnded" belong to the enemy's jump attack and are
// accepted here without effect.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class AnimationEventController final : public engine::Component {
public:
    // The key of the footprint template in the gameplay manager's templates.
    static constexpr const char* FOOTPRINT_KEY = "fPrefab";
    // A footprint's colour fades to FOOTPRINT_FADED over FOOTPRINT_LIFETIME seconds,
    // then the footprint is destroyed.
    static constexpr float FOOTPRINT_LIFETIME = 2.9f;
    static constexpr engine::Color FOOTPRINT_FADED{0.0f, 0.0f, 0.0f, 0.05f};

    engine::Ref<engine::SceneObject> leftF;   // the left foot's anchor
    engine::Ref<engine::SceneObject> rightF;  // the right foot's anchor
    bool isPlayer = false;

    void OnAnimationEvent(std::string_view name, int intParameter) override;
    // A character outside any level (no gameplay manager) leaves none; without the
    // template in the manager's table it throws std::out_of_range.
    void FeetTouch(int lOrR);
    void JumpAttackStarted() {}
    void JumpAttackEnded() {}

    static void Reflect(engine::Fields<AnimationEventController>& f) {
        f.Add("leftF", &AnimationEventController::leftF)
            .Add("rightF", &AnimationEventController::rightF)
            .Add("isPlayer", &AnimationEventController::isPlayer);
    }
};

}  // namespace game
