/*
 * Drives a player over simple box floors and checks where it goes, which way it faces, and which
 * animation and sounds go with it. Tests place boxes, spawn the player, run it for a number of
 * frames at 60 a second, then read the body, the movement component and the animation component.
 * Contact with a platform, the flag set by a jump and the flag set by a hit decide together
 * whether running, idling and footsteps are allowed, so the tests arrange these before they
 * measure. Spawning again makes the shared player refer to the new character.
 */
#include <cmath>

#include "PlayerWorld.h"
#include "game/character/HPBarController.h"

using chartest::PlayerWorld;
using engine::Vec3;
using game::AnimationType;

class Movement : public PlayerWorld {
protected:
    // A long floor with its top at y = 0 and the player standing on it.
    void SetUpFloor() {
        Box("Platform", -50, 50, 0.0f);
        SpawnPlayer({0, 0.05f, 0});
        game->Step(20);  // settles and starts touching the floor
    }
};

TEST_F(Movement, OnlyTheSignOfTheAxisSteersAndZeroRunsLeft) {
    SetUpFloor();
    ASSERT_TRUE(player->isOnPlatform);
    EXPECT_NEAR(Yaw(), 90.0f, 0.01f) << "faces right before the first command";
    struct Case {
        float xAxis;
        float speed;
        float yaw;
    } cases[] = {
        {1.0f, 3.5f, 90}, {0.1f, 3.5f, 90}, {0.0f, -3.5f, 270}, {-0.1f, -3.5f, 270}, {-1.0f, -3.5f, 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xAxis);
        // The first second lets the turn and the change of direction finish, so that the second
        // one measures steady running: 3.5 units in 60 frames.
        Run(60, true, c.xAxis);
        const float x0 = Position().x;
        Run(60, true, c.xAxis);
        EXPECT_NEAR(Position().x - x0, c.speed, 0.1f) << "one second of running";
        EXPECT_FLOAT_EQ(player->velocity.x, c.speed);
        EXPECT_NEAR(body->Velocity().x, c.speed, 0.1f) << "less what the floor's friction takes in a step";
        EXPECT_NEAR(Yaw(), c.yaw, 0.5f) << "turned smoothly to the run direction";
        EXPECT_NEAR(player->velocity.z, 0.0f, 1e-6f);
        EXPECT_NEAR(Position().z, 0.0f, 1e-4f);
        EXPECT_EQ(anim->currentAnimationType, AnimationType::Run);
        // A fresh command right before the check, so the result does not depend on how much of the
        // sound the run had already played.
        player->MoveTowards(true, c.xAxis);
        EXPECT_TRUE(FootstepsPlaying()) << "(re)started by every command while running";
    }
    Run(30, false, -1.0f);
    EXPECT_NEAR(body->Velocity().x, 0.0f, 1e-3f);
    EXPECT_EQ(anim->currentAnimationType, AnimationType::Idle);
    EXPECT_FALSE(FootstepsPlaying()) << "standing still stops the footsteps";
    EXPECT_NEAR(Yaw(), 270.0f, 0.5f) << "standing keeps the facing";
}

TEST_F(Movement, TurningTakesAFewFramesNotOne) {
    SetUpFloor();
    const engine::Quat start = player->Node().Rotation();
    Run(1, true, -1.0f);
    // The angle of the rotation from the start to now, whatever its axis. Comparing yaws would
    // have to deal with wrapping at 360.
    const float turned = glm::degrees(glm::angle(glm::inverse(start) * player->Node().Rotation()));
    EXPECT_NEAR(turned, 30.0f, 1.0f) << "a sixth of the way (10 x 1/60 of the half turn) in a frame";
    Run(60, true, -1.0f);
    EXPECT_NEAR(Yaw(), 270.0f, 0.5f);
    // Right to left is exactly half a turn, which can be made about any axis at right angles to
    // the facing. No pitch at the end shows that the character did not tip over on the way.
    EXPECT_NEAR(player->Node().EulerAngles().x, 0.0f, 0.01f) << "upright all the way";
    player->LookTowards(Position() + Vec3(3, 0, 0));
    EXPECT_NEAR(Yaw(), 90.0f, 0.01f) << "looking turns at once";
    // The target is 5 units up but only 0.01 to the left: the height plays no part, and the
    // smallest difference in X decides the side.
    player->LookTowards(Position() + Vec3(-0.01f, 5, 0));
    EXPECT_NEAR(Yaw(), 270.0f, 0.01f);
    // The field keeps the signed angle, so -90 here is the same facing as the yaw of 270 above.
    EXPECT_FLOAT_EQ(player->rotation, -90.0f);
    player->LookTowards(Position());
    EXPECT_FLOAT_EQ(player->rotation, -90.0f) << "straight above or at the same X faces left";
}

TEST_F(Movement, AHitHoldsTheCharacterStillInTheAirUntilTheFlagClears) {
    SpawnPlayer({0, 10, 0});
    // Half a second of falling builds up real downward speed, so hanging still afterwards means
    // that this speed was taken away too.
    game->Step(30);
    ASSERT_LT(body->Velocity().y, -3.0f) << "falling";
    // Nothing in the test clears the flag during the next 60 frames, so the hold has to last for
    // all of them.
    player->justGotDamage = true;
    const float y0 = Position().y;
    Run(60, true, 1.0f);
    EXPECT_LT(y0 - Position().y, 0.25f) << "hangs (only the gravity of single steps between frames)";
    EXPECT_NEAR(Position().x, 0.0f, 0.01f) << "no running either";
    EXPECT_EQ(anim->currentAnimationType, AnimationType::GetHit);
    player->justGotDamage = false;
    Run(60, true, 1.0f);
    EXPECT_GT(y0 - Position().y, 3.0f) << "falls again";
    EXPECT_GT(Position().x, 3.0f);
}

TEST_F(Movement, AirborneOrJustJumpedNoRunOrIdleIsAskedAndNoFootsteps) {
    Box("Platform", -50, 50, 0.0f);
    SpawnPlayer({0, 3, 0});
    game->Step(1);
    // Asks for the animation alone, without a jump by the player, so being off the platform is
    // what must hold back Run and Idle. After landing the same command does replace Jump.
    anim->SetAnimation(AnimationType::Jump, -1, true, false, false);
    Run(10, true, 1.0f);
    EXPECT_FALSE(player->isOnPlatform);
    EXPECT_EQ(anim->currentAnimationType, AnimationType::Jump) << "no run while airborne";
    EXPECT_FALSE(FootstepsPlaying()) << "no footsteps while airborne";
    Run(10, false, 1.0f);
    EXPECT_EQ(anim->currentAnimationType, AnimationType::Jump) << "no idle while airborne";

    ASSERT_TRUE(game->StepUntil([&] { return player->isOnPlatform; }, 120));
    Run(5, true, 1.0f);
    EXPECT_EQ(anim->currentAnimationType, AnimationType::Run);
    EXPECT_TRUE(FootstepsPlaying());

    // Footsteps already playing keep playing in the air; a jump stops them.
    player->Jump(0.3f);
    EXPECT_FALSE(FootstepsPlaying());
    EXPECT_TRUE(player->justJumped);
    EXPECT_EQ(anim->currentAnimationType, AnimationType::Jump);
    // A low hop lands well within the grace time; landing does not switch to running.
    int landedAt = -1;
    // The jump flag lasts 0.25 s, which is 15 frames. These 14 frames end just before that, and
    // the two steps after the loop go just past it.
    for (int f = 0; f < 14; ++f) {
        Run(1, true, 1.0f);
        if (landedAt < 0 && player->isOnPlatform && f > 2) landedAt = f;
        EXPECT_EQ(anim->currentAnimationType, AnimationType::Jump) << "frame " << f;
        EXPECT_FALSE(FootstepsPlaying()) << "frame " << f;
    }
    EXPECT_TRUE(player->justJumped);
    game->Step(2);
    EXPECT_FALSE(player->justJumped) << "cleared 0.25 s after the jump";
    // Running again needs the platform underfoot as well as the cleared flag, so contact is
    // awaited before the next command.
    ASSERT_TRUE(game->StepUntil([&] { return player->isOnPlatform; }, 60));
    Run(1, true, 1.0f);
    EXPECT_EQ(anim->currentAnimationType, AnimationType::Run);
}

// Measures the highest point of two equal jumps, one from the floor and one while falling. The
// peak is tracked frame by frame because the character is on its way down again, or has landed, by
// the time the loop ends.
TEST_F(Movement, AJumpReachesItsHeightAndAJumpWhileFallingIsLower) {
    SetUpFloor();
    const float launchY = Position().y;
    Run(1, false, 0);
    player->Jump(4.0f);
    float peak = launchY;
    for (int f = 0; f < 120; ++f) {
        Run(1, false, 0);
        peak = std::max(peak, Position().y);
    }
    EXPECT_NEAR(peak - launchY, 4.0f, 0.2f);

    // Falling at about 5 units per second when the jump comes.
    SpawnPlayer({10, 20, 0});
    // About half a second of fall, for a downward speed near 5. With gravity near 9.8 a 4 unit
    // jump needs about 8.9 upwards; less 5, that leaves 3.9 and a rise of roughly 0.8, between the
    // limits checked below.
    Run(31, false, 0);
    ASSERT_LT(player->velocity.y, -4.0f);
    const float y0 = Position().y;
    player->Jump(4.0f);
    float high = y0;
    for (int f = 0; f < 120; ++f) {
        Run(1, false, 0);
        high = std::max(high, Position().y);
    }
    EXPECT_LT(high - y0, 2.5f) << "the launch speed is added to the downward speed";
    EXPECT_GT(high - y0, 0.5f);
}

TEST_F(Movement, PlatformContactsOnlyAndLeavingOneClearsIt) {
    Box("Wall", -50, 50, 0.0f);
    SpawnPlayer({0, 0.05f, 0});
    game->Step(20);
    EXPECT_FALSE(player->isOnPlatform) << "an untagged floor is no platform";

    // Lies beyond the end of the first floor at x = 50, so the new player can touch nothing but
    // this platform.
    Box("Platform", 60, 70, 0.0f);
    SpawnPlayer({65, 0.05f, 0});
    game->Step(20);
    EXPECT_TRUE(player->isOnPlatform);
    player->Jump(1.0f);
    // The flag has to drop first. Waiting for contact straight after the jump could be satisfied
    // by the contact it started from.
    ASSERT_TRUE(game->StepUntil([&] { return !player->isOnPlatform; }, 10));
    ASSERT_TRUE(game->StepUntil([&] { return player->isOnPlatform; }, 120)) << "lands again";
}

TEST_F(Movement, FallingOutLosesOnlyInPlayAndOnlyForThePlayer) {
    // The first two rows sit on either side of the limit at y = -5. The last two are far below it,
    // so their height cannot be what spares them.
    struct Case {
        bool inGame;
        bool isPlayer;
        float y;
        bool loses;
    } cases[] = {
        {true, true, -5.1f, true},
        {true, true, -4.9f, false},
        {false, true, -50.0f, false},
        {true, false, -50.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inGame << c.isPlayer << c.y);
        // Also puts the game back in play after the first row has lost it.
        SetPlaying(c.inGame);
        SpawnPlayer({0, c.y, 0});
        player->isPlayer = c.isPlayer;
        // Without gravity the body stays at the height given in its row for the three steps.
        body->SetUseGravity(false);
        game->Step(3);
        EXPECT_EQ(Lost(), c.loses);
        Scene().Destroy(player->Object());
    }
}

TEST_F(Movement, TheHealthBarFollowsInEveryState) {
    SetUpFloor();
    auto& barObject =
        Scene().Instantiate(*game->Assets().Load<engine::Template>("Mats-Shader/NewHpBar/HealthBar"));
    // Hands the bar to the player with an offset of 2.35, the height above the character that is
    // checked below.
    player->charHp = &barObject.GetComponent<game::HPBarController>()->SetUpHpBar(250, {0, 1, 0, 1}, 2.35f);
    // Out of play and in play, with opposite directions, so the bar has to keep up in both states.
    for (bool playing : {false, true}) {
        SetPlaying(playing);
        Run(30, true, playing ? 1.0f : -1.0f);
        EXPECT_NEAR(glm::distance(barObject.Node().Position(), Position() + Vec3(0, 2.35f, 0)), 0.0f, 1e-4f);
    }
}

TEST_F(Movement, SetDefaultMoveSpeedChangesTheRunSpeedAtOnce) {
    SetUpFloor();
    EXPECT_FLOAT_EQ(player->moveSpeed, 3.5f) << "taken from the template before the first frame";
    player->SetDefaultMoveSpeed(2.0f);
    // One frame is enough because the run speed is set outright, not built up.
    Run(1, true, 1.0f);
    EXPECT_FLOAT_EQ(player->velocity.x, 2.0f);
    EXPECT_FLOAT_EQ(player->defaultMoveSpeed, 2.0f);
}

// Steering into the side of a ledge in the air does not hold the character there: it
// slides down the side as it would fall, and stands on the ground below against it.
TEST_F(Movement, SteeringIntoALedgeSideInTheAirSlidesDownIt) {
    Box("Platform", -50, 50, 0.0f);
    struct Case {
        // `against` is where the player's centre ends up: 0.3 short of the ledge's face, so 1.7
        // for a face at 2.0.
        float xAxis, wallX0, wallX1, start, against;
    } cases[] = {
        {1.0f, 2.0f, 6.0f, 1.0f, 2.0f - 0.3f},           // a ledge side on the right, from y 0 to 8
        {-1.0f, -26.0f, -22.0f, -21.0f, -22.0f + 0.3f},  // and one on the left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xAxis);
        // Top at 8 and 8 high, so the side reaches down to the ground and leaves no gap to slip
        // under.
        Box("Platform", c.wallX0, c.wallX1, 8.0f, 8.0f);
        SpawnPlayer({c.start, 5.0f, 0});
        // The gap is 0.7 units, which takes 12 frames at 3.5 units per second, so 20 frames reach
        // the side with the character still in the air.
        Run(20, true, c.xAxis);
        EXPECT_NEAR(Position().x, c.against, 0.05f) << "against the side by now";
        const float y0 = Position().y;
        Run(30, true, c.xAxis);
        EXPECT_LT(Position().y, y0 - 1.0f) << "half a second later it has slid well down";
        Run(60, true, c.xAxis);
        EXPECT_NEAR(Position().y, 0.0f, 0.05f) << "down on the ground, still against the side";
        EXPECT_NEAR(Position().x, c.against, 0.05f);
        EXPECT_EQ(anim->currentAnimationType, AnimationType::Run);
        // Half a second at full speed covers 1.75 units, so more than 1 leaves no room for
        // sticking to the side first.
        Run(30, true, -c.xAxis);
        EXPECT_GT(std::abs(Position().x - c.against), 1.0f) << "and runs away from it at once";
        Scene().Destroy(player->Object());
        game->Step();
    }
}
