// What says "hit" and "down" in a fight: the hit-stop of a burst that catches (and a
// pause during it), the damage number over a thrown enemy, the knock-out burst, text and
// sound of a kill, and the player's hurt flash, sound and low-health warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldText.h"
#include "game/audio/AudioManager.h"
#include "game/character/CharCaster.h"
#include "game/character/CharInputController.h"
#include "game/character/HPBarController.h"
#include "game/core/HitStop.h"
#include "game/enemies/EnemyWorld.h"
#include "game/ui/HurtFeedback.h"
#include "game/ui/PauseController.h"
#include "support/MainGame.h"

using game::CharCaster;

namespace {

// Drives the player's casts by hand and reads the results back from the scene, the audio manager
// and the clock. A test spawns an enemy, bursts on it with BurstOn and then steps the game while
// the helpers count what is visible.
class FightFeedback : public enemytest::EnemyWorld {
protected:
    FightFeedback() {
        engine::SceneObject& player = *Gameplay().player->gameObject;
        // The caster gets its commands from Hold and EndCasting in these tests, so the input
        // controller must not steer or cast in between.
        player.GetComponent<game::CharInputController>()->SetEnabled(false);
        caster = player.GetComponent<CharCaster>();
    }
    CharCaster* caster = nullptr;

    // The cast is asked for again before each step, as a held stick would do, so after the last
    // step it is still charging and activeKirbyAttack is there to be moved.
    void Hold(int frames) {
        for (int i = 0; i < frames; ++i) {
            caster->CastTowards(0.0f, 0.0f);
            game->Step();
        }
    }
    // Charges away from `e`, then bursts the sphere on it.
    void BurstOn(game::Enemy& e) {
        // The sphere charges 6 units to the right of the enemy, so the catch comes from the burst
        // and not from contact during the charge.
        PlacePlayer({e.Node().Position().x + 6.0f, 0.0f, 0.0f});
        e.state = game::EnemyState::Win;  // it keeps still
        Hold(60);
        // The sphere has to be moved before EndCasting, because the burst goes off where the
        // sphere is. No step follows, so a caller sees the state exactly as the burst left it.
        caster->activeKirbyAttack->Node().SetPosition(e.Node().Position() + engine::Vec3(0.0f, 1.0f, 0.0f));
        caster->EndCasting();
    }
    // The texts in the world showing exactly `text`.
    int Texts(const std::string& text) {
        // A destroyed text can still turn up in the search, so it is skipped and counts as gone at
        // once.
        int n = 0;
        for (engine::WorldText* t : Scene().FindComponents<engine::WorldText>())
            if (!t->Object().Destroyed() && t->text == text) ++n;
        return n;
    }
    int Bursts() {
        int n = 0;
        // The burst is told from other particle systems by its object's name alone; renaming the
        // object would make this count 0.
        for (engine::ParticleSystem* p : Scene().FindComponents<engine::ParticleSystem>())
            if (!p->Object().Destroyed() && p->Object().Name() == "KnockOutBurst") ++n;
        return n;
    }
    bool Playing(const std::string& sound) {
        return audio().SfxSources.at(sound)->mySource->IsPlaying();
    }
    game::AudioManager& audio() { return *game::audioManager(); }
    float TimeScale() { return Scene().Time().timeScale; }
};

TEST_F(FightFeedback, ACatchSlowsTimeForAFewFramesThenTheDamageShowsOverTheEnemy) {
    Keeper();
    game::Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    BurstOn(e);
    // BurstOn does not step after EndCasting, so the catch and the slowed clock must both be in
    // place when it returns. The loop below relies on that: without it slowFrames would stay 0 and
    // the lower bound would fail.
    ASSERT_EQ(e.state, game::EnemyState::Explode);
    const float slow = game::HitStop::active->slowScale;
    EXPECT_LT(slow, 0.5f);
    int slowFrames = 0;
    // The limit of 60 ends the loop if the clock stays slow, and the upper bound of 10 then
    // reports it.
    while (TimeScale() < 1.0f && slowFrames < 60) {
        EXPECT_FLOAT_EQ(TimeScale(), slow);
        game->Step();
        ++slowFrames;
    }
    EXPECT_GE(slowFrames, 3) << "a few frames";
    EXPECT_LE(slowFrames, 10);
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
    game->StepSeconds(0.7f);  // the throw
    // The expected number is the health really lost, so the test holds for whatever damage the
    // charge does. An enemy at 70 of 100 would have to show "30".
    const std::string shown = std::to_string(e.movement->charHp->maxHp - e.movement->charHp->currentHp);
    EXPECT_EQ(Texts(shown), 1) << "the number over the caught enemy: " << shown;
    for (engine::WorldText* t : Scene().FindComponents<engine::WorldText>())
        if (t->text == shown) {
            EXPECT_GT(t->color.r, 0.9f) << "yellow";
            EXPECT_LT(t->color.b, 0.5f) << "yellow";
        }
    game->StepSeconds(2.5f);
    EXPECT_EQ(Texts(shown), 0) << "and it goes";

    // A burst that catches nobody does not slow time.
    PlacePlayer({-20.0f, 0.0f, 0.0f});
    Hold(30);
    caster->EndCasting();
    // Read without a step in between, since a catch slows the clock within EndCasting itself.
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
}

TEST_F(FightFeedback, AKillEndsInAKnockOutBurstWithItsTextAndSound) {
    Keeper();
    game::Enemy& e = Spawn({0.0f, 0.0f, 0.0f});
    // With one point left the burst kills whatever its charge.
    e.movement->charHp->currentHp = 1;
    BurstOn(e);
    EXPECT_FALSE(Playing("KnockOut"));
    // Death comes some frames after the catch. Sound and burst are checked with no further step,
    // so they have to start in the frame in which isDead turns true; the text gets another 0.3
    // seconds.
    ASSERT_TRUE(game->StepUntil([&e] { return e.isDead; }, 90));
    EXPECT_TRUE(Playing("KnockOut"));
    EXPECT_EQ(Bursts(), 1) << "the burst at the enemy";
    game->StepSeconds(0.3f);
    EXPECT_EQ(Texts("KO!"), 1);
    game->StepSeconds(3.0f);
    EXPECT_EQ(Bursts(), 0) << "gone once its stars are";
    EXPECT_EQ(Texts("KO!"), 0);
}

TEST_F(FightFeedback, TwoKillsSideBySideShowTheirTextsOneAboveTheOther) {
    Keeper();
    game::Enemy& a = Spawn({0.0f, 0.0f, 0.0f});
    // Only 0.6 units apart, so the burst on the first enemy also reaches the second. BurstOn holds
    // just its own target still, so the loop below does it for both.
    game::Enemy& b = Spawn({0.6f, 0.0f, 0.0f});
    for (game::Enemy* e : {&a, &b}) {
        e->state = game::EnemyState::Win;
        e->movement->charHp->currentHp = 1;
    }
    BurstOn(a);
    ASSERT_TRUE(game->StepUntil([&] { return a.isDead && b.isDead; }, 90));
    game->StepSeconds(0.3f);
    std::vector<float> heights;
    // Collects the knock-out texts and the damage numbers. The check for an empty text is needed
    // because all_of is true for an empty range, which would count a blank text as a number.
    for (engine::WorldText* t : Scene().FindComponents<engine::WorldText>())
        if (!t->Object().Destroyed() && !t->text.empty() &&
            (t->text == "KO!" || std::all_of(t->text.begin(), t->text.end(), ::isdigit)))
            heights.push_back(t->Node().Position().y);
    ASSERT_EQ(heights.size(), 4u) << "two numbers and two knock-outs";
    std::sort(heights.begin(), heights.end());
    // Once the heights are sorted, comparing neighbours is enough: if those are more than 0.5
    // apart, so is any other pair.
    for (size_t i = 1; i < heights.size(); ++i) EXPECT_GT(heights[i] - heights[i - 1], 0.5f) << "none over another";
}

TEST(FeedbackTexts, ATextStacksAboveThoseItWouldCoverAndTheSearchAlwaysEnds) {
    using game::GameplayManager;
    const engine::Vec3 far{10.0f, 3.0f, 0.0f};
    EXPECT_EQ(GameplayManager::StackTextSpot({0, 3, 0}, std::vector<engine::Vec3>{far}), engine::Vec3(0, 3, 0));
    // The new text goes 0.9 above the one it would cover, not 0.9 above its own start: 3.2 + 0.9 =
    // 4.1.
    const engine::Vec3 one = GameplayManager::StackTextSpot({0, 3, 0}, std::vector<engine::Vec3>{{0.5f, 3.2f, 0}});
    EXPECT_NEAR(one.y, 4.1f, 1e-5f);
    // Clearing the first text leads to 3 + 0.9 = 3.9, where the second one is in the way, so the
    // search goes on to 3.9 + 0.9 = 4.8.
    const engine::Vec3 two =
        GameplayManager::StackTextSpot({0, 3, 0}, std::vector<engine::Vec3>{{0, 3, 0}, {0.3f, 3.9f, 0}});
    EXPECT_NEAR(two.y, 4.8f, 1e-5f);
    // Heights where y + 0.9 - y rounds a hair under 0.9: one such text above another
    // still counts as clear, and the search does not go round for ever.
    int rounded = 0;
    for (float y = 1.0f; y < 400.0f && rounded < 5; y += 0.37f) {
        // Heights whose sum does not round down are passed over, as they do not show the problem.
        if ((y + 0.9f) - y >= 0.9f) continue;
        ++rounded;
        const std::vector<engine::Vec3> shown{{0, y, 0}, {0, y + 0.9f, 0}};
        const engine::Vec3 at = GameplayManager::StackTextSpot({0, y, 0}, shown);
        // Two spacings make 1.8; the bound of 1.7 leaves room for the rounding.
        EXPECT_GE(at.y, y + 1.7f) << "above both, from " << y;
    }
    // Without this the test would pass even if the loop had found no such height and checked
    // nothing.
    EXPECT_GT(rounded, 0) << "the heights that round were tried";
}

TEST_F(FightFeedback, HitsFlashTheScreensEdgesAtMostThreeTimesASecondAndLowHealthPulses) {
    auto* feedback = Scene().FindComponents<game::HurtFeedback>().front();
    auto* flash = feedback->GetComponent<engine::ui::Image>();
    game::HPBarController& bar = PlayerBar();
    game->Step(2);
    EXPECT_EQ(flash->color.a, 0.0f) << "nothing before a hit";
    const int before = feedback->FlashesStarted();
    bar.GetHit(10);
    game->Step();
    EXPECT_EQ(feedback->FlashesStarted(), before + 1);
    EXPECT_GT(flash->color.a, 0.4f);
    EXPECT_TRUE(Playing("PlayerHurt"));
    // The flash is the red edge picture, clear in its middle: never a white screen.
    EXPECT_GT(flash->color.r, 0.5f);
    EXPECT_LT(flash->color.g, 0.2f);
    EXPECT_LT(flash->color.b, 0.2f);
    ASSERT_TRUE(flash->sprite);
    EXPECT_EQ(flash->sprite->Pixel(flash->sprite->width / 2, flash->sprite->height / 2).w, 0);
    game->StepSeconds(0.4f);
    EXPECT_EQ(flash->color.a, 0.0f) << "it fades";

    // A hit every frame for two seconds: no more than three flashes a second.
    const int start = feedback->FlashesStarted();
    for (int frame = 0; frame < 120; ++frame) {
        bar.GetHit(1);
        game->Step();
    }
    // Three a second for two seconds makes six. One more or less is allowed, depending on where
    // the two seconds fall between flashes.
    EXPECT_LE(feedback->FlashesStarted() - start, 7);
    EXPECT_GE(feedback->FlashesStarted() - start, 5);

    EXPECT_FALSE(feedback->LowHealthShown()) << bar.currentHp << " of " << bar.maxHp;
    // The hit leaves one point less than a third. With a maxHp of 300 and 170 left it is 170 - 100
    // + 1 = 71, which leaves 99.
    bar.GetHit(bar.currentHp - bar.maxHp / 3 + 1);  // just under a third left
    // The second lets the flash of this last hit fade, so that the alphas measured below belong to
    // the pulse.
    game->StepSeconds(1.0f);
    EXPECT_TRUE(feedback->LowHealthShown());
    float least = 1.0f, most = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        game->Step();
        least = std::min(least, flash->color.a);
        most = std::max(most, flash->color.a);
    }
    EXPECT_GT(most - least, 0.1f) << "it pulses";
    EXPECT_GT(least, 0.0f) << "and stays while health is low";
    SetPlaying(false);
    game->Step();
    EXPECT_FALSE(feedback->LowHealthShown()) << "only in play";
}

TEST(HitStopPause, APauseDuringTheSlowingResumesAtNormalSpeed) {
    testing_support::MainGame m;
    m.StartPlaying();
    ASSERT_TRUE(m.game.StepUntil([&m] { return m.Gameplay().gameState == game::GameState::InGame; }, 60));
    m.game.StepSeconds(0.5f);
    game::HitStop& stop = *game::HitStop::active;
    auto* pause = m.Scene().FindComponents<game::PauseController>().front();
    stop.Begin();
    m.game.Step();
    // The pause must fall inside the slowing, or the rest of the test would prove nothing.
    ASSERT_LT(m.Scene().Time().timeScale, 1.0f);
    pause->Pause();
    ASSERT_TRUE(pause->Paused());
    EXPECT_EQ(m.Scene().Time().timeScale, 0.0f);
    // A second is far longer than the few frames a slowing lasts, so its end falls within the
    // pause.
    m.game.StepSeconds(1.0f);
    EXPECT_EQ(m.Scene().Time().timeScale, 0.0f) << "the slowing's end does not wake a paused clock";
    pause->Resume();
    m.game.Step();
    // The scale must come back as 1, not as the slowed value that was in force when the pause
    // began.
    EXPECT_EQ(m.Scene().Time().timeScale, 1.0f);
    m.game.StepSeconds(0.5f);
    EXPECT_EQ(m.Scene().Time().timeScale, 1.0f);
}

}  // namespace
