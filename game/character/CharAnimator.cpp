/*
 * Turns requests for an animation kind into writes to the animator's parameters. Awake finds the
 * animator and fills the table of kinds; SetAnimation then looks up both the current and the
 * requested kind there, decides whether the change is allowed, and sets a bool, an int or a
 * trigger. The table must hold the current kind, or the lookup throws, so SetUp has to run before
 * the first request that finds an animator.
 */
#include "game/character/CharAnimator.h"

#include "engine/core/Scene.h"

namespace game {

void CharAnimator::Awake() {
    engine::Animator* found = GetComponent<engine::Animator>();
    if (!found) found = GetComponentInChildren<engine::Animator>();
    animator = engine::Ref<engine::Animator>(found);
    SetUp();
}

void CharAnimator::SetUp() {
    auto& random = Scene().Random();
    RegisterAnimation(AnimationType::Jump, AnimationModel("Jump", true, true, false));
    RegisterAnimation(AnimationType::StartCasting, AnimationModel("StartCasting", true, true, false));
    RegisterAnimation(AnimationType::FinishCasting, AnimationModel("FinishCasting", true, true, false));
    RegisterAnimation(AnimationType::GetHit, AnimationModel("GetHit", true, true, false));
    RegisterAnimation(AnimationType::GetUp, AnimationModel("GetUp", false, false, false));
    RegisterAnimation(AnimationType::JumpStart, AnimationModel("JumpStart", false, false, false));
    RegisterAnimation(AnimationType::JumpAttack, AnimationModel("JumpAttack", false, false, false));
    RegisterAnimation(AnimationType::MainMenuIdle, AnimationModel("MainMenuIdle", false, false, false));
    RegisterAnimation(AnimationType::Idle, AnimationModel("Idle", false, false, false));
    RegisterAnimation(AnimationType::Run, AnimationModel("Running", false, false, false));
    // Drawn once per SetUp, so a character keeps its variant: a draw of 3 makes the parameter
    // "Death3". Death is drawn before dance, and swapping them would change both results for the
    // same random sequence.
    const int death = random.Range(1, 4);
    RegisterAnimation(AnimationType::Death,
                      AnimationModel("Death" + std::to_string(death), false, false, false));
    const int dance = random.Range(1, 4);
    RegisterAnimation(AnimationType::Dance,
                      AnimationModel("Dance" + std::to_string(dance), false, false, false));
}

// The old record is erased first because emplace leaves an existing key untouched, and the const
// members of AnimationModel rule out assigning over it.
void CharAnimator::RegisterAnimation(AnimationType animationType, AnimationModel model) {
    animations.erase(animationType);
    animations.emplace(animationType, std::move(model));
}

void CharAnimator::SetAnimation(AnimationType animationType, int level, bool active, bool interrupt,
                                bool isRandomized) {
    engine::Animator* a = animator.Get();
    if (!a) return;
    auto found = animations.find(animationType);
    if (found == animations.end()) return;
    const AnimationModel& cur = animations.at(currentAnimationType);
    const AnimationModel& next = found->second;

    // This also refuses a repeat of the current kind, including one that would clear its own bool:
    // with GetHit current, both Run and GetHit need the interrupt flag.
    if (cur.isNoninterruptable && !interrupt) return;
    // Between two trigger kinds the previous trigger is withdrawn, so that one not yet consumed
    // cannot fire later. Idle is current from the start, so a first request for Idle ends here.
    if (!cur.isState && !next.isState) {
        if (animationType == currentAnimationType && !next.shouldResetWhenTriggeredAgain) return;
        a->ResetTrigger(cur.animName);
    }
    currentAnimationType = animationType;

    if (next.isState) {
        if (level == -1)
            a->SetBool(next.animName, active);
        else
            a->SetInteger(next.animName, level);
        return;
    }
    if (isRandomized) {
        a->Play(next.animName, 0, Scene().Random().Value());
        return;
    }
    a->SetTrigger(next.animName);
}

}  // namespace game
