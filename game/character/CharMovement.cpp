#include "game/character/CharMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/audio/AudioManager.h"
#include "game/character/CharAnimator.h"
#include "game/character/HPBarController.h"
#include "game/core/AnimationManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"

#include "game/enemies/Enemy.h"

namespace game {

namespace {
constexpr float FALL_LIMIT_Y = -5.0f;
constexpr float TURN_RATE = 10.0f;  // slerp factor per second
constexpr float JUMP_GRACE = 0.25f;
// A contact whose normal leans less than this upwards or downwards is a wall (steps the
// capsule can climb lean more).
constexpr float WALL_NORMAL_Y = 0.3f;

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

void CharMovement::Update() {
    if (HPBarController* bar = charHp.Get())
        bar->Node().SetPosition(Node().Position() + engine::Vec3(0.0f, bar->posOffset, 0.0f));
    if (LevelInPlay() && Node().Position().y < FALL_LIMIT_Y) FellOut();
}

void CharMovement::MoveTowards(bool isMoving, float xAxis) {
    velocity = rigidBody->Velocity();
    const bool grounded = isOnPlatform && !justJumped;
    if (justGotDamage) {
        animator->SetAnimation(AnimationType::GetHit, -1, true, false, false);
        velocity = engine::Vec3(0.0f);
    } else if (isMoving) {
        if (isPlayer && grounded) audioManager()->PlayFootSteps();
        velocity.x = xAxis > 0 ? moveSpeed : -moveSpeed;
        if (wallSide_ == (xAxis > 0 ? 1 : -1)) velocity.x = 0.0f;  // blocked: slide, don't cling
        if (grounded) animator->SetAnimation(AnimationType::Run, -1, true, true, false);
        rotation = xAxis > 0 ? 90.0f : -90.0f;
        const engine::Quat target = engine::AngleAxis(rotation, engine::Vec3(0, 1, 0));
        const float t = std::clamp(Time().deltaTime * TURN_RATE, 0.0f, 1.0f);
        Node().SetRotation(glm::slerp(Node().Rotation(), target, t));
    } else {
        if (isPlayer) audioManager()->StopFootSteps();
        velocity.x = 0.0f;
        if (grounded) animator->SetAnimation(AnimationType::Idle, -1, true, true, false);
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
    audioManager()->PlaySfx("JumpPlayer", 1.0f, false, 0.5f);
    justJumped = true;
    audioManager()->StopFootSteps();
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
}

void CharMovement::NoteWalls(const engine::Collision& c) {
    if (c.rigidbody) return;  // bodies push back; only fixed walls hold a character up
    for (const engine::ContactPoint& p : c.contacts)
        if (std::abs(p.normal.y) < WALL_NORMAL_Y) wallSide_ = p.normal.x < 0.0f ? 1 : -1;
}

void CharMovement::OnCollisionEnter(const engine::Collision& c) {
    if (IsPlatform(c)) isOnPlatform = true;
    NoteWalls(c);
}
void CharMovement::OnCollisionStay(const engine::Collision& c) {
    if (IsPlatform(c)) isOnPlatform = true;
    NoteWalls(c);
}
void CharMovement::OnCollisionExit(const engine::Collision& c) {
    if (IsPlatform(c)) isOnPlatform = false;
}

}  // namespace game
