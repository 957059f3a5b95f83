// The casting ability on a flat arena with real enemies: the sphere's growth, steering
// and floor, what a burst catches (reach, corpses, a body with two colliders, a tagged
// collider that is no enemy), the damage by size, the timing of the throw and of the
// sphere's end, a burst at the end of a level, and the hint that reminds the player.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/tween/TweenManager.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharCaster.h"
#include "game/character/CharInputController.h"
#include "game/character/CharInteractor.h"
#include "game/character/KirbySphereController.h"
#include "game/enemies/EnemyWorld.h"

using game::CharCaster;
using game::Enemy;
using game::EnemyState;

namespace {

// Gives each test a player whose casts are driven by hand, and enemies whose settings the
// constructor has replaced, so that damage reads as a plain subtraction from 100.
class Caster : public enemytest::EnemyWorld {
protected:
    Caster() {
        engine::SceneObject& player = *Gameplay().player->gameObject;
        // The test holds the stick itself.
        player.GetComponent<game::CharInputController>()->SetEnabled(false);
        caster = player.GetComponent<CharCaster>();
        // The throws below are read against an enemy of 100 hit points, whatever the
        // game's own enemy has.
        auto& settings = Gameplay().enemySettings.at("DefaultEnemy");
        // The copy keeps the loaded settings object unchanged; only this table's entry is
        // replaced, under the same path.
        auto hundred = std::make_shared<game::EnemySO>(*settings);
        hundred->maxHp = 100;
        settings = engine::Res<game::EnemySO>(std::move(hundred), settings.Path());
    }
    CharCaster* caster = nullptr;

    // Null whenever no sphere exists, so SphereScale below may be called only during a cast or
    // burst.
    engine::SceneObject* Sphere() { return caster->activeKirbyAttack.Get(); }
    float SphereScale() { return Sphere()->Node().LocalScale().x; }
    // Holds the stick at (x, y) for `frames` frames.
    void Hold(int frames, float x = 0.0f, float y = 0.0f) {
        // Calls CastTowards once before each frame, the way a held stick would. With (0, 0) the
        // charge goes on without steering.
        for (int i = 0; i < frames; ++i) {
            caster->CastTowards(x, y);
            game->Step();
        }
    }
    // Rounds up to whole frames, less a thousandth so that float error adds none: 2.5 s gives 150
    // frames even if the product comes out a hair above 150.
    void HoldSeconds(float seconds) { Hold(int(std::ceil(seconds * 60.0f - 1e-3f))); }
    int Hp(const Enemy& e) { return e.movement->charHp->currentHp; }
    // Puts the sphere so that its centre lies `gap` units from the side of `e`'s capsule,
    // level with the capsule's middle.
    void SphereBeside(const Enemy& e, float gap) {
        const auto* capsule = e.GetComponent<engine::CapsuleCollider>();
        const engine::Vec3 middle = e.Node().Position() + capsule->Center() * e.Node().LossyScale();
        const float side = capsule->Radius() * e.Node().LossyScale().x;
        Sphere()->Node().SetPosition(middle + engine::Vec3(side + gap, 0.0f, 0.0f));
    }
    // Stands the player far from `e` (no attack), then charges for `frames`.
    void ChargeAwayFrom(const Enemy& e, int frames) {
        PlacePlayer({e.Node().Position().x + 15.0f, 0.0f, 0.0f});
        Hold(frames);
    }
};

TEST(SphereDamage, IsTheScaleTimesTwelveTruncatedInSinglePrecision) {
    struct Case {
        float scale;
        int damage;
    };
    // The fraction is cut, not rounded: 4.99 * 12 = 59.88 gives 59, and 0.1 * 12 = 1.2 gives 1.
    for (const Case& c :
         {Case{0.1f, 1}, Case{0.5f, 6}, Case{1.0f, 12}, Case{2.5f, 30}, Case{4.99f, 59}, Case{5.0f, 60}})
        EXPECT_EQ(CharCaster::SphereDamage(c.scale), c.damage) << "scale " << c.scale;
}

TEST_F(Caster, TheSphereRisesAboveTheCharacterGrowsForFiveSecondsAndEndsExactlyAtFull) {
    PlacePlayer({-20.0f, 0.0f, 0.0f});
    game->Step(2);
    const engine::Vec3 feet = PlayerNode().Position();
    Hold(1);
    ASSERT_NE(Sphere(), nullptr);
    EXPECT_TRUE(caster->isCasting);
    EXPECT_FALSE(caster->canCast);
    EXPECT_NEAR(Sphere()->Node().Position().y, feet.y + 1.0f, 1e-3f);
    EXPECT_NEAR(Sphere()->Node().Position().x, feet.x, 1e-3f);
    EXPECT_LT(SphereScale(), 0.2f) << "starts at 0.1";
    HoldSeconds(2.5f);
    const float half = SphereScale();
    // Growth runs from 0.1 to 5. At half time out-sine gives sin(45°) = 0.71, so about 3.6; the
    // bound of 3.04 rules out linear growth, which would give 2.55.
    EXPECT_GT(half, 0.1f + 4.9f * 0.6f) << "out-sine: well past the middle at half time";
    EXPECT_LT(half, 5.0f);
    HoldSeconds(3.0f);
    // Compared exactly, because damage is truncated: a scale a little under 5 would already deal
    // 59.
    EXPECT_EQ(SphereScale(), 5.0f) << "exactly the maximum, so a full sphere deals 60";
    HoldSeconds(2.0f);
    EXPECT_EQ(SphereScale(), 5.0f) << "and it stays there while held";
    EXPECT_TRUE(caster->isCasting);
}

TEST_F(Caster, TheStickSteersTheSphereWhichNeverSinksBelowHalfAUnit) {
    PlacePlayer({-20.0f, 0.0f, 0.0f});
    game->Step(2);
    Hold(1);
    const engine::Vec3 start = Sphere()->Node().Position();
    Hold(30, 1.0f, 0.0f);
    EXPECT_NEAR(Sphere()->Node().Position().x - start.x, 30.0f / 60.0f * 4.0f, 0.02f) << "4 units a second";
    // Two seconds down could cover 8 units, far more than the sphere's height, so it ends pressed
    // against the floor.
    Hold(120, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(Sphere()->Node().Position().y, 0.5f);
    Hold(15, 0.0f, 1.0f);
    // Rising starts at once from 0.5, and 15 frames give one unit. Had the blocked downward travel
    // been stored up, the sphere would still be on the floor.
    EXPECT_NEAR(Sphere()->Node().Position().y, 0.5f + 1.0f, 0.02f);
}

TEST_F(Caster, TheBurstCatchesWithinTheScaleAndNotBeyond) {
    Keeper();
    Enemy& near = Spawn({-10.0f, 0.0f, 0.0f});
    Enemy& far = Spawn({0.0f, 0.0f, 0.0f});
    ChargeAwayFrom(near, 90);
    const float scale = SphereScale();
    // `near`'s side just inside the sphere's reach on its left, `far`'s just beyond on its right.
    SphereBeside(near, scale - 0.05f);
    const engine::Vec3 centre = Sphere()->Node().Position();
    const float side = far.GetComponent<engine::CapsuleCollider>()->Radius() * far.Node().LossyScale().x;
    far.Node().SetPosition({centre.x + scale + 0.05f + side, near.Node().Position().y, 0.0f});
    caster->EndCasting();
    EXPECT_EQ(near.state, EnemyState::Explode) << "caught";
    EXPECT_NE(far.state, EnemyState::Explode) << "out of reach";
    game->StepSeconds(0.8f);  // the throw, 0.6 s of game time on (the hit-stop slows a few frames)
    EXPECT_EQ(Hp(near), 100 - CharCaster::SphereDamage(scale));
    EXPECT_EQ(Hp(far), 100);
}

TEST_F(Caster, AFullSphereThrowsForSixtyAndTheThrowComesBeforeTheSphereGoes) {
    Keeper();
    Enemy& e = Spawn({-10.0f, 0.0f, 0.0f});
    ChargeAwayFrom(e, 5 * 60 + 30);
    ASSERT_EQ(SphereScale(), 5.0f);
    Sphere()->Node().SetPosition(e.Node().Position() + engine::Vec3(2.0f, 1.0f, 0.0f));
    caster->EndCasting();
    ASSERT_EQ(e.state, EnemyState::Explode);
    for (const engine::Muscle& m : e.ragdoll->muscles)
        EXPECT_EQ(m.rigidbody->drag, 20.0f) << "caught: slowed";
    EXPECT_FLOAT_EQ(e.animator->animator->speed, 0.1f);
    // The throw at 0.6 s, while the sphere is still there.
    int thrownAt = -1, goneAt = -1;
    // Notes the first frame with lost hit points and the first without a sphere. If either never
    // comes, its value stays -1 and the time checks after the loop fail.
    for (int frame = 1; frame <= 60 && goneAt < 0; ++frame) {
        game->Step();
        if (thrownAt < 0 && Hp(e) < 100) {
            thrownAt = frame;
            EXPECT_NE(Sphere(), nullptr) << "the throw still finds the sphere";
        }
        if (!Sphere()) goneAt = frame;
        if (goneAt < 0) {
            // Keeps the stick held through the burst; the request must be refused until the sphere
            // has gone.
            caster->CastTowards(1.0f, 0.0f);
            EXPECT_FALSE(caster->isCasting)
                << "no new cast while the old sphere collapses (frame " << frame << ")";
        }
    }
    EXPECT_EQ(Hp(e), 40) << "60 off 100";
    // At 60 frames a second the throw can come no earlier than frame 36 and the sphere's end no
    // earlier than frame 40; the small allowance absorbs float error.
    EXPECT_GE(thrownAt / 60.0f, 0.6f - 1e-4f);
    EXPECT_GE(goneAt / 60.0f, 0.66f - 1e-4f);
    EXPECT_LT(thrownAt, goneAt);
    for (const engine::Muscle& m : e.ragdoll->muscles) EXPECT_EQ(m.rigidbody->drag, 0.0f) << "released";
    EXPECT_FLOAT_EQ(e.animator->animator->speed, 1.0f);
    EXPECT_TRUE(caster->canCast);
    // The stick still held: a new cast at once.
    caster->CastTowards(1.0f, 0.0f);
    EXPECT_TRUE(caster->isCasting);
    EXPECT_NE(Sphere(), nullptr);
}

TEST_F(Caster, CaughtEnemiesArePulledInThenFlungOutAndUp) {
    Keeper();
    Enemy& e = Spawn({-10.0f, 0.0f, 0.0f});
    ChargeAwayFrom(e, 150);
    const engine::Vec3 centre = e.snapTarget->Position() + engine::Vec3(1.5f, 0.5f, 0.0f);
    Sphere()->Node().SetPosition(centre);
    const engine::Vec3 hipsBefore = e.snapTarget->Position();
    caster->EndCasting();
    game->StepSeconds(0.3f);
    const engine::Vec3 hipsPulled = e.snapTarget->Position();
    EXPECT_LT(glm::distance(hipsPulled, centre), glm::distance(hipsBefore, centre) * 0.6f)
        << "pulled towards the centre";
    // Thrown at 0.6 s: the parts fly up and out to the side they were caught on (8 up, 2 out).
    game->StepUntil([&e] { return e.movement->charHp->currentHp < 100; }, 30);
    game->Step(2);
    engine::Vec3 mean(0.0f);
    for (const engine::Muscle& m : e.ragdoll->muscles)
        mean += m.rigidbody->Velocity() / float(e.ragdoll->muscles.size());
    EXPECT_GT(mean.y, 6.0f) << "flung up";
    // 8.25 at the throw, less what gravity took in the frames since.
    EXPECT_GT(glm::length(mean), 7.5f);
}

TEST_F(Caster, ADeadEnemyAndATaggedColliderWithoutAnEnemyAreLeftAlone) {
    Keeper();
    Enemy& corpse = Spawn({-10.0f, 0.0f, 0.0f});
    corpse.Die();
    game->Step();
    // Carries the Enemy tag and a collider but no Enemy component, so a tag match alone must not
    // be taken for an enemy.
    auto& post = Scene().CreateObject("Post", &*Gameplay().world);
    post.SetTag("Enemy");
    post.Node().SetPosition(corpse.Node().Position() + engine::Vec3(0.5f, 1.0f, 0.0f));
    post.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
    ChargeAwayFrom(corpse, 120);
    Sphere()->Node().SetPosition(corpse.Node().Position() + engine::Vec3(0.5f, 1.0f, 0.0f));
    caster->EndCasting();
    for (const engine::Muscle& m : corpse.ragdoll->muscles)
        EXPECT_NE(m.rigidbody->drag, 20.0f) << "not caught";
    EXPECT_EQ(corpse.state, EnemyState::Dead);
    game->StepSeconds(0.8f);
    // Nothing was caught, yet the burst still has to finish: the sphere goes and casting is
    // allowed again.
    EXPECT_EQ(Sphere(), nullptr) << "the burst ran to its end";
    EXPECT_TRUE(caster->canCast);
    EXPECT_EQ(game->Log().CountAtLeast(engine::LogLevel::Error), 0);
}

TEST_F(Caster, AnEnemyWithTwoTaggedCollidersIsCaughtOnce) {
    Keeper();
    Enemy& e = Spawn({-10.0f, 0.0f, 0.0f});
    auto& second = e.Object().AddComponent<engine::SphereCollider>();
    second.SetRadius(0.3f);
    second.SetCenter({0.0f, 1.2f, 0.0f});
    second.SetTrigger(true);
    ChargeAwayFrom(e, 150);
    const float scale = SphereScale();
    Sphere()->Node().SetPosition(e.Node().Position() + engine::Vec3(0.5f, 1.0f, 0.0f));
    caster->EndCasting();
    game->StepSeconds(0.8f);  // the throw, past the hit-stop
    EXPECT_EQ(Hp(e), 100 - CharCaster::SphereDamage(scale)) << "one throw, one damage";
}

TEST_F(Caster, WinningOrLosingWhileChargingBurstsTheSphere) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        // The first round ends the level, so play is switched on again before the second charge.
        SetPlaying(true);
        game->StepSeconds(1.0f);
        PlacePlayer({-20.0f, 0.0f, 0.0f});
        Hold(60);
        ASSERT_TRUE(caster->isCasting);
        if (win)
            Gameplay().Win();
        else
            Gameplay().Lose();
        // EndCasting is not called here: the end of the level releases the sphere, and does so
        // before Win or Lose returns.
        EXPECT_FALSE(caster->isCasting);
        EXPECT_NE(Sphere(), nullptr) << "bursting";
        game->StepSeconds(0.8f);
        EXPECT_EQ(Sphere(), nullptr);
        EXPECT_TRUE(caster->canCast);
    }
}

TEST_F(Caster, ReleasingWithoutASphereAllowsTheNextCastHalfASecondLater) {
    // A cast whose sphere went (the level's world torn down under it).
    PlacePlayer({-20.0f, 0.0f, 0.0f});
    Hold(10);
    Scene().Destroy(*Sphere());
    game->Step();
    // With no sphere there is no burst to set canCast again, so a separate delay has to do it. The
    // readings at 0.45 s and 0.55 s bracket the half second.
    caster->EndCasting();
    EXPECT_FALSE(caster->canCast);
    game->StepSeconds(0.45f);
    EXPECT_FALSE(caster->canCast);
    game->StepSeconds(0.1f);
    EXPECT_TRUE(caster->canCast);
}

// The hint's alpha, checked from the character's creation.
class Hint : public Caster {
protected:
    // The warning is reached through the gameplay manager, not the character, so it can still be
    // read after NewCharacter replaces the player.
    float Alpha() { return Gameplay().useAbilityWarning->color.a; }
    // A new character, made now, with the game in `playing`.
    void NewCharacter() {
        engine::SceneObject& old = *Gameplay().player->gameObject;
        Scene().Destroy(old);
        game->Step();
        engine::SceneObject& o =
            Scene().Instantiate(*Gameplay().prefabs.at("Player"), engine::Vec3(-20, 0, 0),
                                engine::QuatIdentity(), &*Gameplay().world);
        o.GetComponent<game::CharInputController>()->SetEnabled(false);
        caster = o.GetComponent<CharCaster>();
        game::Player p;
        p.gameObject = &o;
        p.transform = &o.Node();
        p.rigidBody = o.GetComponent<engine::Rigidbody>();
        p.movement = o.GetComponent<game::CharMovement>();
        p.animator = o.GetComponent<game::CharAnimator>();
        // Replaces the whole record, because the old one refers to the destroyed character.
        Gameplay().player.Set(std::move(p));
        game->Step();  // its first frame
    }
};

TEST_F(Hint, ShowsAtFiveSecondsThenAtSixSecondChecksAndACastPutsItOff) {
    ASSERT_EQ(Alpha(), 0.0f) << "hidden at first";
    NewCharacter();
    game->StepSeconds(4.9f);
    EXPECT_EQ(Alpha(), 0.0f);
    game->StepSeconds(0.7f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "shown at 5 s";
    // A cast at 6 s hides it and moves the next check to 12 s.
    Hold(1);
    game->StepSeconds(0.6f);
    EXPECT_EQ(Alpha(), 0.0f);
    Hold(60);
    caster->EndCasting();
    // This stretch takes in the moment 6 s after the first check, when the hint would show again
    // had the cast not postponed it.
    game->StepSeconds(11.9f - 7.6f);
    EXPECT_EQ(Alpha(), 0.0f) << "not before 6 s after the cast";
    game->StepSeconds(0.8f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);

    // Outside play no check shows it: the first check in play does.
    SetPlaying(false);
    game->StepSeconds(0.6f);
    EXPECT_EQ(Alpha(), 0.0f) << "hidden when play ends";
    NewCharacter();
    // The check at 5 s passes outside play and shows nothing. Play starts at 5.6 s; the steps
    // below reach 10.6 s and then 11.5 s, either side of the next check.
    game->StepSeconds(5.6f);
    EXPECT_EQ(Alpha(), 0.0f) << "main menu at 5 s";
    SetPlaying(true);
    game->StepSeconds(5.0f);
    EXPECT_EQ(Alpha(), 0.0f) << "not before the check at 11 s";
    game->StepSeconds(0.9f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "the check at 11 s";
    Gameplay().Win();
    game->StepSeconds(0.6f);
    EXPECT_EQ(Alpha(), 0.0f) << "a level's end hides it";
}

TEST_F(Caster, TheHandLinesRunFromTheHandsToTheSpheresSidesWhileItExists) {
    PlacePlayer({-20.0f, 0.0f, 0.0f});
    Hold(2);
    EXPECT_TRUE(caster->leftHandLine->Enabled());
    HoldSeconds(2.0f);
    const engine::Vec3 centre = Sphere()->Node().Position();
    const float side = SphereScale() / 2.1f;
    // Point 1 is the sphere end of a line and point 0 the hand end. The left line meets the side
    // at smaller x, the right line the side at larger x.
    EXPECT_NEAR(glm::distance(caster->leftHandLine->WorldPoint(1), centre - engine::Vec3(side, 0, 0)), 0.0f,
                1e-3f);
    EXPECT_NEAR(glm::distance(caster->rightHandLine->WorldPoint(1), centre + engine::Vec3(side, 0, 0)), 0.0f,
                1e-3f);
    EXPECT_EQ(caster->leftHandLine->Node().Parent()->Object().Name(), "LeftHand");
    EXPECT_NEAR(glm::distance(caster->leftHandLine->WorldPoint(0), caster->leftHandLine->Node().Position()),
                0.0f, 1e-3f);
    caster->EndCasting();
    game->StepSeconds(0.8f);
    EXPECT_FALSE(caster->leftHandLine->Enabled());
    EXPECT_FALSE(caster->rightHandLine->Enabled());
}

TEST_F(Caster, TheHumRisesInPitchOverSixSecondsAndStopsAtTheBurst) {
    PlacePlayer({-20.0f, 0.0f, 0.0f});
    Hold(1);
    engine::AudioSource& hum = *caster->chargingSound;
    // A recorded start counts as well as current playback, since only one frame has run.
    EXPECT_TRUE(hum.IsPlaying() || hum.StartedCount() > 0);
    HoldSeconds(3.0f);
    const float mid = hum.pitch;
    EXPECT_GT(mid, 1.5f);
    EXPECT_LT(mid, 2.5f);
    // Together with the earlier three seconds this passes 6 s, so the pitch must rest at its top
    // of 2.5 and not climb on.
    HoldSeconds(3.2f);
    EXPECT_FLOAT_EQ(hum.pitch, 2.5f);
    EXPECT_FLOAT_EQ(hum.volume, 0.5f);
    caster->EndCasting();
    game->Step();
    EXPECT_FALSE(hum.IsPlaying());
}

}  // namespace

namespace {

// The hips' highest rise above where they were caught and their way along X until the
// body stands again (or 5 s).
struct Throw {
    float rise = 0.0f, along = 0.0f;
    bool stoodInTheAir = false;  // got up while its hips were high off the ground
};

}  // namespace

// A throw carries the body as far whichever side of the sphere it was caught on: beside
// it, under a sphere over it, or over a sphere under it (the pull gathers the parts at,
// or below, the centre, so a fling out of the centre to each part barely lifts a body
// caught under the sphere). And the body gets up only once it lies on the ground again:
// never in mid-air, and not before the throw (which a get-up would have swallowed).
TEST_F(Caster, AThrowCarriesAsFarFromEverySideAndTheBodyStandsOnlyOnTheGround) {
    Keeper();
    struct Case {
        const char* where;
        engine::Vec3 offset;  // the burst's centre from the hips
        float way;            // the side it is thrown to
    } cases[] = {
        {"sphere to the right", {1.5f, 0.3f, 0.0f}, -1.0f},
        {"sphere to the left", {-1.5f, 0.3f, 0.0f}, 1.0f},
        {"sphere above", {0.4f, 1.8f, 0.0f}, -1.0f},
        {"sphere low, near the ground", {-0.4f, -0.45f, 0.0f}, 1.0f},
    };
    std::vector<Throw> throws;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Enemy& e = Spawn({-10.0f, 0.0f, 0.0f});
        ChargeAwayFrom(e, 60);
        const engine::Vec3 hips = e.snapTarget->Position();
        Sphere()->Node().SetPosition(hips + c.offset);
        caster->EndCasting();
        ASSERT_EQ(e.state, EnemyState::Explode);
        Throw t;
        float lastX = hips.x;
        for (int f = 0; f < 60 * 5 && (f < 60 || e.ragdoll->IsLimp()); ++f) {
            game->Step();
            const engine::Vec3 now = e.snapTarget->Position();
            t.rise = std::max(t.rise, now.y - hips.y);
            lastX = now.x;
            if (e.state == EnemyState::Idle && !e.ragdoll->IsLimp() && now.y > hips.y + 1.0f) t.stoodInTheAir = true;
        }
        t.along = (lastX - hips.x) * c.way;
        EXPECT_FALSE(t.stoodInTheAir);
        EXPECT_FALSE(e.ragdoll->IsLimp()) << "it got up once down";
        EXPECT_GT(t.rise, 2.5f) << "thrown up";
        EXPECT_GT(t.along, 2.5f) << "thrown away from the centre's side";
        throws.push_back(t);
        e.Die();
        game->StepSeconds(5.2f);
    }
    for (size_t i = 1; i < throws.size(); ++i) {
        SCOPED_TRACE(cases[i].where);
        EXPECT_NEAR(throws[i].rise, throws[0].rise, 0.3f * throws[0].rise);
        EXPECT_NEAR(throws[i].along, throws[0].along, 0.3f * throws[0].along);
    }
}
