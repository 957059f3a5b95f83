#pragma once
// The player's only weapon. While the joystick is held (CastTowards every frame) the
// character stands still and conjures a magic sphere one unit above itself; it grows
// from `kirbyAttackStartScale` to `kirbyAttackMaxScale` over `maxScaleTime` (ease
// out-sine) and the joystick steers it at `moveSpeed` (never below height 0.5). The
// hands glow, two energy lines run from the hands to the sphere's sides and a charging
// hum rises in pitch from 0 to 2.5 over 3 × `castTime`.
//
// Released (EndCasting) the sphere bursts: every enemy whose collider lies within the
// sphere's scale of its centre is caught once — it goes limp, slows to a crawl and is
// pulled into the centre — and 0.6 s later it is flung out and up and loses
// trunc(scale × 8 × 1.5) health. The fling is alike for every part of a body: 2 units a
// second to the side of the centre it was caught on and 8 up, so a throw carries as
// far whichever side of the sphere the enemy was on. The core trembles and collapses meanwhile; about
// 0.66 s after the burst the sphere turns into the "MagicExplo" effect at its own
// scale and only then can a new cast start.
//
// States: ready (canCast, no sphere) → charging (isCasting) → bursting (sphere
// collapsing) → ready. A win or a loss ends a charging cast, so its sphere bursts too.
//
// The hint text of the gameplay manager ("useAbilityWarning") fades in 5 s after the
// character is made, then at 6 s checks, whenever the level is in play and no cast
// charges; a cast hides it, and it hides as soon as the level is no longer in play.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace game {

class CharAnimator;
class Enemy;

class CharCaster final : public engine::Component {
public:
    static constexpr float SPHERE_RISE = 1.0f;    // above the character's feet
    static constexpr float SPHERE_MIN_Y = 0.5f;   // steering stops here
    static constexpr float RELEASE_DELAY = 0.6f;  // from the burst to the throw
    static constexpr float LINE_SIDE = 2.1f;      // the lines end scale / 2.1 to either side
    static constexpr float PULL_SPEED = 300.0f;   // the most velocity change towards the centre
    static constexpr float CAUGHT_DRAG = 20.0f;
    // The fling of every part of a thrown body: out to the side it was caught on, and up.
    static constexpr float FLING_OUT = 2.0f;
    static constexpr float FLING_UP = 8.0f;
    static constexpr float CAUGHT_ANIMATOR_SPEED = 0.1f;
    static constexpr float FIRST_REMINDER = 5.0f;
    static constexpr float REMINDER_EVERY = 6.0f;

    // Tuning, set in the template.
    float castTime = 2.0f;      // time base of the hand orbs and the hum
    float maxScaleTime = 5.0f;  // growth time from start to maximum scale
    float moveSpeed = 4.0f;     // units per second at full deflection
    float kirbyAttackStartScale = 0.1f;
    float kirbyAttackMaxScale = 5.0f;

    engine::Ref<CharAnimator> animator;
    // The sphere's object while one exists.
    engine::Ref<engine::SceneObject> activeKirbyAttack;
    engine::Ref<engine::AudioSource> chargingSound;
    std::vector<engine::Ref<engine::ParticleSystem>> handPowerOrbs;
    engine::Ref<engine::LineRenderer> leftHandLine;
    engine::Ref<engine::LineRenderer> rightHandLine;
    bool isCasting = false;
    bool canCast = true;
    // The joystick's last two axes, -1 to 1.
    engine::Vec2 castDirection{0.0f};

    // Damage of a throw by a sphere of `attackScale`: scale × 8 × 1.5 in single
    // precision, truncated toward zero (0.1 → 1, 2.5 → 30, 5 → 60).
    static int32_t SphereDamage(float attackScale);
    // The way a caught enemy is thrown along X (+1 right, -1 left): the side of the burst's
    // centre it was caught on; straight over or under it, away from the caster.
    static float ThrowSide(float enemyX, float centreX, float casterX);

    // Mounts the hand orbs and lines on the hands, finds the animator and schedules
    // the first reminder.
    void Start() override;
    // The hint hides outside play.
    void Update() override;
    // The hand lines follow the sphere.
    void LateUpdate() override;
    void OnDestroy() override;

    // Starts a cast when none runs and the last sphere is gone, then steers the sphere.
    void CastTowards(float xAxis, float yAxis);
    // Ends a charging cast and bursts its sphere; nothing when no cast charges.
    void EndCasting();
    // Shows the hint when the level is in play and no cast charges, else checks again
    // in 6 s.
    void RemindAbility();

    static void Reflect(engine::Fields<CharCaster>& f) {
        f.Add("castTime", &CharCaster::castTime)
            .Add("maxScaleTime", &CharCaster::maxScaleTime)
            .Add("moveSpeed", &CharCaster::moveSpeed)
            .Add("kirbyAttackStartScale", &CharCaster::kirbyAttackStartScale)
            .Add("kirbyAttackMaxScale", &CharCaster::kirbyAttackMaxScale)
            .Add("chargingSound", &CharCaster::chargingSound)
            .Add("handPowerOrbs", &CharCaster::handPowerOrbs)
            .Add("leftHandLine", &CharCaster::leftHandLine)
            .Add("rightHandLine", &CharCaster::rightHandLine)
            .Method("RemindAbility", &CharCaster::RemindAbility);
    }

private:
    void StartCasting();
    void TryExplode();
    void DoFreezeAndSuckTargets();
    void ReleaseAndDamageTarget(engine::Ref<Enemy> enemy, float attackScale, float side);
    void FinishSphere();
    void FadeHint(float alpha);
    void DrawLine(engine::LineRenderer& line, engine::Vec3 end);
    bool hintShown_ = false;
    // Scratch of the burst's overlap query and of the enemies it caught.
    std::vector<engine::Collider*> overlaps_;
    std::vector<Enemy*> caught_;
};

}  // namespace game
