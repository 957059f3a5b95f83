// The gameplay manager's feedback on the real main scene: coins gained in play, timed
// effects and floating texts.
#include <gtest/gtest.h>

#include "engine/render/WorldText.h"
#include "engine/ui/InputField.h"
#include "game/character/NameController.h"
#include "game/core/PlayerPreferences.h"
#include "support/MainGame.h"

using game::GameState;
using testing_support::MainGame;

TEST(Coins, ACoinGainedInPlayIsSavedAtOnceAndALostLevelKeepsIt) {
    MainGame m;
    game::GameplayManager& gm = m.Gameplay();
    m.StartPlaying();
    ASSERT_EQ(gm.gameState, GameState::InGame);
    // Later balances are compared with this one, so the test does not depend on what the store
    // starts with.
    const int32_t before = game::PlayerPreferences::Instance().GetCoins();
    gm.GainCoin(1);
    gm.GainCoin(2);
    EXPECT_EQ(gm.collectedCoins, 3);
    EXPECT_EQ(m.game.Prefs().GetInt("coin", -1), before + 3) << "in the store before the level ends";
    gm.Lose();
    ASSERT_TRUE(m.TapEndScreenButton()) << "the failure screen's retry";
    // Losing leaves the character in place; it goes when the level is torn down after the retry,
    // which also sets collectedCoins back to 0.
    ASSERT_TRUE(m.game.StepUntil([&] { return !gm.player; }, 60)) << "the failure ends the level";
    EXPECT_EQ(gm.collectedCoins, 0);
    EXPECT_EQ(game::PlayerPreferences::Instance().GetCoins(), before + 3) << "no bonus, nothing taken back";
    EXPECT_EQ(m.game.Prefs().GetInt("coin", -1), before + 3);
}

TEST(Feedback, AnEffectShowsWhereAskedAndGoesAfterItsDuration) {
    MainGame m;
    game::GameplayManager& gm = m.Gameplay();
    m.game.Step(2);
    EXPECT_THROW(gm.SpawnVfx("NoSuchEffect", {0, 0, 0}, 1.0f), std::out_of_range);
    gm.vfxs["Explo"] = gm.prefabs.at("MagicExplo");
    // Placed off the origin so that a world position can be told from a local one: under this
    // parent, (1, 2, 3) taken as local would read back as (6, 2, 3).
    auto& holder = m.Scene().CreateObject("Holder");
    holder.Node().SetPosition({5, 0, 0});
    for (engine::SceneNode* parent : {static_cast<engine::SceneNode*>(nullptr), &holder.Node()}) {
        // The Ref turns false once the object is destroyed, which a raw pointer could not show.
        engine::Ref<engine::SceneObject> fx(gm.SpawnVfx("Explo", {1, 2, 3}, 0.5f, parent));
        EXPECT_EQ(fx->Node().Position(), engine::Vec3(1, 2, 3));
        EXPECT_EQ(fx->Node().Parent(), parent);
        // The two steps bracket the 0.5 s duration: still there at 0.45 s, gone by 0.55 s.
        m.game.StepSeconds(0.45f);
        EXPECT_TRUE(fx);
        m.game.StepSeconds(0.1f);
        EXPECT_FALSE(fx) << "destroyed after its duration";
    }
}

// Walks one text through its life by stepping to a point inside each phase. After the delay and
// fade-in it holds at 1 + 3 = 4, then climbs to 4.5 over one second and goes on rising while it
// fades. No colour given means white.
TEST(Feedback, AFloatingTextFadesInHoldsRisesAndFadesAway) {
    struct Case {
        std::optional<engine::Color> color;
        float delay;
        engine::Color shown;
    };
    const Case cases[] = {
        {std::nullopt, 0.0f, {1, 1, 1, 1}},
        {engine::Color(1, 0, 0, 1), 0.4f, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        MainGame m;
        game::GameplayManager& gm = m.Gameplay();
        m.game.Step(2);
        auto& target = m.Scene().CreateObject("Target");
        target.Node().SetPosition({2, 1, 0});
        engine::Ref<engine::SceneObject> o(
            gm.FloatingText("+5", c.color, 2, 1.0f, c.delay, 3.0f, &target.Node()));
        // Points into the text's own object, so it may be read only while o is alive; the last
        // check uses o alone.
        auto* ft = o->GetComponent<engine::WorldText>();
        EXPECT_EQ(ft->text, "+5");
        EXPECT_EQ(ft->fontSize, 2.0f);
        EXPECT_EQ(o->Node().Parent(), &target.Node());
        m.game.Step();
        EXPECT_NEAR(ft->color.a, 0.0f, 0.1f) << "fading in";
        // Adding the delay brings both cases to the same point of the hold, so the checks below
        // need no separate times.
        m.game.StepSeconds(c.delay + 0.5f);
        EXPECT_NEAR(ft->color.r, c.shown.r, 1e-4f);
        EXPECT_NEAR(ft->color.g, c.shown.g, 1e-4f);
        EXPECT_NEAR(ft->color.a, 1.0f, 1e-4f);
        EXPECT_NEAR(o->Node().Position().y, 4.0f, 0.02f) << "3 above the target, held";
        m.game.StepSeconds(0.5f);
        // The climb is 0.5 units a second, so the tolerance of 0.05 allows 0.1 s, or 6 frames, of
        // drift.
        EXPECT_NEAR(o->Node().Position().y, 4.25f, 0.05f) << "linear rise: halfway";
        m.game.StepSeconds(0.5f);
        EXPECT_NEAR(o->Node().Position().y, 4.5f, 0.05f);
        EXPECT_GT(ft->color.a, 0.8f);
        m.game.StepSeconds(0.3f);
        EXPECT_LT(ft->color.a, 0.8f) << "fading out";
        EXPECT_GT(o->Node().Position().y, 4.55f) << "rising while it fades";
        m.game.StepSeconds(0.3f);
        EXPECT_FALSE(o) << "gone once faded";
    }
}

// The name field reports only changes: a name typed once must still label the
// characters of the levels that follow, and a name saved before the run labels the first.
TEST(PlayerNames, EveryCharacterBuiltShowsTheSavedName) {
    // The name is in the store before the game starts, and its bold tags must reach the label
    // unchanged.
    MainGame m([](engine::PrefsStore& p) { p.SetText("player_name", "Saved <b>Sam</b>"); });
    game::GameplayManager& gm = m.Gameplay();
    ASSERT_TRUE(m.WaitForMainMenu());
    // Looks the character up on each call, because every new level builds another one and a kept
    // pointer would outlive its character.
    auto label = [&] { return gm.player->name->textName->text; };
    EXPECT_EQ(label(), "Saved <b>Sam</b>") << "the first character, from the save";

    // The only time the field is set; the levels built in the loop must get the name from
    // elsewhere.
    m.Ui().NameField()->GetComponent<engine::ui::InputField>()->SetText("Zed");
    EXPECT_EQ(label(), "Zed") << "typing renames the character on screen";
    for (int level = 2; level <= 3; ++level) {
        SCOPED_TRACE(level);
        m.StartPlaying();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        gm.Win();
        ASSERT_TRUE(m.TapEndScreenButton());
        // Waits for the character as well as the level number, since the label is read through
        // gm.player.
        ASSERT_TRUE(m.game.StepUntil([&] { return m.Levels().currentLevel() == level && gm.player; }, 400));
        EXPECT_EQ(label(), "Zed") << "a later character, though the field reported nothing";
        EXPECT_EQ(gm.player->name->charName, "Zed");
        // A start tap does nothing while the menu is still coming in, so the entry has to finish
        // before the next round.
        ASSERT_TRUE(m.WaitForMainMenu());
    }
}
