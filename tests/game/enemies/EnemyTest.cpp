// An enemy's life on a flat arena: when it attacks, what its landing does, what a catch,
// damage and death do, and that a dead enemy stays dead.
#include <gtest/gtest.h>

#include <cmath>

#include "EnemyWorld.h"
#include "engine/input/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenManager.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharInteractor.h"
#include "game/character/CharMovement.h"
#include "game/core/AnimationManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/enemies/EnemySpawner.h"
#include "engine/camera/VirtualCamera.h"
#include "game/camera/CameraManager.h"

using game::Enemy;
using game::EnemyState;
using game::GameState;

namespace {

class Enemies : public enemytest::EnemyWorld {
protected:
    // The player `dx` to the right of the enemy, at the enemy's height: the distance is
    // exactly |dx| when the enemy stands at x 0.
    void PlayerAt(const Enemy& e, float dx, float dy = 0.0f) {
        const engine::Vec3 at = e.Node().Position();
        PlacePlayer({at.x + dx, at.y + dy, 0.0f});
    }
    // One physics step of the enemy, as the scene would run it.
    void Think(Enemy& e) { e.FixedUpdate(); }
    bool IsZone(const Enemy& e) { return bool(e.activeDamageZone); }
};

// The distance is measured straight (both axes): the player up and to the side, where
// the enemy stays inside the play view (a player 5 units off along the ground alone
// would see the enemy off the screen's edge, where it may not leap).
TEST_F(Enemies, AttackOnlyWhenThePlayerIsCloserThanTheAttackDistance) {
    struct Case {
        float dx;
        bool attacks;
    };
    Keeper();
    const float up4_99 = std::sqrt(4.99f * 4.99f - 9.0f), up5 = 4.0f;  // 3 to the side
    for (const Case c : {Case{3.0f, true}, Case{-3.0f, true}}) {
        for (const float dy : {up4_99, up5}) {
        const bool attacks = c.attacks && dy < up5;
        SCOPED_TRACE("player at " + std::to_string(c.dx) + ", " + std::to_string(dy));
        Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
        ASSERT_EQ(e.state, EnemyState::Idle);
        e.Node().SetPosition({0.0f, e.Node().Position().y, 0.0f});
        PlayerAt(e, c.dx, dy);
        ASSERT_NEAR(glm::distance(e.Node().Position(), PlayerNode().Position()), dy < up5 ? 4.99f : 5.0f, 1e-4f);
        Think(e);
        EXPECT_EQ(e.state == EnemyState::JumpAttack, attacks);
        EXPECT_EQ(IsZone(e), attacks);
        if (attacks) {
            // The zone lies under the player, on the ground, and the enemy faces it.
            const engine::Vec3 zone = e.activeDamageZone->Node().Position();
            EXPECT_NEAR(zone.x, c.dx, 1e-4f);
            EXPECT_NEAR(zone.y, 0.03f, 0.03f) << "on the ground under the player";
            EXPECT_EQ(e.movement->rotation, c.dx > 0 ? 90.0f : -90.0f);
            EXPECT_TRUE(e.isPreparingToJumpAttack);
        }
        e.Die();
        game->StepSeconds(5.2f);
        }
    }
}

TEST_F(Enemies, ALandingHurtsOnlyAPlayerCloserThanTheAttackReach) {
    struct Case {
        float dx;
        bool hurt;
    };
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    for (const Case c : {Case{1.29f, true}, Case{1.3f, false}, Case{-1.29f, true}}) {
        SCOPED_TRACE("player at " + std::to_string(c.dx));
        e.Node().SetPosition({0.0f, e.Node().Position().y, 0.0f});
        PlayerAt(e, c.dx);
        e.state = EnemyState::JumpAttack;
        const int before = PlayerBar().currentHp;
        PlayerMovement().justGotDamage = false;
        e.JumpAttackEnded();
        const int lost = before - PlayerBar().currentHp;
        if (c.hurt) {
            EXPECT_GE(lost, Enemy::MIN_DAMAGE);
            EXPECT_LE(lost, Enemy::MAX_DAMAGE);
            EXPECT_TRUE(PlayerMovement().justGotDamage) << "stunned";
            PlacePlayer({20.0f, 0.0f, 0.0f});
            game->StepSeconds(1.05f);
            EXPECT_FALSE(PlayerMovement().justGotDamage) << "for a second";
        } else {
            EXPECT_EQ(lost, 0);
            EXPECT_FALSE(PlayerMovement().justGotDamage);
        }
        // One second after landing it stands ready again.
        PlacePlayer({20.0f, 0.0f, 0.0f});
        game->StepSeconds(1.05f);
        EXPECT_EQ(e.state, EnemyState::Idle);
    }
}

TEST_F(Enemies, AnEnemyInTheAirNeverAttacks) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    e.rigidBody->SetConstraints(engine::Freeze::All);
    e.Node().SetPosition({0.0f, 3.0f, 0.0f});
    game->Step(3);  // it has left the ground
    PlacePlayer({2.0f, 0.0f, 0.0f});
    game->StepSeconds(1.0f);
    EXPECT_FALSE(e.isOnPlatform);
    EXPECT_EQ(e.state, EnemyState::Idle);
    EXPECT_EQ(Zones(), 0u);
    // Back on the ground it does.
    e.rigidBody->SetConstraints(engine::Freeze::PositionZ | engine::Freeze::Rotation);
    EXPECT_TRUE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 120));
}

TEST_F(Enemies, AFullAttackMarksTheGroundLeapsOntoTheSpotAndHurtsAPlayerStillThere) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    PlacePlayer({3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 10));
    const engine::Vec3 spot = e.activeDamageZone->Node().Position();
    // The wind-up: still on its own spot.
    game->StepSeconds(1.0f);
    EXPECT_NEAR(e.Node().Position().x, 0.0f, 0.05f);
    EXPECT_TRUE(e.isPreparingToJumpAttack);
    // The leap: in the air between.
    ASSERT_TRUE(game->StepUntil([&] { return e.Node().Position().x > 1.0f; }, 60)) << "it takes off";
    EXPECT_FALSE(e.isPreparingToJumpAttack);
    const int before = PlayerBar().currentHp;
    ASSERT_TRUE(game->StepUntil([&] { return !e.activeDamageZone; }, 90)) << "it lands";
    EXPECT_NEAR(e.Node().Position().x, spot.x, 0.7f);
    EXPECT_LT(PlayerBar().currentHp, before);
    // The dust of the landing stays three seconds.
    EXPECT_NE(Gameplay().world->Find("GroundHitEffect"), nullptr);
}

// A leap sets the body down where the character stood: in flight it passes through the
// character instead of pressing it into the ground (a character squeezed so into a
// platform can end wedged under it), and it is solid again once it stands clear of it.
TEST_F(Enemies, ALeapSetsTheBodyDownThroughTheCharacterNotOntoIt) {
    struct Case {
        game::EnemyType type;
        float x;  // where it stands; the character waits 3 units to its right
    };
    for (const Case c : {Case{game::EnemyType::DefaultEnemy, 0.0f}, Case{game::EnemyType::GiantEnemy, -16.0f}}) {
        SCOPED_TRACE(int(c.type));
        Enemy& e = Spawn({c.x, 0.0f, 0.0f}, c.type);
        const float stand = c.x + 3.0f;
        PlacePlayer({stand, 0.0f, 0.0f});
        ASSERT_TRUE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 10));
        float lowest = 1e9f, farthest = 0.0f;
        ASSERT_TRUE(game->StepUntil(
            [&] {
                const engine::Vec3 at = PlayerNode().Position();
                lowest = std::min(lowest, at.y);
                farthest = std::max(farthest, std::abs(at.x - stand));
                return e.state == EnemyState::Idle;
            },
            60 * 6))
            << "it stands again";
        EXPECT_GT(lowest, -0.05f) << "never pressed into the ground";
        EXPECT_LT(farthest, 0.05f) << "not shoved by the body set down on it";
        // Standing over the character, it does not shove it off (onto a trap, maybe) ...
        game->StepSeconds(0.3f);
        EXPECT_NEAR(PlayerNode().Position().x, stand, 0.05f);
        // ... and once the two are apart it is solid again: a walk back into it stops (all
        // within its next wind-up, before it could leap again).
        PlacePlayer({e.Node().Position().x + 2.0f, 0.0f, 0.0f});
        game->Step(2);
        for (int f = 0; f < 36; ++f) {
            PlayerMovement().MoveTowards(true, -1.0f);
            game->Step();
        }
        EXPECT_GT(PlayerNode().Position().x - e.Node().Position().x, 0.3f) << "held by the body";
        e.state = EnemyState::Win;  // done: it leaps no more (and leaves the attack to the next)
    }
}

TEST_F(Enemies, CaughtDuringTheWindUpItNeitherTakesOffNorLands) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    PlacePlayer({3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 10));
    game->StepSeconds(0.5f);
    e.GetHit();
    EXPECT_EQ(e.state, EnemyState::Explode);
    EXPECT_TRUE(e.ragdoll->IsLimp());
    PlacePlayer({25.0f, 0.0f, 0.0f});  // out of reach of any new attack
    const int hp = PlayerBar().currentHp;
    for (int f = 0; f < 150; ++f) {
        game->Step();
        ASSERT_NE(e.animator->currentAnimationType, game::AnimationType::JumpAttack) << "frame " << f;
    }
    EXPECT_EQ(Zones(), 0u);
    EXPECT_EQ(PlayerBar().currentHp, hp);
    EXPECT_LT(std::abs(e.Node().Position().x), 1.5f) << "no leap towards the old spot";
}

TEST_F(Enemies, EachLandingCostsFiftyToNinetyNineSoA250HpPlayerFallsOnTheThirdToFifthHit) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    int fewest = 99, most = 0;
    for (int life = 0; life < 40; ++life) {
        PlayerBar().SetUpHpBar(250, engine::Color(0, 1, 0, 1), 2.35f);
        Gameplay().gameState = GameState::InGame;
        int hits = 0;
        while (Gameplay().gameState == GameState::InGame && hits < 10) {
            PlayerAt(e, 1.0f);
            const int before = PlayerBar().currentHp;
            e.TryDamagePlayer();
            ++hits;
            const int lost = before - PlayerBar().currentHp;
            ASSERT_GE(lost, 50);
            ASSERT_LE(lost, 99);
        }
        fewest = std::min(fewest, hits);
        most = std::max(most, hits);
        EXPECT_EQ(Gameplay().gameState, GameState::DeadStage);
        EXPECT_TRUE(PlayerMovement().justGotDamage) << "the last hit's stun is never lifted";
    }
    EXPECT_GE(fewest, 3);
    EXPECT_LE(most, 5);
}

TEST_F(Enemies, AnEnemyPushedBelowTheFloorLineIsPutBackAtIt) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    e.rigidBody->SetConstraints(engine::Freeze::All);
    e.Node().SetPosition({1.5f, -0.5f, 0.0f});
    game->Step();
    EXPECT_FLOAT_EQ(e.minY, -0.03f) << "the arena's floor is at 0";
    EXPECT_FLOAT_EQ(e.Node().Position().y, -0.03f);
    EXPECT_FLOAT_EQ(e.Node().Position().x, 1.5f);
}

TEST_F(Enemies, ALimpEnemyFollowsItsHipsAndLiesStillOnTheGround) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    e.GetHit();
    float lowest = 1e9f;
    for (int f = 0; f < 40; ++f) {
        game->Step();
        const engine::Vec3 snap = e.snapTarget->Position();
        const engine::Vec3 at = e.Node().Position();
        ASSERT_NEAR(at.x, snap.x, 1e-4f) << "frame " << f;
        ASSERT_NEAR(at.y, snap.y - Enemy::SNAP_DROP, 1e-4f) << "frame " << f;
        ASSERT_EQ(at.z, 0.0f);
        lowest = std::min(lowest, snap.y);
    }
    // Moving the body never drags the limp hips after it: they rest on the floor.
    EXPECT_GT(lowest, 0.0f);
    // Lying on the platform once the hit has passed, it gets up.
    EXPECT_TRUE(game->StepUntil([&] { return e.state == EnemyState::Idle && !e.ragdoll->IsLimp(); }, 120));
}

// A limp body that has come to rest sleeps, and still gets up from there once nothing
// holds it; a catch wakes it.
TEST_F(Enemies, ALimpEnemyAtRestSleepsAndStillGetsUpOrIsCaughtAgain) {
    for (const bool caughtAgain : {false, true}) {
        SCOPED_TRACE(caughtAgain ? "caught again" : "let go");
        Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
        e.GetHit();
        e.heldBySphere = true;  // kept down until it lies at rest
        ASSERT_TRUE(game->StepUntil([&] { return e.ragdoll->IsResting(); }, 60 * 10)) << "never came to rest";
        EXPECT_TRUE(e.ragdoll->IsLimp());
        game->Step(30);
        EXPECT_TRUE(e.ragdoll->IsResting()) << "woke by itself";
        if (caughtAgain) {
            e.GetHit();
            game->Step();
            EXPECT_FALSE(e.ragdoll->IsResting()) << "a catch left it asleep";
            e.heldBySphere = false;
        } else {
            e.heldBySphere = false;
        }
        EXPECT_TRUE(game->StepUntil([&] { return e.state == EnemyState::Idle && !e.ragdoll->IsLimp(); }, 120))
            << "it never got up";
        game->Scene().Destroy(e.Root());
        game->Step();
    }
}

// The ragdoll's parts never meet their own character's capsule, alive or limp.
TEST_F(Enemies, TheRagdollsPartsIgnoreTheirOwnCapsule) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    game->Step(3);
    engine::Collider* capsule = e.Object().GetComponent<engine::Collider>();
    ASSERT_NE(capsule, nullptr);
    auto parts = e.Object().GetComponentsInChildren<engine::Collider>(true);
    std::erase(parts, capsule);
    ASSERT_GE(parts.size(), 10u) << "a collider on every body part";
    for (bool limp : {false, true}) {
        if (limp) e.GetHit();
        game->Step();
        for (const engine::Collider* part : parts)
            EXPECT_TRUE(game->Scene().Physics().IsCollisionIgnored(*capsule, *part))
                << part->Object().Name() << (limp ? " (limp)" : " (alive)");
    }
}

TEST_F(Enemies, DyingTwicePaysOneCoinAndTheEnemyIsRemovedOnceFiveSecondsLater) {
    Enemy& a = Spawn({-6.0f, 0.0f, 0.0f});
    Enemy& b = Spawn({6.0f, 0.0f, 0.0f});
    engine::Ref<engine::SceneObject> root(a.Root());
    ASSERT_EQ(Gameplay().enemies.size(), 2u);
    const int saved = game::PlayerPreferences::Instance().GetCoins();
    a.Die();
    a.Die();
    EXPECT_EQ(Gameplay().collectedCoins, 1);
    EXPECT_EQ(game::PlayerPreferences::Instance().GetCoins(), saved + 1);
    EXPECT_EQ(Gameplay().enemies.size(), 1u);
    EXPECT_EQ(Gameplay().gameState, GameState::InGame) << "one is still alive";
    EXPECT_FALSE(a.centerPosition) << "its arrow loses its target";
    EXPECT_FALSE(a.movement->charHp) << "its bar is gone";
    game->StepSeconds(4.9f);
    EXPECT_TRUE(root);
    game->StepSeconds(0.2f);
    EXPECT_FALSE(root);
    // The last kill wins.
    b.TakeDamage(b.movement->charHp->currentHp);
    EXPECT_EQ(Gameplay().collectedCoins, 2);
    EXPECT_EQ(Gameplay().gameState, GameState::WinStage);
}

// A get-up that was pending when the enemy died, and the safety reset of an attack
// begun before, leave the corpse lying where it is.
TEST_F(Enemies, ADeadEnemyStaysDead) {
    struct Case {
        const char* what;
        bool duringAttack;
    };
    Keeper();
    for (const Case c : {Case{"a pending get-up", false}, Case{"the attack's reset", true}}) {
        SCOPED_TRACE(c.what);
        Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
        engine::Ref<Enemy> held(&e);
        if (c.duringAttack) {
            PlacePlayer({3.0f, 0.0f, 0.0f});
            ASSERT_TRUE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 10));
            PlacePlayer({-25.0f, 0.0f, 0.0f});
            game->StepSeconds(0.3f);
        } else {
            e.GetHit();
            ASSERT_TRUE(game->StepUntil([&] { return e.getUpDelay; }, 60)) << "lies on the floor";
        }
        e.Die();
        const engine::Quat turned = e.Node().Rotation();
        PlacePlayer({-5.0f, 0.0f, 0.0f});
        for (int f = 0; f < 60 * 5 - 10; ++f) {
            game->Step();
            ASSERT_EQ(e.state, EnemyState::Dead) << "frame " << f;
            ASSERT_TRUE(e.ragdoll->IsLimp()) << "frame " << f;
        }
        EXPECT_EQ(e.Node().Rotation(), turned) << "it never turned to the player";
        game->StepSeconds(0.5f);
        EXPECT_FALSE(held) << "removed";
    }
}

TEST_F(Enemies, AfterALossEnemiesNeitherTurnNorAttack) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    PlacePlayer({-3.0f, 0.0f, 0.0f});
    game->Step(2);
    ASSERT_EQ(e.state, EnemyState::JumpAttack);
    game->StepSeconds(3.5f);  // landed, ready again
    Gameplay().Lose();
    EXPECT_EQ(e.state, EnemyState::Win);
    const size_t zones = Zones();
    PlacePlayer({3.0f, 0.0f, 0.0f});
    Gameplay().gameState = GameState::InGame;  // even back in play, a winner rests
    const float facing = e.movement->rotation;
    game->StepSeconds(1.0f);
    EXPECT_EQ(e.state, EnemyState::Win);
    EXPECT_EQ(e.movement->rotation, facing);
    EXPECT_EQ(Zones(), zones) << "no new attack";
}

TEST_F(Enemies, TheTypesDifferInSizeColourPaceAndHealth) {
    Enemy& plain = Spawn({-4.0f, 0.0f, 0.0f}, game::EnemyType::DefaultEnemy);
    Enemy& quick = Spawn({0.0f, 0.0f, 0.0f}, game::EnemyType::FasterEnemy);
    Enemy& giant = Spawn({4.0f, 0.0f, 0.0f}, game::EnemyType::GiantEnemy);
    PlacePlayer({20.0f, 0.0f, 0.0f});
    for (Enemy* e : {&plain, &quick, &giant}) {
        SCOPED_TRACE(engine::EnumName(e->enemySettings->type));
        const game::EnemySO& s = *e->enemySettings;
        EXPECT_NEAR(e->Node().LocalScale().y, s.scale.y, 1e-4f);
        EXPECT_EQ(e->movement->charHp->maxHp, s.maxHp);
        EXPECT_FLOAT_EQ(e->animator->animator->speed, s.animatorSpeed);
        EXPECT_NEAR(e->jumpAttackTotalDuration, 2.0f / s.animatorSpeed, 1e-4f);
        EXPECT_EQ(e->skin->GetMaterial().GetColor("_BaseColor"), s.skinColor);
        EXPECT_TRUE(e->skin->Enabled());
    }
    EXPECT_GT(giant.Node().LocalScale().y, plain.Node().LocalScale().y);
    EXPECT_LT(quick.Node().LocalScale().y, plain.Node().LocalScale().y);
    EXPECT_LT(quick.jumpAttackTotalDuration, plain.jumpAttackTotalDuration);
    EXPECT_GT(giant.movement->charHp->maxHp, plain.movement->charHp->maxHp);
}

TEST_F(Enemies, TheDamageZoneGrowsOverTheEnemysWholeAttackTime) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    ASSERT_FLOAT_EQ(e.jumpAttackTotalDuration, 2.0f);
    PlacePlayer({3.0f, 0.0f, 0.0f});
    ASSERT_TRUE(game->StepUntil([&] { return bool(e.activeDamageZone); }, 10));
    game::DamageZoneController& zone = *e.activeDamageZone;
    EXPECT_FLOAT_EQ(zone.duration, 2.0f);
    const float start = Scene().Time().time;
    game->StepUntil([&] { return Scene().Time().time - start >= 1.0f; }, 120);
    // Half-way through two seconds (default ease: 1 − (1 − t)²), not a third through three.
    const float t = float(Scene().Time().time - start) / 2.0f;
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    EXPECT_NEAR(zone.groundCircle->LocalScale().x, 0.25f + 0.75f * eased, 0.03f);
    EXPECT_NEAR(zone.groundCyl->LocalScale().z, 0.5f * eased, 0.02f);
    game->StepUntil([&] { return Scene().Time().time - start >= 1.95f; }, 120);
    ASSERT_TRUE(e.activeDamageZone) << "not landed yet";
    EXPECT_NEAR(zone.groundCircle->LocalScale().x, 1.0f, 0.01f);
}

TEST_F(Enemies, WithEnemiesSwitchedOffSpawnersSpawnNothingAndRemoveThemselves) {
    auto off = std::make_shared<game::GameSettings>(*Gameplay().GameSettings);
    off->UsingEnemies = false;
    Gameplay().GameSettings = engine::Res<game::GameSettings>(off, "Settings/GameSettings");
    const size_t bars = Scene().FindComponents<game::HPBarController>().size();
    engine::SceneObject& marker = Scene().CreateObject("Spawner", &*Gameplay().world);
    marker.Node().SetPosition({4.0f, 0.0f, 0.0f});
    marker.AddComponent<game::EnemySpawner>();
    engine::Ref<engine::SceneObject> spawner(marker);
    game->Step(3);
    EXPECT_FALSE(spawner);
    EXPECT_TRUE(Scene().FindComponents<Enemy>().empty());
    EXPECT_TRUE(Gameplay().enemies.empty());
    EXPECT_TRUE(game::PointerPanel::control->pointerArrows.empty());
    EXPECT_EQ(Scene().FindComponents<game::HPBarController>().size(), bars);
}

TEST(EnemySpawner, DrawsFasterThenGiantThenDefaultEnemies) {
    struct Case {
        float r;
        game::EnemyType type;
    };
    for (const Case c :
         {Case{0.0f, game::EnemyType::FasterEnemy}, Case{0.2999f, game::EnemyType::FasterEnemy},
          Case{0.3f, game::EnemyType::GiantEnemy}, Case{0.5999f, game::EnemyType::GiantEnemy},
          Case{0.6f, game::EnemyType::DefaultEnemy}, Case{0.9999f, game::EnemyType::DefaultEnemy}}) {
        EXPECT_EQ(game::EnemySpawner::TypeFor(c.r), c.type) << c.r;
    }
}

}  // namespace

namespace {

// Nobody stands on an enemy's head. A character there would be out of every enemy's
// reach (an enemy leaps onto the ground below it, its own spot, again and again, and
// its landing reaches no higher than 1.3), and on a spike bed, where enemies never
// leap, nothing would happen at all: the level would never end. It slides off, and the
// enemies under it give way.
struct HeadCase {
    const char* name;
    std::vector<float> spikes;   // spike beds on the floor, by X
    std::vector<float> enemies;  // enemies' X
    float dropX;
    bool loses;  // slides onto the spikes; else onto the floor
};

class EnemyHeads : public enemytest::EnemyWorld, public testing::WithParamInterface<HeadCase> {};

TEST_P(EnemyHeads, ACharacterDroppedOnThemSlidesOff) {
    const HeadCase& c = GetParam();
    auto& spikes = *game->Assets().Load<engine::Template>("Prefabs/Entities/Spikes");
    for (float x : c.spikes)
        Scene().Instantiate(spikes, engine::Vec3(x, 0.0f, 0.0f), engine::QuatIdentity(), &*Gameplay().world);
    PlacePlayer({-25.0f, 0.0f, 0.0f});
    std::vector<Enemy*> standing;
    for (float x : c.enemies) {
        Enemy* e = Gameplay().SpawnEnemy(game::EnemyType::DefaultEnemy, {x, c.spikes.empty() ? 0.0f : 0.6f, 0.0f});
        ASSERT_NE(e, nullptr);
        standing.push_back(e);
    }
    game->StepSeconds(1.0f);  // set up and popped in
    float top = 0.0f;
    for (Enemy* e : standing) top = std::max(top, e->Node().Position().y + 1.6f * e->Node().LocalScale().y);
    PlacePlayer({c.dropX, top + 0.5f, 0.0f});
    const bool off = game->StepUntil(
        [&] {
            if (Gameplay().gameState != GameState::InGame) return true;
            return PlayerMovement().isOnPlatform && PlayerNode().Position().y < 0.1f;
        },
        60 * 5);
    EXPECT_TRUE(off) << "still at " << PlayerNode().Position().x << ", " << PlayerNode().Position().y;
    EXPECT_EQ(Gameplay().gameState, c.loses ? GameState::DeadStage : GameState::InGame);
}

INSTANTIATE_TEST_SUITE_P(
    Enemies, EnemyHeads,
    testing::Values(HeadCase{"OnTopOfOneOnTheFloor", {}, {2.0f}, 2.0f, false},
                    HeadCase{"ALittleOffTheTopOfOneOnTheFloor", {}, {2.0f}, 2.1f, false},
                    HeadCase{"OnTopOfOneOfTwoOnASpikeBed", {5.0f, 6.1f}, {5.0f, 5.64f}, 5.0f, true},
                    HeadCase{"BetweenTwoSideBySideOnASpikeBed", {5.0f, 6.1f}, {5.0f, 5.64f}, 5.32f, true}),
    [](const testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class FairStart : public Enemies {};

}  // namespace

// A fair start: no leap in the level's first three seconds of play, none by an enemy off
// the play view (the regular framing around the character, however wide the camera shows
// the scene), and one enemy at a time from the start of its attack to its landing.
TEST_F(FairStart, NoLeapInTheGraceNoneFromOffTheViewAndOneAtATime) {
    Keeper();
    {
        SCOPED_TRACE("the start grace");
        Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
        Gameplay().playSeconds = 0.0f;
        PlayerAt(e, 2.0f);
        EXPECT_FALSE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 60 * 3 - 6))
            << "nothing in the first three seconds";
        EXPECT_TRUE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 12)) << "then it leaps";
        EXPECT_GE(Gameplay().playSeconds, game::GameplayManager::START_GRACE);
        e.Die();
        game->StepSeconds(5.2f);
    }
    {
        SCOPED_TRACE("the play view");
        Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
        // Within its 5 units, but beyond the screen's edge seen from the player.
        PlayerAt(e, 4.6f);
        EXPECT_FALSE(Gameplay().InPlayView(e.centerPosition->Position()));
        // The camera widened (as it is while casting) changes nothing.
        engine::VirtualCamera& view = game::cameraManager()->Camera(game::CameraState::Default);
        const float fov = view.fieldOfView;
        view.fieldOfView = 100.0f;
        view.followOffset *= 2.0f;
        game->StepSeconds(0.5f);
        EXPECT_NE(e.state, EnemyState::JumpAttack) << "off the view it waits";
        view.fieldOfView = fov;
        view.followOffset *= 0.5f;
        PlayerAt(e, 3.0f);
        EXPECT_TRUE(Gameplay().InPlayView(e.centerPosition->Position()));
        EXPECT_TRUE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 3)) << "in view it leaps";
        e.Die();
        game->StepSeconds(5.2f);
    }
    {
        SCOPED_TRACE("the attack token");
        Enemy& first = Spawn({-2.0f, 0.0f, 0.0f});
        Enemy& second = Spawn({2.0f, 0.0f, 0.0f});
        PlacePlayer({0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(game->StepUntil([&] { return first.state == EnemyState::JumpAttack ||
                                                 second.state == EnemyState::JumpAttack; }, 3));
        Enemy& leaper = first.state == EnemyState::JumpAttack ? first : second;
        Enemy& waiter = &leaper == &first ? second : first;
        EXPECT_EQ(Gameplay().attackToken.Get(), &leaper);
        // Until the leaper lands the other waits, facing the player.
        bool landed = false;
        for (int f = 0; f < 60 * 3 && !landed; ++f) {
            landed = !leaper.activeDamageZone;
            if (!landed) {
                EXPECT_EQ(waiter.state, EnemyState::Idle);
                PlacePlayer({0.0f, 0.0f, 0.0f});
            }
            game->Step();
        }
        ASSERT_TRUE(landed);
        EXPECT_EQ(waiter.movement->rotation, waiter.Node().Position().x < 0 ? 90.0f : -90.0f) << "it faces";
        PlacePlayer({0.0f, 0.0f, 0.0f});
        EXPECT_TRUE(game->StepUntil([&] { return waiter.state == EnemyState::JumpAttack; }, 10))
            << "then its turn";
        // A caught leaper hands the token on at once.
        Enemy& third = Spawn({0.0f, 0.0f, 0.0f});
        waiter.GetHit();
        EXPECT_NE(Gameplay().attackToken.Get(), &waiter);
        PlacePlayer({1.5f, 0.0f, 0.0f});
        EXPECT_TRUE(game->StepUntil([&] { return third.state == EnemyState::JumpAttack ||
                                                 leaper.state == EnemyState::JumpAttack; }, 10));
    }
}

// A catch ends the attack it interrupts: its 5-second safety reset no longer fires, so a
// limp body does not stand up into a new leap before it gets up.
TEST_F(Enemies, ACatchCancelsTheAttacksSafetyReset) {
    Keeper();
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    PlayerAt(e, 2.0f);
    ASSERT_TRUE(game->StepUntil([&] { return e.state == EnemyState::JumpAttack; }, 3));
    PlacePlayer({20.0f, 0.0f, 0.0f});  // out of reach: no second attack
    game->StepSeconds(4.7f);
    ASSERT_EQ(e.state, EnemyState::Idle) << "landed and stood again";
    e.GetHit();
    PlayerAt(e, 2.0f);
    for (int f = 0; f < 24; ++f) {  // past the reset, 5 s after the attack began
        game->Step();
        PlayerAt(e, 2.0f);
        if (e.ragdoll->IsLimp()) {
            EXPECT_EQ(e.state, EnemyState::Explode) << "frame " << f;
        }
    }
}

// A landing that hurts the character asks for a vibration pulse, only with the vibration
// switch on; one that misses asks for none.
TEST_F(Enemies, AHurtingLandingPulsesTheVibrationWhenItIsSwitchedOn) {
    Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    engine::Haptics& haptics = Scene().Service<engine::Haptics>();
    struct Case {
        bool switchedOn;
        float dx;
        int pulses;
    };
    for (const Case c : {Case{true, 1.0f, 1}, Case{true, 3.0f, 0}, Case{false, 1.0f, 0}}) {
        SCOPED_TRACE(std::string(c.switchedOn ? "on" : "off") + ", player at " + std::to_string(c.dx));
        game::gameplayManager()->isHapticsEnabled = c.switchedOn;
        e.Node().SetPosition({0.0f, e.Node().Position().y, 0.0f});
        PlayerAt(e, c.dx);
        e.state = EnemyState::JumpAttack;
        const int before = haptics.PulsesAsked();
        e.JumpAttackEnded();
        EXPECT_EQ(haptics.PulsesAsked() - before, c.pulses);
        PlacePlayer({20.0f, 0.0f, 0.0f});
        game->StepSeconds(1.05f);
    }
}
