#include "game/character/CharCaster.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioTweens.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/character/CharAnimator.h"
#include "game/character/KirbySphereController.h"
#include "game/core/AnimationManager.h"
#include "game/core/Cameras.h"
#include "game/core/GameplayManager.h"
#include "game/core/HitStop.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/Sounds.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyPointer.h"

namespace game {

namespace {
constexpr float HINT_FADE = 0.5f;
constexpr float MIN_DISTANCE = 0.00001f;

void Sfx(const char* name) {
    if (engine::Ref<Sounds> audio = sounds()) audio->PlaySfx(name, 1.0f, false, 0.5f);
}

// Without a gameplay manager the answer is false, so a character outside any level counts as not
// in play.
bool InPlay() {
    const engine::Ref<GameplayManager> gm = gameplayManager();
    return gm && gm->gameState == GameState::InGame;
}

engine::Vec3 Uniform(float s) {
    return engine::Vec3(s);
}

// The body of a ragdoll part: the one the ragdoll found, else the one on its bone.
engine::Rigidbody* PartBody(const engine::Muscle& m) {
    if (m.rigidbody) return m.rigidbody.Get();
    return m.node ? m.node->Object().GetComponent<engine::Rigidbody>() : nullptr;
}

// Points closer than MIN_DISTANCE give a zero vector instead of a division by almost nothing, so
// callers must accept a result that has no direction.
engine::Vec3 Towards(engine::Vec3 from, engine::Vec3 to) {
    const engine::Vec3 d = to - from;
    const float length = glm::length(d);
    return length > MIN_DISTANCE ? d / length : engine::Vec3(0.0f);
}
// The pull of a caught part: towards the centre at PULL_SPEED, but no faster than its
// drag brings it to rest there (under drag d a part launched at v travels v / d), so
// the body gathers in the sphere instead of shooting through it.
engine::Vec3 PullTowards(engine::Vec3 part, engine::Vec3 centre) {
    const float distance = glm::distance(part, centre);
    // A part 2 units away starts at 2 × 20 = 40, and one 5 units away at 100. The cap of 300 takes
    // over beyond 15 units.
    const float speed = std::min(CharCaster::PULL_SPEED, distance * CharCaster::CAUGHT_DRAG);
    return Towards(part, centre) * speed;
}
}  // namespace

int32_t CharCaster::SphereDamage(float attackScale) {
    // Each step rounded to single precision, as the game has always counted it.
    volatile float damage = attackScale * 8.0f;
    // The volatile variable forces the first product to be stored before this one, so the two
    // factors cannot be merged into a single 12. A scale of 0.3 goes to 2.4, then 3.6, and returns
    // 3.
    damage = damage * 1.5f;
    return int32_t(damage);
}

void CharCaster::Start() {
    animator = GetComponent<CharAnimator>();
    // A burst's catch sorted without growing the lists.
    overlaps_.reserve(64);
    caught_.reserve(16);
    // The orbs and the lines sit in the hands: the first orb and the left line on the
    // left hand, the second orb and the right line on the right one.
    engine::SceneNode* hands[2] = {Node().FindDeep("LeftHand"), Node().FindDeep("RightHand")};
    for (size_t i = 0; i < handPowerOrbs.size() && i < 2; ++i)
        if (handPowerOrbs[i] && hands[i]) handPowerOrbs[i]->Node().SetParent(hands[i], false);
    if (leftHandLine && hands[0]) leftHandLine->Node().SetParent(hands[0], false);
    if (rightHandLine && hands[1]) rightHandLine->Node().SetParent(hands[1], false);
    if (!InPlay()) FadeHint(0.0f);
    Invoke("RemindAbility", FIRST_REMINDER);
}

void CharCaster::OnDestroy() {
    // The level is over: the hint never outlives its character.
    const engine::Ref<GameplayManager> gm = gameplayManager();
    // The shared text is touched only if this character's last fade was towards visible. The
    // running fade is killed before the alpha is set, otherwise it would overwrite the zero.
    if (hintShown_ && gm && gm->useAbilityWarning) {
        Scene().Tweens().Kill(*gm->useAbilityWarning);
        gm->useAbilityWarning->color.a = 0.0f;
    }
}

void CharCaster::FadeHint(float alpha) {
    const engine::Ref<GameplayManager> gm = gameplayManager();
    if (!gm || !gm->useAbilityWarning) return;
    engine::ui::Text& hint = *gm->useAbilityWarning;
    // A fade still running is stopped first, so that two tweens do not pull the same alpha in
    // different directions.
    Scene().Tweens().Kill(hint);
    engine::ui::TweenAlpha(Scene().Tweens(), hint, alpha, HINT_FADE);
    // Records where the fade is heading, not what is visible yet. With no hint text the method has
    // already returned and the flag stays as it was.
    hintShown_ = alpha > 0.0f;
}

void CharCaster::DrawLine(engine::LineRenderer& line, engine::Vec3 end) {
    line.SetEnabled(true);
    line.useWorldSpace = true;
    if (line.PositionCount() != 2) line.SetPositionCount(2);
    // The start is read again on each call because the line's node moves with the hand, while the
    // points are in world space.
    line.SetPosition(0, line.Node().Position());
    line.SetPosition(1, end);
}

void CharCaster::Update() {
    // FadeHint(0) clears hintShown_, so the fade starts once and not again every frame.
    if (hintShown_ && !InPlay()) FadeHint(0.0f);
}

void CharCaster::LateUpdate() {
    // After the stick, the growth and the pose of this frame.
    if (engine::SceneObject* sphere = activeKirbyAttack.Get()) {
        const engine::SceneNode& node = sphere->Node();
        const engine::Vec3 centre = node.Position();
        // At scale 5 the lines end about 2.38 units left and right of the centre, along the
        // world's x axis. They stay on during the collapse, until FinishSphere clears the
        // reference.
        const float side = node.LocalScale().x / LINE_SIDE;
        if (leftHandLine) DrawLine(*leftHandLine, centre - engine::Vec3(side, 0.0f, 0.0f));
        if (rightHandLine) DrawLine(*rightHandLine, centre + engine::Vec3(side, 0.0f, 0.0f));
    } else {
        if (leftHandLine) leftHandLine->SetEnabled(false);
        if (rightHandLine) rightHandLine->SetEnabled(false);
    }
}

void CharCaster::CastTowards(float xAxis, float yAxis) {
    castDirection = {xAxis, yAxis};
    if (!isCasting && canCast && !activeKirbyAttack) {
        canCast = false;
        StartCasting();
    }
    if (engine::SceneObject* sphere = activeKirbyAttack.Get()) {
        engine::SceneNode& node = sphere->Node();
        const engine::Vec3 from = node.Position();
        engine::Vec3 p = from;
        const float dt = Time().deltaTime;
        p.x += dt * xAxis * moveSpeed;
        p.y = std::max(SPHERE_MIN_Y, p.y + dt * yAxis * moveSpeed);
        // No further than the casting view can show it beside the character.
        if (const Cameras* view = RootManager::cameras.Get())
            p = view->KeepSphereInView(from, p, Node().Position(), Cameras::ShownRadius(node.LocalScale().x));
        node.SetPosition(p);
    }
}

void CharCaster::StartCasting() {
    if (isCasting) return;
    engine::TweenManager& tweens = Scene().Tweens();
    // The pending check is dropped first, so one chain of reminders exists at a time and the next
    // check comes 6 s after this cast began.
    CancelInvoke("RemindAbility");
    Invoke("RemindAbility", REMINDER_EVERY);
    FadeHint(0.0f);
    Sfx("Effort");
    isCasting = true;

    // Tweens left on the hum are killed before its start values are set. With castTime at 2 the
    // rise lasts 6 s, longer than the default growth of 5 s, so the pitch still climbs when the
    // sphere is full.
    if (engine::AudioSource* hum = chargingSound.Get()) {
        tweens.Kill(*hum);
        hum->volume = 0.6f;
        hum->pitch = 0.0f;
        engine::TweenPitch(tweens, *hum, 2.5f, castTime * 3.0f).SetEase(engine::Ease::OutSine);
        engine::TweenVolume(tweens, *hum, 0.5f, castTime * 3.0f).SetEase(engine::Ease::OutSine);
        hum->Play();
    }
    if (animator) animator->SetAnimation(AnimationType::StartCasting, -1, true, false, false);
    for (const engine::Ref<engine::ParticleSystem>& orb : handPowerOrbs)
        if (orb) tweens.Scale(orb->Node(), 0.8f, castTime).From(0.1f).SetEase(engine::Ease::OutSine);

    // A cast needs the gameplay manager, which supplies both the sphere's template and the world
    // it is placed under.
    GameplayManager& gm = *gameplayManager();
    const engine::Vec3 at = Node().Position() + engine::Vec3(0.0f, SPHERE_RISE, 0.0f);
    engine::SceneObject& sphere =
        Scene().Instantiate(gm.Prefab("KirbyAttack"), at, engine::QuatIdentity(), gm.world.Get());
    activeKirbyAttack = &sphere;
    // Set before the growth starts, which begins from this scale. With the defaults, half the time
    // (2.5 s) gives about 0.1 + 4.9 × 0.707 = 3.56, because out-sine grows fastest at the
    // beginning; a release then deals 42 damage.
    sphere.Node().SetLocalScale(Uniform(kirbyAttackStartScale));
    // The growth ends exactly at the maximum, whatever the ease's last rounding.
    tweens.Scale(sphere.Node(), kirbyAttackMaxScale, maxScaleTime)
        .SetEase(engine::Ease::OutSine)
        .OnComplete([node = engine::Ref<engine::SceneNode>(&sphere.Node()), full = kirbyAttackMaxScale] {
            if (node) node->SetLocalScale(Uniform(full));
        });
}

void CharCaster::EndCasting() {
    // A second release finds isCasting false and does nothing, so one cast cannot burst twice.
    if (!isCasting) return;
    engine::TweenManager& tweens = Scene().Tweens();
    if (engine::AudioSource* hum = chargingSound.Get()) {
        tweens.Kill(*hum);
        hum->Stop();
    }
    isCasting = false;
    if (animator) animator->SetAnimation(AnimationType::FinishCasting, -1, true, false, false);
    for (const engine::Ref<engine::ParticleSystem>& orb : handPowerOrbs) {
        if (!orb) continue;
        // An early release can come while the orb is still growing, so that tween is killed before
        // the shrinking one starts.
        tweens.Kill(orb->Node());
        tweens.Scale(orb->Node(), 0.1f, castTime * 0.5f);
    }
    TryExplode();
}

void CharCaster::TryExplode() {
    engine::SceneObject* sphere = activeKirbyAttack.Get();
    if (!sphere) {
        animManager()->CallAfter(
            [self = engine::Ref<CharCaster>(this)] {
                if (self) self->canCast = true;
            },
            0.5f);
        return;
    }
    gameplayManager()->HapticPulse(GameplayManager::BURST_PULSE_STRENGTH,
                                   GameplayManager::BURST_PULSE_SECONDS);
    engine::TweenManager& tweens = Scene().Tweens();
    tweens.Kill(sphere->Node());
    KirbySphereController* v = sphere->GetComponent<KirbySphereController>();
    if (!v) {
        // A sphere without its picture still catches; it goes at once.
        DoFreezeAndSuckTargets();
        FinishSphere();
        return;
    }
    for (const engine::Ref<engine::SceneNode>& shell : v->expanders) {
        if (!shell) continue;
        const engine::Vec3 now = shell->LocalScale();
        tweens.Scale(*shell, now, 0.1f).From(now * 0.9f).SetEase(engine::Ease::OutBounce);
    }
    Sfx("KirbyStart");
    for (const engine::Ref<engine::SceneNode>& fader : v->scaleAndFaders) {
        if (!fader) continue;
        if (auto* particles = fader->Object().GetComponent<engine::ParticleSystem>())
            particles->StopEmitting();
        tweens.Scale(*fader, fader->LocalScale() * 2.0f, 0.1f);
    }
    if (engine::SpriteRenderer* flash = v->fadeInWhite.Get()) {
        engine::Scene* scene = &Scene();
        tweens.To([flash] { return flash->color.a; }, [flash](float a) { flash->color.a = a; }, 0.4f, 0.6f)
            .From(1.0f)
            .SetEase(engine::Ease::InQuad)
            .SetTarget(*flash)
            .OnComplete([scene, node = engine::Ref<engine::SceneNode>(&flash->Node())] {
                if (node) scene->Tweens().Scale(*node, 0.01f, 0.05f);
            });
    }
    DoFreezeAndSuckTargets();

    engine::SceneNode* core = v->shrinkers.Get();
    if (!core) {
        FinishSphere();
        return;
    }
    const engine::Vec3 c = core->LocalScale() / 1.85f;
    tweens.ShakePosition(*core, 30.0f, 0.01f, 40, 90.0f, false, false);
    engine::Ref<CharCaster> self(this);
    engine::Ref<KirbySphereController> view(v);
    tweens.Scale(*core, c, 0.01f).OnComplete([self, view, c] {
        if (!self || !view || !view->shrinkers) return;
        engine::TweenManager& t = self->Scene().Tweens();
        t.Scale(*view->shrinkers, c - c / 25.0f, 0.6f).SetEase(engine::Ease::Linear).OnComplete([self, view] {
            if (!self || !view || !view->shrinkers) return;
            for (const engine::Ref<engine::SceneNode>& shell : view->expanders)
                if (shell) shell->SetLocalScale(Uniform(0.01f));
            Sfx("KirbyEnd");
            self->Scene().Tweens().Scale(*view->shrinkers, 0.01f, 0.05f).OnComplete([self] {
                if (self) self->FinishSphere();
            });
        });
    });
}

void CharCaster::FinishSphere() {
    engine::SceneObject* sphere = activeKirbyAttack.Get();
    if (sphere) {
        GameplayManager& gm = *gameplayManager();
        engine::SceneObject& explosion = Scene().Instantiate(
            gm.Prefab("MagicExplo"), sphere->Node().Position(), engine::QuatIdentity(), gm.world.Get());
        // The explosion takes position and scale from the sphere, so it has to be made before the
        // sphere is destroyed below.
        explosion.Node().SetLocalScale(sphere->Node().LocalScale());
        // The effect is gone once its particles are.
        Scene().Destroy(explosion, 3.0f);
    }
    canCast = true;
    if (sphere) Scene().Destroy(*sphere);
    // Clearing the reference lets CastTowards start again and makes LateUpdate switch the hand
    // lines off.
    activeKirbyAttack.Reset();
}

void CharCaster::DoFreezeAndSuckTargets() {
    engine::SceneObject* sphere = activeKirbyAttack.Get();
    if (!sphere) return;
    const float attackScale = sphere->Node().LocalScale().x;
    const engine::Vec3 centre = sphere->Node().Position();
    Scene().Physics().OverlapSphere(centre, attackScale, overlaps_);
    caught_.clear();
    for (engine::Collider* collider : overlaps_) {
        engine::SceneObject& o = collider->Object();
        if (!o.CompareTag("Enemy")) continue;
        Enemy* enemy = o.GetComponent<Enemy>();
        // Only an enemy's own body is thrown, once however many of its colliders the
        // ball meets; a corpse stays where it lies.
        if (!enemy || enemy->isDead || enemy->state == EnemyState::Dead) continue;
        if (std::find(caught_.begin(), caught_.end(), enemy) != caught_.end()) continue;
        caught_.push_back(enemy);
    }
    // A catch lands with weight: a few frames of slowed time.
    if (!caught_.empty())
        if (HitStop* stop = HitStop::active.Get()) stop->Begin();
    for (Enemy* enemy : caught_) {
        enemy->GetHit();
        enemy->heldBySphere = true;
        const float side = ThrowSide(enemy->Node().Position().x, centre.x, Node().Position().x);
        Scene().Tweens().Kill(enemy->Node());
        if (enemy->animator && enemy->animator->animator)
            enemy->animator->animator->speed = CAUGHT_ANIMATOR_SPEED;
        if (enemy->ragdoll) {
            for (const engine::Muscle& m : enemy->ragdoll->muscles) {
                engine::Rigidbody* body = PartBody(m);
                if (!body) continue;
                body->drag = CAUGHT_DRAG;
                body->SetVelocity(engine::Vec3(0.0f));
                body->SetAngularVelocity(engine::Vec3(0.0f));
                const EnemyPointer* pointer =
                    m.node ? m.node->Object().GetComponent<EnemyPointer>() : nullptr;
                if (pointer && pointer->pullPart)
                    body->AddForce(PullTowards(body->Position(), centre), engine::ForceMode::VelocityChange);
            }
        }
        animManager()->CallAfter(
            [self = engine::Ref<CharCaster>(this), target = engine::Ref<Enemy>(enemy), attackScale, side] {
                if (target) target->heldBySphere = false;
                if (self) self->ReleaseAndDamageTarget(target, attackScale, side);
            },
            RELEASE_DELAY);
    }
}

float CharCaster::ThrowSide(float enemyX, float centreX, float casterX) {
    const float off = enemyX - centreX;
    if (std::abs(off) > MIN_DISTANCE) return off > 0.0f ? 1.0f : -1.0f;
    // Caught right over or under the centre: away from the caster.
    return enemyX >= casterX ? 1.0f : -1.0f;
}

void CharCaster::ReleaseAndDamageTarget(engine::Ref<Enemy> enemy, float attackScale, float side) {
    if (!enemy) return;
    const int32_t damage = SphereDamage(attackScale);
    if (const engine::Ref<GameplayManager> gm = gameplayManager()) gm->ShowDamage(*enemy, damage);
    enemy->TakeDamage(damage);
    // Every part is flung alike, out to the side the enemy was caught on and up: the pull
    // gathers the parts at (or, pulled down by their weight, below) the centre, so a throw
    // out of the centre to each part would mostly point down and barely lift a body
    // caught under a sphere. This way a throw carries as far from any side.
    const engine::Vec3 fling(side * FLING_OUT, FLING_UP, 0.0f);
    if (enemy && enemy->ragdoll) {
        for (const engine::Muscle& m : enemy->ragdoll->muscles) {
            engine::Rigidbody* body = PartBody(m);
            if (!body) continue;
            body->drag = 0.0f;
            body->SetVelocity(engine::Vec3(0.0f));
            body->SetAngularVelocity(engine::Vec3(0.0f));
            body->AddForce(fling, engine::ForceMode::VelocityChange);
        }
    }
    if (enemy && enemy->animator && enemy->animator->animator) enemy->animator->animator->speed = 1.0f;
}

void CharCaster::RemindAbility() {
    if (!isCasting && InPlay()) {
        FadeHint(1.0f);
        // Showing the hint ends the chain of checks; the next one is scheduled by StartCasting.
        return;
    }
    Invoke("RemindAbility", REMINDER_EVERY);
}

}  // namespace game
