#include "game/character/CharMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/character/CharAnimator.h"
#include "game/character/HPBarController.h"
#include "game/core/AnimationManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"

#include "game/core/Sounds.h"
#include "game/enemies/Enemy.h"

namespace game {

namespace {
constexpr float FALL_LIMIT_Y = -5.0f;
constexpr float TURN_RATE = 10.0f;  // slerp factor per second
constexpr float JUMP_GRACE = 0.25f;
// A contact whose normal leans less than this upwards or downwards is a wall (steps the
// capsule can climb lean more).
constexpr float WALL_NORMAL_Y = 0.3f;
// A contact whose normal leans more than this upwards holds the character up.
constexpr float STANDING_NORMAL_Y = 0.5f;
// Units per second at which a character standing on another's head slides off it.
constexpr float SHED_SPEED = 2.5f;
// Closer than this along X to the head's centre, the character slides the way it faces.
constexpr float HEAD_CENTRE = 0.02f;

bool IsPlatform(const engine::Collision& c) {
    return c.collider && c.Object().CompareTag("Platform");
}
}  // namespace

bool CharMovement::LevelInPlay() {
    // A character outside any level (no gameplay manager) is never in play.
    const engine::Ref<GameplayManager> flow = gameplayManager();
    return flow && flow->gameState == GameState::InGame;
}

void CharMovement::FellOut() {
    if (isPlayer) {
        gameplayManager()->Lose();
        return;
    }
    // An enemy thrown out of the arena dies (once: Die ignores a second call), so the
    // level can still be won by its kills.
    if (Enemy* enemy = GetComponent<Enemy>()) enemy->Die();
}

void CharMovement::Awake() {
    // Found at creation, so that a command in the character's first frame finds them.
    rigidBody = GetComponent<engine::Rigidbody>();
    animator = GetComponent<CharAnimator>();
}

void CharMovement::Start() {
    moveSpeed = defaultMoveSpeed;
    if (animator) animator->SetAnimation(AnimationType::MainMenuIdle, -1, true, false, false);
    UpdateRotation();
}

void CharMovement::SetNameLabel(engine::SceneNode& label) {
    nameLabel = label;
    nameLabelRestY = label.LocalPosition().y;
}

void CharMovement::Update() {
    if (HPBarController* bar = charHp.Get())
        bar->Node().SetPosition(Node().Position() + engine::Vec3(labelShift, bar->posOffset + labelLift, 0.0f));
    if (engine::SceneNode* label = nameLabel.Get()) {
        // The label is a child: its local height is in the character's (scaled) units.
        const float scale = Node().LossyScale().y;
        const float y = nameLabelRestY + (scale != 0.0f ? labelLift / scale : 0.0f);
        const engine::Vec3 local = label->LocalPosition();
        if (local.y != y) label->SetLocalPosition(engine::Vec3(local.x, y, local.z));
        // Sideways in world X (the character turns, its children with it).
        const engine::Vec3 at = label->Position();
        const float x = Node().Position().x + labelShift;
        if (at.x != x) label->SetPosition(engine::Vec3(x, at.y, at.z));
    }
    if (LevelInPlay() && Node().Position().y < FALL_LIMIT_Y) FellOut();
}

void CharMovement::MoveTowards(bool isMoving, float xAxis) {
    velocity = rigidBody->Velocity();
    const bool grounded = isOnPlatform && !justJumped;
    if (justGotDamage) {
        animator->SetAnimation(AnimationType::GetHit, -1, true, false, false);
        velocity = engine::Vec3(0.0f);
    } else if (isMoving) {
        if (isPlayer && grounded) sounds()->PlayFootSteps();
        velocity.x = xAxis > 0 ? moveSpeed : -moveSpeed;
        if (wallSide_ == (xAxis > 0 ? 1 : -1)) velocity.x = 0.0f;  // blocked: slide, don't cling
        if (grounded) animator->SetAnimation(AnimationType::Run, -1, true, true, false);
        rotation = xAxis > 0 ? 90.0f : -90.0f;
        const engine::Quat target = engine::AngleAxis(rotation, engine::Vec3(0, 1, 0));
        const float t = std::clamp(Time().deltaTime * TURN_RATE, 0.0f, 1.0f);
        Node().SetRotation(glm::slerp(Node().Rotation(), target, t));
    } else {
        if (isPlayer) sounds()->StopFootSteps();
        velocity.x = 0.0f;
        if (grounded) animator->SetAnimation(AnimationType::Idle, -1, true, true, false);
        // Nobody stands on a head: it sheds the character to one side.
        if (headSide_ != 0) velocity.x = float(headSide_) * SHED_SPEED;
    }
    rigidBody->SetVelocity(velocity);
}

void CharMovement::LookTowards(engine::Vec3 pos) {
    rotation = pos.x - Node().Position().x > 0 ? 90.0f : -90.0f;
    UpdateRotation();
}

void CharMovement::UpdateRotation() {
    Node().SetRotation(engine::AngleAxis(rotation, engine::Vec3(0, 1, 0)));
}

void CharMovement::Jump(float jumpHeight) {
    animManager()->CallAfter(
        [self = engine::Ref<CharMovement>(this)] {
            if (self) self->justJumped = false;
        },
        JUMP_GRACE);
    sounds()->PlaySfx("JumpPlayer", 1.0f, false, 0.5f);
    justJumped = true;
    sounds()->StopFootSteps();
    animator->SetAnimation(AnimationType::Jump, -1, true, false, false);
    const float g = Scene().Physics().Gravity().y;
    velocity.y += std::sqrt(-2.0f * g * jumpHeight);
    rigidBody->SetVelocity(velocity);
}

void CharMovement::SetDefaultMoveSpeed(float speed) {
    defaultMoveSpeed = speed;
    moveSpeed = speed;
}

void CharMovement::FixedUpdate() {
    wallSide_ = 0;
    headSide_ = 0;
    headDistance_ = 0.0f;
}

void CharMovement::NoteHeads(const engine::Collision& c) {
    if (!c.rigidbody) return;
    CharMovement* other = c.Object().GetComponentInParent<CharMovement>();
    if (!other || other == this) return;
    for (const engine::ContactPoint& p : c.contacts) {
        if (p.normal.y < STANDING_NORMAL_Y) continue;
        const float dx = Node().Position().x - other->Node().Position().x;
        // On the very top: the way it faces.
        const int side = std::abs(dx) > HEAD_CENTRE ? (dx > 0.0f ? 1 : -1) : (rotation >= 0.0f ? 1 : -1);
        // The nearest head under the character decides where it slides.
        if (headSide_ == 0 || std::abs(dx) < headDistance_) {
            headSide_ = side;
            headDistance_ = std::abs(dx);
        }
        // And the one under it gives way: between two heads the character drops through.
        if (engine::Rigidbody* body = other->rigidBody.Get(); body && !body->IsKinematic()) {
            engine::Vec3 v = body->Velocity();
            v.x = -float(side) * SHED_SPEED;
            body->SetVelocity(v);
        }
        return;
    }
}

void CharMovement::NoteWalls(const engine::Collision& c) {
    if (c.rigidbody) return;  // bodies push back; only fixed walls hold a character up
    for (const engine::ContactPoint& p : c.contacts)
        if (std::abs(p.normal.y) < WALL_NORMAL_Y) wallSide_ = p.normal.x < 0.0f ? 1 : -1;
}

void CharMovement::OnCollisionEnter(const engine::Collision& c) {
    if (IsPlatform(c)) isOnPlatform = true;
    NoteWalls(c);
    NoteHeads(c);
}
void CharMovement::OnCollisionStay(const engine::Collision& c) {
    if (IsPlatform(c)) isOnPlatform = true;
    NoteWalls(c);
    NoteHeads(c);
}
void CharMovement::OnCollisionExit(const engine::Collision& c) {
    if (IsPlatform(c)) isOnPlatform = false;
}

}  // namespace game
