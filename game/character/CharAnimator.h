#pragma once
// The body animations of a character (the player's and every enemy's). Game code asks
// for an AnimationType; CharAnimator refuses requests that may not interrupt the
// current kind, does not re-fire a trigger that is already current, and sets the
// animator parameter that drives the kind.
#include <map>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "game/character/AnimationModel.h"
#include "game/character/AnimationType.h"

namespace game {

class CharAnimator final : public engine::Component {
public:
    // The character's animator: on this object, else the first one among its children.
    // Others change its playback speed.
    engine::Ref<engine::Animator> animator;
    AnimationType currentAnimationType = AnimationType::Idle;
    std::map<AnimationType, AnimationModel> animations;

    // Finds the animator and registers the kinds (SetUp).
    void Awake() override;
    // Registers every kind, drawing this character's death and dance numbers (1 to 4)
    // from the scene's random generator.
    void SetUp();

    // level -1: no level (a state kind sets its bool to `active`; otherwise its int to
    // `level`). interrupt: override a non-interruptible current kind. isRandomized: a
    // trigger kind's state starts at once at a random point instead.
    void SetAnimation(AnimationType animationType, int level, bool active, bool interrupt, bool isRandomized);
    // Adds or replaces a kind's record.
    void RegisterAnimation(AnimationType animationType, AnimationModel model);

    static void Reflect(engine::Fields<CharAnimator>&) {}
};

}  // namespace game
