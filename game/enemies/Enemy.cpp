#include "game/enemies/Enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTweens.h"
#include "engine/tween/TweenManager.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/character/NameController.h"
#include "game/character/NameGenerator.h"
#include "game/core/AnimationManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/SkinColors.h"
#include "game/core/Sounds.h"
#include "game/enemies/DamageZoneController.h"
#include "game/enemies/HoverPlatformController.h"

namespace game {

namespace {
// A leaper stays passable to the character until their centres are this far apart along X
// (more than the two capsules' radii).
constexpr float APART_DISTANCE = 0.9f;
constexpr const char* TEXTURE_IMPACT = "_TextureImpact";
// X and Y stay free, so a standing enemy can fall or be pushed along the level but not leave its
// plane.
constexpr engine::Freeze STANDING = engine::Freeze::PositionZ | engine::Freeze::Rotation;
constexpr float GROUND_HIT_RISE = 0.04f;
constexpr float ZONE_RISE = 0.03f;
// How far above the player's feet a platform's top may lie and still be the one it
// stands on (contact slop, slopes).
constexpr float FEET_TOLERANCE = 0.5f;

void Sfx(const char* name) {
    sounds()->PlaySfx(name, 1.0f, false, 0.5f);
}
}  // namespace

// Climbs at most two parents and stops early at the top of the tree. Die removes this object, so
// whatever wraps the enemy goes with it.
engine::SceneObject& Enemy::Root() const {
    engine::SceneNode* root = &Node();
    for (int up = 0; up < 2 && root->Parent(); ++up) root = root->Parent();
    return root->Object();
}

void Enemy::Start() {
    FindParts();
    StartRoutine(StartUp());
}

engine::Routine Enemy::StartUp() {
    // enemySettings has to be in place before SetupEnemy reads it, otherwise the default type
    // would be taken.
    co_await engine::NextFrame{};
    // By now the spawner has given the settings.
    if (!gameplayManager()->GameSettings->UsingEnemies) Scene().Destroy(Object());
    SetupEnemy();
}

// Gathers the capsule and the colliders on the ragdoll's muscles, once. SetLimp calls this too, so
// a hit that comes before Start still finds the parts.
void Enemy::FindParts() {
    if (partsFound_) return;
    partsFound_ = true;
    capsule_ = GetComponent<engine::Collider>();
    if (!ragdoll) return;
    for (const engine::Muscle& m : ragdoll->muscles) {
        if (!m.node) continue;
        for (const auto& c : m.node->Object().Components())
            if (auto* collider = dynamic_cast<engine::Collider*>(c.get()))
                partColliders_.emplace_back(collider);
    }
}

void Enemy::SetupEnemy() {
    GameplayManager& gm = *gameplayManager();
    if (!enemySettings) enemySettings = gm.enemySettings.at("DefaultEnemy");
    const EnemySO& settings = *enemySettings;
    if (gm.GameSettings->UsingEnemyNames) {
        // No two enemies of a level share a name.
        std::vector<std::string> taken;
        for (const engine::Ref<Enemy>& other : gm.enemies)
            if (other && other.Raw() != this) taken.push_back(other->enemyName);
        const std::string name = NameGenerator::Instance().GetRandomEnemyName(Scene().Random(), taken);
        engine::SceneObject& label = Scene().Instantiate(*gm.prefabs.at("NameController"), &Object());
        if (auto* controller = label.GetComponent<NameController>()) controller->SetName(name, false);
        enemyName = name;
        if (auto* m = GetComponent<CharMovement>()) m->SetNameLabel(label.Node());
    }
    rigidBody = GetComponent<engine::Rigidbody>();
    animator = GetComponent<CharAnimator>();
    movement = GetComponent<CharMovement>();
    skin = GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    movement->SetDefaultMoveSpeed(settings.defaultMoveSpeed);

    // A quicker type attacks quicker: the wind-up and the leap keep pace with its clips.
    const float pace = Pace();
    if (pace > 0.0f) {
        jumpAttackTotalDuration /= pace;
        jumpAttackFlyDuration /= pace;
    }

    // The ragdoll takes its joints from the body at its full size, then the body pops
    // in (a hair above zero, so that the capsule keeps a shape).
    engine::TweenManager& tweens = Scene().Tweens();
    engine::SceneNode& node = Node();
    node.SetLocalScale(settings.scale);
    if (ragdoll) ragdoll->Object().SetActive(true);
    auto axis = [&node, &tweens](int i, float to, float seconds) {
        tweens
            .To([&node, i] { return node.LocalScale()[i]; },
                [&node, i](float v) {
                    engine::Vec3 s = node.LocalScale();
                    s[i] = std::max(v, 0.02f);
                    node.SetLocalScale(s);
                },
                to, seconds)
            .From(0.0f)
            .SetEase(engine::Ease::OutBounce)
            .SetTarget(node);
    };
    axis(0, settings.scale.x, 0.45f);
    axis(1, settings.scale.y, 0.35f);
    axis(2, settings.scale.z, 0.25f);

    if (animator->animator) animator->animator->speed = pace;
    animator->SetAnimation(AnimationType::Idle, -1, true, false, false);
    if (skin) {
        skin->SetEnabled(true);
        SetSkinColor(*skin, settings.skinColor);
    }
    CheckHoveringPlatform();
    if (gm.player) enemyTarget = gm.player->transform;
    if (gm.world) minY = LowestPlatformTop(*gm.world) - FLOOR_MARGIN;
}

float Enemy::Pace() const {
    if (paceOverride > 0.0f) return paceOverride;
    return enemySettings ? enemySettings->animatorSpeed : 1.0f;
}

// Finds the lowest top face among the solid boxes tagged "Platform", or 0 when there are none.
// Rotation is not considered.
float Enemy::LowestPlatformTop(const engine::SceneObject& world) {
    float lowest = 0.0f;
    bool any = false;
    for (engine::BoxCollider* box : world.GetComponentsInChildren<engine::BoxCollider>()) {
        const engine::SceneObject& o = box->Object();
        if (!o.CompareTag("Platform") || box->IsTrigger()) continue;
        const engine::SceneNode& n = o.Node();
        // Centre and half height are in the box's local units, so both are scaled. A box at y 2
        // with centre 0, size 1 and scale 0.5 has its top at 2 + 0.5 * 0.5 = 2.25.
        const float top =
            n.Position().y + (box->Center().y + 0.5f * box->Size().y) * std::abs(n.LossyScale().y);
        // The first top is taken as it is. Starting the minimum from 0 would give 0 for a level
        // whose platforms all lie higher.
        lowest = any ? std::min(lowest, top) : top;
        any = true;
    }
    return lowest;
}

void Enemy::CheckHoveringPlatform() {
    myPlatform.Reset();
    const engine::Vec3 from = Node().Position() + engine::Vec3(0.0f, 1.0f, 0.0f);
    std::vector<engine::RaycastHit> hits = Scene().Physics().RaycastAll(from, {0, -1, 0});
    // The query gives its hits in no fixed order: the nearest platform is the one below.
    std::sort(hits.begin(), hits.end(), [](const engine::RaycastHit& a, const engine::RaycastHit& b) {
        return a.distance < b.distance;
    });
    for (const engine::RaycastHit& hit : hits) {
        engine::SceneObject& o = hit.collider->Object();
        if (!o.CompareTag("Platform")) continue;
        if (hit.point.y > from.y - 1.0f + FEET_TOLERANCE) continue;  // overhead, not underfoot
        // The nearest platform below is the one stood on: a hovering one, or none.
        if (auto* hover = o.GetComponentInParent<HoverPlatformController>()) myPlatform = hover;
        return;
    }
}

void Enemy::Update() {
    engine::SceneNode& node = Node();
    engine::Vec3 p = node.Position();
    if (p.y < minY) node.SetPosition({p.x, minY, p.z});
    // While limp, the ragdoll leads and this node follows, which keeps the capsule's trigger near
    // the body so that platform contact can start GetUp. This position is written after the floor
    // limit above and replaces it.
    if (ragdoll && ragdoll->IsLimp() && snapTarget) {
        // A limp part's node is placed from its body late in the frame: the body's own
        // pose is the current one.
        const engine::Rigidbody* part = snapTarget->Object().GetComponent<engine::Rigidbody>();
        const engine::Vec3 s = part ? part->Position() : snapTarget->Position();
        node.SetPosition({s.x, s.y - SNAP_DROP, 0.0f});
    }
}

// Drives facing and the start of attacks. Lifting the collision ignore comes before the state
// checks, so it also happens for an enemy that has won or died.
void Enemy::FixedUpdate() {
    // Solid to the character again once the two stand apart: set solid while they overlap,
    // the push that parts them could shove the character onto a trap.
    if (ignoringPlayer_ && solidWhenApart_ && enemyTarget &&
        std::abs(enemyTarget->Position().x - Node().Position().x) > APART_DISTANCE)
        IgnorePlayer(false);
    if (state == EnemyState::Win || state == EnemyState::Dead) return;
    const engine::Ref<GameplayManager> gm = gameplayManager();
    if (!gm || gm->gameState != GameState::InGame) return;
    if (!movement) return;  // not set up yet
    if (state == EnemyState::Idle || isPreparingToJumpAttack) {
        // Once a zone exists the enemy faces the landing spot, not the player, who may have moved
        // on.
        if (activeDamageZone)
            movement->LookTowards(activeDamageZone->Node().Position());
        else if (enemyTarget)
            movement->LookTowards(enemyTarget->Position());
    }
    if (state == EnemyState::Idle) {
        if (!isOnPlatform || isDead) return;
        TryJumpAttack();
    }
    // In the air no new direction is chosen; the body just goes on with the turn it has begun.
    if (state == EnemyState::JumpAttack && !isPreparingToJumpAttack) movement->UpdateRotation();
}

void Enemy::TryJumpAttack() {
    if (!enemyTarget) return;
    if (ragdoll && ragdoll->IsLimp()) return;  // a limp body does not leap
    if (!(glm::distance(Node().Position(), enemyTarget->Position()) < jumpAttackDistance)) return;
    if (!gameplayManager()->MayBeginLeap(*this)) return;
    StartJumpAttack();
}

void Enemy::StartJumpAttack() {
    if (!enemyTarget) return;
    gameplayManager()->TakeAttackToken(*this);
    DestroyDamageZone();
    state = EnemyState::JumpAttack;
    SetBodyConstraints(engine::Freeze::All);
    isPreparingToJumpAttack = true;
    // The platform it stands on now, not the one it was spawned on.
    CheckHoveringPlatform();
    if (myPlatform) myPlatform->PlatformFly(1);
    CancelInvoke("ResetAttack");
    Invoke("ResetAttack", RESET_ATTACK_DELAY);
    animator->SetAnimation(AnimationType::JumpStart, -1, true, true, false);

    GameplayManager& gm = *gameplayManager();
    const engine::Vec3 p = enemyTarget->Position();
    const float y = GetJumpY(p);
    engine::SceneObject& zone = Scene().Instantiate(*gm.prefabs.at("DamageZone"), {p.x, y + ZONE_RISE, p.z},
                                                    engine::QuatIdentity(), &*gm.world);
    activeDamageZone = zone.GetComponentInChildren<DamageZoneController>();
    if (activeDamageZone) activeDamageZone->duration = jumpAttackTotalDuration;

    animManager()->CallAfter(
        [self = engine::Ref<Enemy>(this)] {
            if (!self) return;
            self->isPreparingToJumpAttack = false;
            if (self->state == EnemyState::JumpAttack)
                self->animator->SetAnimation(AnimationType::JumpAttack, -1, true, false, false);
        },
        jumpAttackTotalDuration - jumpAttackFlyDuration);
}

// Gives the height of the platform top under the player. The ray runs from y 30 down to y -2, so
// tops outside that range are not found.
float Enemy::GetJumpY(engine::Vec3 p) {
    const std::vector<engine::RaycastHit> hits =
        Scene().Physics().RaycastAll({p.x, 30.0f, p.z}, {0, -1, 0}, 32.0f);
    // The hits come in no fixed order; under a ledge the player stands on the lower
    // platform, so the spot is the highest top that is not above the feet.
    float under = -1e9f, highest = -1e9f;
    bool any = false, anyUnder = false;
    for (const engine::RaycastHit& hit : hits) {
        if (!hit.collider->Object().CompareTag("Platform")) continue;
        any = true;
        highest = std::max(highest, hit.point.y);
        // With feet at 1.0 the limit is 1.5: of the tops 0, 1.2 and 4, the first two qualify and
        // 1.2 is returned.
        if (hit.point.y <= p.y + FEET_TOLERANCE) {
            anyUnder = true;
            under = std::max(under, hit.point.y);
        }
    }
    // If every top is above the feet the highest is used, and 0 if the ray meets no platform.
    if (anyUnder) return under;
    return any ? highest : 0.0f;
}

void Enemy::ResetAttack() {
    // A corpse does not stand up again.
    if (state == EnemyState::Dead || isDead) return;
    ReleaseAttackToken();
    state = EnemyState::Idle;
    animator->SetAnimation(AnimationType::Idle, -1, true, false, false);
    SetBodyConstraints(STANDING);
}

void Enemy::ReleaseAttackToken() {
    if (const engine::Ref<GameplayManager> flow = gameplayManager()) flow->ReleaseAttackToken(*this);
}

void Enemy::OnAnimationEvent(std::string_view name, int) {
    if (name == "JumpAttackStarted") JumpAttackStarted();
    if (name == "JumpAttackEnded") JumpAttackEnded();
}

// Takes off towards the zone. A hit during the wind-up has already removed the zone, and then
// there is no shout and no leap.
void Enemy::JumpAttackStarted() {
    if (state == EnemyState::Dead) {
        DestroyDamageZone();
        return;
    }
    if (myPlatform) myPlatform->PlatformFly(2);
    if (activeDamageZone) {
        Sfx("JumpShout");
        // In flight the body is moved, not pushed: it passes through the character (a body
        // set down on it would press it into the ground it stands on) until it stands again.
        IgnorePlayer(true);
        Scene().Tweens().Jump(Node(), activeDamageZone->Node().Position(), 0.1f, 1, jumpAttackFlyDuration);
    }
}

void Enemy::JumpAttackEnded() {
    if (state == EnemyState::Dead) return;
    ReleaseAttackToken();  // landed: another enemy may leap
    TryDamagePlayer();
    DestroyDamageZone();
    Sfx("GroundHit");
    GameplayManager& gm = *gameplayManager();
    const float turn = Scene().Random().Range(-360.0f, 360.0f);
    engine::SceneObject& effect = Scene().Instantiate(
        *gm.prefabs.at("GroundHitEffect"), Node().Position() + engine::Vec3(0, GROUND_HIT_RISE, 0),
        engine::AngleAxis(turn, engine::Vec3(0, 1, 0)), &*gm.world);
    engine::Ref<engine::SceneObject> dust(effect);
    engine::Scene* scene = &Scene();
    scene->Tweens()
        .MoveY(effect.Node(), effect.Node().Position().y - 0.35f, 1.0f)
        .SetDelay(2.0f)
        .SetTarget(effect)
        .OnComplete([scene, dust] {
            if (dust) scene->Destroy(*dust);
        });
    animManager()->CallAfter(
        [self = engine::Ref<Enemy>(this)] {
            if (!self || self->state != EnemyState::JumpAttack) return;
            self->state = EnemyState::Idle;
            self->animator->SetAnimation(AnimationType::Idle, -1, true, false, false);
            self->SetBodyConstraints(STANDING);
        },
        1.0f);
}

void Enemy::TryDamagePlayer() {
    if (!enemyTarget) return;
    if (!(glm::distance(Node().Position(), enemyTarget->Position()) < attackDistance)) return;
    CharMovement* target = enemyTarget->Object().GetComponent<CharMovement>();
    if (!target) return;
    target->justGotDamage = true;
    const int damage = Scene().Random().Range(MIN_DAMAGE, MAX_DAMAGE);
    gameplayManager()->HapticPulse(GameplayManager::HIT_PULSE_STRENGTH, GameplayManager::HIT_PULSE_SECONDS);
    if (target->charHp && target->charHp->GetHit(damage)) {
        gameplayManager()->Lose();
        return;
    }
    animManager()->CallAfter(
        [stunned = engine::Ref<CharMovement>(target)] {
            if (stunned) stunned->justGotDamage = false;
        },
        1.0f);
}

void Enemy::GetHit() {
    if (state == EnemyState::Dead) return;
    state = EnemyState::Explode;
    // A caught enemy's attack is over: its safety reset would stand a limp body up
    // into a leap, and its token goes to the others.
    CancelInvoke("ResetAttack");
    ReleaseAttackToken();
    DestroyDamageZone();
    justGotHit = true;
    SetLimp(true);
    animator->SetAnimation(AnimationType::GetHit, -1, true, true, false);
    animManager()->CallAfter(
        [self = engine::Ref<Enemy>(this)] {
            if (!self) return;
            Sfx("GetHitEnemy");
            self->justGotHit = false;
        },
        HIT_WINDOW);
}

void Enemy::ForEachSkin(float to, float seconds) {
    for (engine::SkinnedMeshRenderer* r : Object().GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        engine::TweenFloat(Scene().Tweens(), *r, TEXTURE_IMPACT, to, seconds).From(0.0f);
}

// The impact effect shows even without a health bar, but only a bar that reports itself empty
// leads to Die.
void Enemy::TakeDamage(int dmg) {
    ForEachSkin(1.0f, 0.2f);
    if (movement && movement->charHp && movement->charHp->GetHit(dmg)) Die();
}

void Enemy::Die() {
    if (state == EnemyState::Dead || isDead) return;
    ForEachSkin(0.85f, 0.5f);
    if (centerPosition) Scene().Destroy(centerPosition->Object());
    isDead = true;
    Sfx("Death");
    state = EnemyState::Dead;
    ReleaseAttackToken();
    Scene().Tweens().Kill(Node());
    if (capsule_) capsule_->SetEnabled(false);
    SetLimp(true);
    if (animator) animator->SetAnimation(AnimationType::Death, -1, true, true, false);
    Node().SetRotation(engine::QuatIdentity());
    SetBodyConstraints(engine::Freeze::PositionX | engine::Freeze::PositionZ | engine::Freeze::Rotation);
    if (movement && movement->charHp) Scene().Destroy(movement->charHp->Object());
    DestroyDamageZone();
    gameplayManager()->HandleEnemyDeath(this);
    animManager()->CallAfter(
        [self = engine::Ref<Enemy>(this)] {
            if (self) self->Scene().Destroy(self->Root());
        },
        REMOVE_DELAY);
}

void Enemy::GetUp() {
    if (getUpDelay) return;
    getUpDelay = true;
    animManager()->CallAfter(
        [self = engine::Ref<Enemy>(this)] {
            if (!self) return;
            self->getUpDelay = false;
            // Death came while the get-up was pending: it stays down.
            if (self->state == EnemyState::Dead || self->isDead) return;
            // Looked at again: held in a sphere, or thrown off the ground meanwhile, the
            // body stays limp; its next contact with a platform tries again.
            if (self->heldBySphere || !self->isOnPlatform || !self->LyingStill()) return;
            if (!self->ragdoll || !self->ragdoll->IsLimp()) return;
            self->state = EnemyState::Idle;
            self->SetLimp(false);
        },
        GET_UP_DELAY);
}

bool Enemy::LyingStill() const {
    const engine::Rigidbody* hips = snapTarget ? snapTarget->Object().GetComponent<engine::Rigidbody>() : nullptr;
    return !hips || glm::length(hips->Velocity()) < STILL_SPEED;
}

void Enemy::SetLimp(bool limp) {
    FindParts();
    // The parts' shapes are in the world only while they carry the body: alive, the
    // animation places the bones and nothing needs to touch them.
    for (const engine::Ref<engine::Collider>& c : partColliders_)
        if (c) c->SetEnabled(limp);
    if (ragdoll) ragdoll->SetState(limp ? engine::RagdollState::Dead : engine::RagdollState::Alive);
    if (ragdoll && limp) ragdoll->WakeUp();  // caught again while lying at rest
    // The capsule follows the limp body instead of standing in its way.
    if (capsule_) capsule_->SetTrigger(limp);
    solidWhenApart_ = true;
    if (!rigidBody) rigidBody = GetComponent<engine::Rigidbody>();
    if (rigidBody) {
        rigidBody->SetKinematic(limp);
        if (!limp) rigidBody->SetVelocity(engine::Vec3(0.0f));
    }
}

void Enemy::SetBodyConstraints(engine::Freeze constraints) {
    if (!rigidBody) rigidBody = GetComponent<engine::Rigidbody>();
    if (rigidBody) rigidBody->SetConstraints(constraints);
    // Freeze::All is used for the attack alone, so any other value means the leap is over and the
    // collision may return.
    if (constraints != engine::Freeze::All) solidWhenApart_ = true;  // standing again
}

// Switches collision between capsule and player. ignoringPlayer_ changes only after the physics
// world has been told, so if the player is missing FixedUpdate tries again in a later step.
void Enemy::IgnorePlayer(bool ignore) {
    // Comes before the early return: a second leap may begin while the player is still ignored
    // from the first, and it must not become solid in flight.
    if (ignore) solidWhenApart_ = false;
    if (ignoringPlayer_ == ignore || !capsule_) return;
    const engine::Ref<GameplayManager> gm = gameplayManager();
    engine::Collider* player =
        gm && gm->player && gm->player->gameObject ? gm->player->gameObject->GetComponent<engine::Collider>() : nullptr;
    if (!player) return;
    Scene().Physics().IgnoreCollision(*capsule_, *player, ignore);
    ignoringPlayer_ = ignore;
}

void Enemy::DestroyDamageZone() {
    if (activeDamageZone) Scene().Destroy(activeDamageZone->Object());
    // Destroyed objects last until the frame's end. Clearing the reference now keeps later code in
    // this frame from facing or leaping at the old zone.
    activeDamageZone.Reset();
}

bool Enemy::IsPlatform(const engine::Collider* c) const {
    return c && c->Object().CompareTag("Platform");
}

void Enemy::PlatformBegins() {
    isOnPlatform = true;
}

// Runs for as long as contact lasts, and is what brings a limp, living enemy back on its feet once
// the hit window is over.
void Enemy::PlatformContinues() {
    const bool dead = state == EnemyState::Dead && isDead;
    if (!dead && ragdoll && ragdoll->IsLimp() && !justGotHit) GetUp();
    isOnPlatform = true;
}

void Enemy::PlatformEnds() {
    // If the enemy touches two platforms and leaves one, this clears the flag, and the next stay
    // contact with the other sets it again.
    isOnPlatform = false;
}

void Enemy::OnCollisionEnter(const engine::Collision& c) {
    if (IsPlatform(c.collider)) PlatformBegins();
}
void Enemy::OnCollisionStay(const engine::Collision& c) {
    if (IsPlatform(c.collider)) PlatformContinues();
}
void Enemy::OnCollisionExit(const engine::Collision& c) {
    if (IsPlatform(c.collider)) PlatformEnds();
}
// While limp the capsule is a trigger: its overlaps with platforms are its contacts.
// Only the capsule's own overlaps count, never those of the body parts.
void Enemy::OnTriggerEnter(engine::Collider& other) {
    if (capsule_ && capsule_->IsTrigger() && IsPlatform(&other)) PlatformBegins();
}
void Enemy::OnTriggerStay(engine::Collider& other) {
    if (capsule_ && capsule_->IsTrigger() && IsPlatform(&other)) PlatformContinues();
}
void Enemy::OnTriggerExit(engine::Collider& other) {
    if (capsule_ && capsule_->IsTrigger() && IsPlatform(&other)) PlatformEnds();
}

}  // namespace game
