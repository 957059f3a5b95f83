/*
 * Plays the character's animator controller through the flows of the game and checks which state
 * the body is in. Requests go through the animation component, which raises parameters, and
 * stepping the game lets the controller take them and move between states. The two keep separate
 * records: the body may have returned to Idle by itself while the component still holds the last
 * kind as current. Several tests depend on that difference.
 */
#include <functional>

#include "CharacterFixture.h"

using chartest::CharacterWorld;
using game::AnimationType;

namespace {

// Collects the animation events that reach its object, in order. The names are stored as strings
// of their own, so they do not depend on the view passed in.
class Heard : public engine::Component {
public:
    std::vector<std::string> names;
    void OnAnimationEvent(std::string_view name, int) override { names.emplace_back(name); }
};

}  // namespace

class CharacterFlows : public CharacterWorld {
protected:
    Character c = Spawn();
    // Asks without a level and without a random start.
    void Ask(AnimationType t, bool interrupt) { c.anim->SetAnimation(t, -1, true, interrupt, false); }
    std::string State() { return std::string(c.animator->GetCurrentStateInfo(0).name); }
    // Steps `frames` frames, calling `everyFrame` before each (as the game's Update would).
    void Run(int frames, const std::function<void()>& everyFrame = {}) {
        for (int i = 0; i < frames; ++i) {
            if (everyFrame) everyFrame();
            game->Step();
        }
    }
};

// Every parameter the game drives exists in the one controller, with a state for each trigger.
TEST_F(CharacterFlows, TheControllerOffersEveryKindsParameter) {
    const auto& ctl = *c.animator->controller;
    for (const auto& [type, model] : c.anim->animations) {
        SCOPED_TRACE(model.animName);
        int p = ctl.FindParameter(model.animName);
        // Stops here when the parameter is missing, since the negative result would be used as an
        // index next.
        ASSERT_GE(p, 0);
        EXPECT_EQ(ctl.parameters[size_t(p)].type, model.isState ? engine::AnimatorParameterType::Bool
                                                                : engine::AnimatorParameterType::Trigger);
        EXPECT_GE(ctl.FindState(0, model.animName), 0);
    }
    // A character has drawn one death and one dance, so the loop above meets just one of each.
    // Here all four are looked up.
    for (int n = 1; n <= 4; ++n) {
        for (const char* kind : {"Death", "Dance"}) {
            std::string name = kind + std::to_string(n);
            EXPECT_GE(ctl.FindParameter(name), 0) << name;
            EXPECT_GE(ctl.FindState(0, name), 0) << name;
        }
    }
}

TEST_F(CharacterFlows, ACastPlaysInFullThoughIdleIsAskedInTheSameFrames) {
    Ask(AnimationType::MainMenuIdle, false);
    Run(20);
    EXPECT_EQ(State(), "MainMenuIdle");
    // The interrupting Idle of a standing player, asked before each frame.
    auto standing = [&] { Ask(AnimationType::Idle, true); };
    Run(20, standing);
    EXPECT_EQ(State(), "Idle");

    Ask(AnimationType::StartCasting, false);
    Run(90, standing);  // charging for 1.5 s
    EXPECT_EQ(State(), "StartCasting");
    EXPECT_FALSE(c.animator->GetBool("StartCasting")) << "set back to false by its state";

    // Does not interrupt, yet gets through: the standing requests have already made Idle the
    // current kind, though the body is still casting.
    Ask(AnimationType::FinishCasting, false);
    Run(20, standing);
    EXPECT_EQ(State(), "FinishCasting");
    Run(30, standing);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(c.animator->IsTriggerSet("Idle")) << "the Idle that came with the cast was taken";

    // The next cast plays again: the bools came back to false.
    Ask(AnimationType::StartCasting, false);
    Run(2, standing);
    EXPECT_EQ(State(), "StartCasting");
}

TEST_F(CharacterFlows, JumpHoldsUntilLandingAndAHitRecoversToIdle) {
    auto running = [&] { Ask(AnimationType::Run, true); };
    Run(10, running);
    EXPECT_EQ(State(), "Running");
    Ask(AnimationType::Jump, false);
    Run(60);  // airborne: nothing is asked
    EXPECT_EQ(State(), "Jump");
    Run(5, running);
    EXPECT_EQ(State(), "Running");

    // Stunned for a second: the hit is asked every frame, then the player stands.
    Run(60, [&] { Ask(AnimationType::GetHit, false); });
    EXPECT_EQ(State(), "Idle") << "GetHit played out by itself";
    Ask(AnimationType::GetHit, false);
    Run(1);
    EXPECT_EQ(State(), "Idle") << "still current, so not asked again";
    // Makes Idle the current kind in the component too, after which a hit is new again.
    Run(10, [&] { Ask(AnimationType::Idle, true); });
    EXPECT_EQ(State(), "Idle");
    Ask(AnimationType::GetHit, false);
    Run(1);
    EXPECT_EQ(State(), "GetHit") << "a new hit plays again";
}

TEST_F(CharacterFlows, AJumpAttackRaisesTakeOffAndLandingOnceAtAnySpeed) {
    auto& heard = c.object->AddComponent<Heard>();
    for (float speed : {1.0f, 0.6f, 1.7f}) {
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        // The same listener serves all three speeds, so it starts each round empty.
        heard.names.clear();
        c.animator->speed = speed;
        Ask(AnimationType::Idle, false);
        Run(10);
        Ask(AnimationType::JumpStart, true);
        Run(72);  // the 1.2 s wind-up
        EXPECT_EQ(State(), "JumpStart");
        Ask(AnimationType::JumpAttack, false);
        // Playback time stretches as the speed drops: 150 frames at normal speed, about 250 at 0.6
        // and 88 at 1.7.
        Run(int(2.5f * 60.0f / speed));
        EXPECT_EQ(State(), "Idle");
        EXPECT_EQ(heard.names, (std::vector<std::string>{"JumpAttackStarted", "JumpAttackEnded"}));
    }
}

TEST_F(CharacterFlows, DeathHoldsAndACaughtEnemyStandsUpByItself) {
    Ask(AnimationType::Death, true);
    std::string death = c.anim->animations.at(AnimationType::Death).animName;
    // Five seconds with nothing asked, so the body stays down without being told again.
    Run(300);
    EXPECT_EQ(State(), death);

    auto enemy = Spawn({3, 0, 0});
    enemy.anim->SetAnimation(AnimationType::GetHit, -1, true, true, false);
    enemy.animator->speed = 0.1f;  // held in the sphere
    // 36 frames are 0.6 s, but at a tenth of the speed just 0.06 s of the clip goes by, so the hit
    // is still playing.
    Run(36);
    EXPECT_EQ(enemy.animator->GetCurrentStateInfo(0).name, "GetHit");
    enemy.animator->speed = 1.0f;
    // Back at normal speed the clip finishes within a second and leads to Idle with no further
    // request.
    Run(60);
    EXPECT_EQ(enemy.animator->GetCurrentStateInfo(0).name, "Idle");
}
