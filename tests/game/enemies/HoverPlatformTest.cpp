// Hover platforms: they bob until their enemy winds up, hold still when asked to stop,
// and fly off for good when asked to fly; every later request is ignored.
#include <gtest/gtest.h>

#include "EnemyWorld.h"
#include "engine/tween/TweenManager.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharInteractor.h"
#include "game/character/CharMovement.h"
#include "game/enemies/HoverPlatformController.h"

using game::Enemy;
using game::HoverPlatformController;

namespace {

// Runs hover platforms in the test arena and watches their height, their running tweens and their
// gone flag, first with direct PlatformFly requests and then with an enemy making them. Request 1
// stops a platform where it is; request 2 sends it up, after which it is destroyed.
class HoverPlatforms : public enemytest::EnemyWorld {
protected:
    HoverPlatformController& Make(engine::Vec3 at) {
        engine::SceneObject& o =
            Scene().Instantiate(*game->Assets().Load<engine::Template>("Prefabs/Enemy/HoverPlatform"), at,
                                engine::QuatIdentity(), &*Gameplay().world);
        o.Node().SetLocalScale({1.8f, 0.5f, 2.6f});
        return *o.GetComponent<HoverPlatformController>();
    }
    float Y(const HoverPlatformController& p) { return p.Node().Position().y; }
};

TEST_F(HoverPlatforms, BobUntilStoppedThenHoldStill) {
    HoverPlatformController& p = Make({6.0f, 3.0f, 0.0f});
    float low = 1e9f, high = -1e9f;
    // The extremes start far outside any real height, so the first sample replaces both.
    for (int f = 0; f < 180; ++f) {
        game->Step();
        low = std::min(low, Y(p));
        high = std::max(high, Y(p));
    }
    EXPECT_GT(high - low, 0.1f) << "it hovers";
    p.PlatformFly(1);
    p.PlatformFly(1);  // twice: the same
    EXPECT_FALSE(p.gone);
    const engine::Vec3 held = p.Node().Position();
    game->StepSeconds(2.0f);
    EXPECT_EQ(p.Node().Position(), held) << "it holds still";
    // No tween is left, so the stillness is not just a pause in the bobbing.
    EXPECT_EQ(Scene().Tweens().TweenCount(p.Node()), 0);
}

TEST_F(HoverPlatforms, FlyOffToYTenInThreeSecondsAndAreGone) {
    HoverPlatformController& p = Make({6.0f, 3.0f, 0.0f});
    engine::Ref<engine::SceneObject> self(p.Object());
    game->StepSeconds(0.5f);
    p.PlatformFly(2);
    EXPECT_TRUE(p.gone);
    // Counted after the flight has begun: a second flight would raise the number and a stop would
    // lower it.
    const int tweens = Scene().Tweens().TweenCount(p.Node());
    p.PlatformFly(2);  // ignored: no second flight
    p.PlatformFly(1);  // ignored: no stop either
    EXPECT_EQ(Scene().Tweens().TweenCount(p.Node()), tweens);
    game->StepSeconds(1.5f);
    // p is a plain reference, so the Ref has to confirm the object still exists before its height
    // is read.
    ASSERT_TRUE(self);
    EXPECT_LT(Y(p), 5.0f) << "in-expo: slow at first";
    game->StepSeconds(1.4f);
    ASSERT_TRUE(self);
    // In-expo from about 3 to 10: half-way the eased share is 2^-5, a height near 3.2; at 2.9 of 3
    // seconds it is about 0.79, near 8.6.
    EXPECT_GT(Y(p), 7.0f);
    game->StepSeconds(0.2f);
    EXPECT_FALSE(self) << "gone once it is up";
}

TEST_F(HoverPlatforms, AnEnemyOnOneStopsItWhenItWindsUpAndSendsItOffAsItLeaps) {
    HoverPlatformController& p = Make({4.0f, 2.5f, 0.0f});
    engine::Ref<engine::SceneObject> platform(p.Object());
    Enemy& e = Spawn({4.0f, 2.85f, 0.0f});
    EXPECT_EQ(e.myPlatform.Get(), &p) << "it knows the platform below";
    // Two units aside and nearly three below, the player is about 3.5 away, inside the attack
    // distance of 5.
    PlacePlayer({2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(game->StepUntil([&] { return e.state == game::EnemyState::JumpAttack; }, 20));
    EXPECT_FALSE(p.gone) << "held still for the wind-up";
    EXPECT_EQ(Scene().Tweens().TweenCount(p.Node()), 0);
    ASSERT_TRUE(game->StepUntil([&] { return p.gone; }, 120)) << "off as the enemy leaps";
    game->StepSeconds(3.2f);
    EXPECT_FALSE(platform);
    // A platform that nobody stands on stays.
    HoverPlatformController& alone = Make({-8.0f, 3.0f, 0.0f});
    // As long as a whole flight, so a platform sent off at the start would be gone by now.
    game->StepSeconds(3.0f);
    EXPECT_FALSE(alone.gone);
}

}  // namespace

// An enemy thrown off its hover platform that attacks from the ground leaves the
// platform where it is: the platform under it is looked up at every attack.
TEST_F(HoverPlatforms, AnEnemyThrownOffItsPlatformAttacksWithoutSendingItOff) {
    HoverPlatformController& p = Make({4.0f, 2.5f, 0.0f});
    Enemy& e = Spawn({4.0f, 2.85f, 0.0f});
    ASSERT_EQ(e.myPlatform.Get(), &p);
    // Thrown down onto the ground beside it, where it stands again.
    e.Node().SetPosition({7.5f, 0.1f, 0.0f});
    game->Step(20);
    ASSERT_LT(e.Node().Position().y, 0.5f);
    PlacePlayer({9.0f, 0.0f, 0.0f});
    ASSERT_TRUE(game->StepUntil([&] { return e.state == game::EnemyState::JumpAttack; }, 30));
    EXPECT_EQ(e.myPlatform.Get(), nullptr) << "it stands on the ground";
    game->StepSeconds(2.0f);
    EXPECT_FALSE(p.gone) << "the platform it left stays";
}
