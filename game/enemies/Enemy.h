#pragma once
// The behaviour of every enemy character. Enemies do not walk: an enemy stands where it
// was spawned (or where physics and the player's sphere left it), keeps facing the
// player, and when the player comes within `jumpAttackDistance` while it stands on a
// platform it performs a jump attack: it marks the spot under the player with a damage
// zone, winds up for (total − fly) seconds, leaps onto the spot over `jumpAttackFlyDuration`
// and on landing hurts the player if the player is still closer than `attackDistance`.
//
// Caught by the sphere (GetHit) it goes limp as a ragdoll and gets up again once it lies
// on a platform; thrown (TakeDamage) it flashes and loses health; at 0 it dies (Die),
// which pays a coin and may win the level, and the whole enemy is removed five seconds
// later. A dead enemy stays dead: nothing scheduled before its death stands it up again.
//
// The component sits on the enemy's body object, two levels below the enemy instance's
// root, next to CharMovement, CharAnimator, its rigid body and capsule. The body's bones
// are the ragdoll's parts. While the body is alive the parts are kinematic bodies that
// follow the animated bones with their colliders switched off, so they never push the
// capsule they stand in (and cost nothing); while limp their colliders are on and solid,
// and the capsule becomes a kinematic trigger that follows the limp body (it still tells
// when the body lies on a platform).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/assets/ResourceFields.h"
#include "engine/core/Fields.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/core/EnemySO.h"
#include "game/enemies/EnemyState.h"

namespace game {

class CharAnimator;
class CharMovement;
class DamageZoneController;
class HoverPlatformController;

class Enemy final : public engine::Component {
public:
    // How far below the level's floor (the lowest platform top) an enemy may sink before
    // it is put back: on an arena whose floor is at 0, Y -0.03.
    static constexpr float FLOOR_MARGIN = 0.03f;
    // While limp the body object hangs this far below its snap target.
    static constexpr float SNAP_DROP = 0.6f;
    static constexpr float RESET_ATTACK_DELAY = 5.0f;
    static constexpr float REMOVE_DELAY = 5.0f;
    static constexpr float GET_UP_DELAY = 0.5f;
    static constexpr float HIT_WINDOW = 0.1f;
    // A limp body whose hips move slower than this lies still (it may get up).
    static constexpr float STILL_SPEED = 1.5f;
    // Damage of one landing, inclusive.
    static constexpr int MIN_DAMAGE = 50;
    static constexpr int MAX_DAMAGE = 99;

    // Tuning, set in the enemy template.
    float jumpAttackDistance = 5.0f;
    float jumpAttackTotalDuration = 2.0f;  // wind-up plus flight; the zone's growth time
    float jumpAttackFlyDuration = 0.8f;
    float attackDistance = 1.3f;

    std::string enemyName;
    // The type's settings; given by the spawner before the start-up reads them.
    engine::Res<EnemySO> enemySettings;
    engine::Ref<engine::Rigidbody> rigidBody;
    engine::Ref<CharAnimator> animator;
    engine::Ref<CharMovement> movement;
    engine::Ref<engine::SkinnedMeshRenderer> skin;
    // A point in the enemy's middle, tracked by its off-screen arrow; destroyed at death.
    engine::Ref<engine::SceneNode> centerPosition;
    engine::Ref<engine::SceneNode> enemyTarget;
    engine::Ref<DamageZoneController> activeDamageZone;
    bool isPreparingToJumpAttack = false;
    bool isOnPlatform = false;
    engine::Ref<engine::Ragdoll> ragdoll;
    EnemyState state = EnemyState::Idle;
    bool justGotHit = false;
    // The ragdoll part the body object follows while limp.
    engine::Ref<engine::SceneNode> snapTarget;
    bool getUpDelay = false;
    engine::Ref<HoverPlatformController> myPlatform;
    bool isDead = false;
    // The level's pace for this enemy (its animation speed, pacing its attack), in place
    // of its type's; 0 keeps the type's. Given by the spawner before the set-up.
    float paceOverride = 0.0f;
    // The pace the enemy plays at: paceOverride, else its type's animatorSpeed.
    float Pace() const;
    // Held by a sphere: from the catch until the throw (no get-up while held).
    bool heldBySphere = false;
    // The lowest Y the enemy may stand at: the level's floor less FLOOR_MARGIN (set up
    // with the enemy; -0.03 until then and on an arena whose floor is at 0).
    float minY = -FLOOR_MARGIN;

    // The top of the lowest platform under `world`, or 0 when there is none.
    static float LowestPlatformTop(const engine::SceneObject& world);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnAnimationEvent(std::string_view name, int intParameter) override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionStay(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Settings (DefaultEnemy when none came), name label, components, size, colour and
    // pop-in, idle pose, the hovering platform below and the target.
    void SetupEnemy();
    // The hovering platform straight below, if any (the nearest one); none when the
    // enemy stands on anything else. Looked up again at every attack: a platform the
    // enemy was thrown off stays where it is.
    void CheckHoveringPlatform();
    // Starts a jump attack when the player is closer than jumpAttackDistance and the
    // level lets this enemy leap now (past the start grace, inside the play view, the
    // attack token free: GameplayManager::MayBeginLeap); it then holds the token until
    // it lands, is caught, dies or is reset.
    void TryJumpAttack();
    // The jump attack itself, at the player wherever it stands: the zone under it, the
    // wind-up, then the leap.
    void StartJumpAttack();
    // The landing height under `p`: the top of the platform the player stands on (the
    // highest platform hit not above the feet), else the highest one, else 0.
    float GetJumpY(engine::Vec3 p);
    // The timed safety reset, five seconds after an attack began: back to Idle (a dead
    // enemy stays as it is).
    void ResetAttack();
    // The take-off and landing events of the jump-attack clip.
    void JumpAttackStarted();
    void JumpAttackEnded();
    // Hurts the player (50 to 99) when closer than attackDistance; the last hit loses.
    void TryDamagePlayer();
    // Caught by the sphere: limp, state Explode.
    void GetHit();
    // Thrown by the sphere: flashes and loses health; at 0 it dies.
    void TakeDamage(int dmg);
    // Dies once: pays a coin through the gameplay manager, removed five seconds later.
    void Die();
    // Alive again half a second from now, unless one is pending or the enemy is dead.
    // When the half second is up it looks again: a body held by a sphere, or one no
    // longer lying on a platform (thrown meanwhile), stays limp until its next contact.
    void GetUp();

    // The instance's root (two levels above the body object).
    engine::SceneObject& Root() const;

    static void Reflect(engine::Fields<Enemy>& f) {
        f.Add("jumpAttackDistance", &Enemy::jumpAttackDistance)
            .Add("jumpAttackTotalDuration", &Enemy::jumpAttackTotalDuration)
            .Add("jumpAttackFlyDuration", &Enemy::jumpAttackFlyDuration)
            .Add("attackDistance", &Enemy::attackDistance)
            .Add("enemyName", &Enemy::enemyName)
            .Add("enemySettings", &Enemy::enemySettings)
            .Add("centerPosition", &Enemy::centerPosition)
            .Add("ragdoll", &Enemy::ragdoll)
            .Add("snapTarget", &Enemy::snapTarget)
            .Method("ResetAttack", &Enemy::ResetAttack);
    }

private:
    engine::Routine StartUp();
    void ReleaseAttackToken();
    // The limp body's hips are (nearly) at rest.
    bool LyingStill() const;
    // Limp (parts solid, capsule a kinematic trigger) or alive (parts kinematic
    // triggers, capsule solid and dynamic).
    void SetLimp(bool limp);
    void SetBodyConstraints(engine::Freeze constraints);
    // Whether the capsule passes through the player's character (from a leap's take-off
    // until the enemy stands again and the two are apart).
    void IgnorePlayer(bool ignore);
    bool ignoringPlayer_ = false;
    bool solidWhenApart_ = false;  // standing again: solid once the character is clear
    void DestroyDamageZone();
    bool IsPlatform(const engine::Collider* c) const;
    void PlatformBegins();
    void PlatformContinues();
    void PlatformEnds();
    void ForEachSkin(float to, float seconds);
    engine::Ref<engine::Collider> capsule_;
    std::vector<engine::Ref<engine::Collider>> partColliders_;
    bool partsFound_ = false;
    void FindParts();
};

}  // namespace game
