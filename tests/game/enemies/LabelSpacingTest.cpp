// Characters' labels (health bar and name) keep clear of each other: the rule on boxes,
// then a near enemy's labels in the real scene.
#include <gtest/gtest.h>

#include "EnemyWorld.h"
#include "game/ui/LabelSpacing.h"

namespace {

using game::LabelBox;

TEST(LabelSpacing, BoxesRiseClearOfThosePlacedBeforeThemAndNoOthersMove) {
    const float gap = 0.1f;
    const LabelBox player{-1, 1, 2, 3, true};
    struct Case {
        const char* what;
        std::vector<LabelBox> boxes;
        std::vector<float> lifts;
    };
    const Case cases[] = {
        {"apart along X", {player, {1.5f, 3.5f, 2, 3}}, {0, 0}},
        {"apart along Y", {player, {0, 2, 3.2f, 4}}, {0, 0}},
        {"level with the player: above it", {player, {0, 2, 2, 3}}, {0, 1.1f}},
        {"a little lower: still above it", {player, {0, 2, 1.5f, 2.5f}}, {0, 1.6f}},
        {"the player is never moved, even listed last", {{0, 2, 2, 3}, player}, {1.1f, 0}},
        {"two at one place stack", {player, {0, 2, 2, 3}, {0.5f, 2.5f, 2, 3}}, {0, 1.1f, 2.2f}},
        {"the lower of two goes first", {player, {0.5f, 2.5f, 2.4f, 3.4f}, {0, 2, 2, 3}}, {0, 1.8f, 1.1f}},
        {"a box clear of the player meets one raised above it", {player, {-3, -1.2f, 3.1f, 4.1f}, {-2, 0, 2, 3}},
         {0, 1.1f, 1.1f}},
        {"risen above one, it meets the next and rises past it too",
         {player, {-1, 1, 3.15f, 4, true}, {-0.5f, 0.5f, 2.5f, 3.5f}}, {0, 0, 1.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> lifts = game::SpreadLabels(c.boxes, gap);
        ASSERT_EQ(lifts.size(), c.lifts.size());
        for (size_t i = 0; i < lifts.size(); ++i) EXPECT_NEAR(lifts[i], c.lifts[i], 1e-4f) << "box " << i;
    }
}

TEST(LabelSpacing, EndsWhenTheRisenBoxSumsBackAHairShortOfTheEdge) {
    // With these heights the box's bottom plus its lift comes out a float's step below
    // the top it cleared, so it still meets that box: it must not try again and again.
    const LabelBox boxes[] = {{-1, 1, 0, 4.57803202f, true}, {-1, 1, 0.0400135517f, 1.0f}};
    const std::vector<float> lifts = game::SpreadLabels(boxes, 0.08f);
    EXPECT_NEAR(boxes[1].bottom + lifts[1], 4.57803202f + 0.08f, 1e-5f);
}

class EnemyLabels : public enemytest::EnemyWorld {};

TEST_F(EnemyLabels, ANearEnemysBarAndNameRiseClearOfThePlayersAndComeBackDown) {
    game::Enemy& e = Spawn({3.0f, 0.0f, 0.0f});
    e.state = game::EnemyState::Win;  // stands still, never leaps
    game::CharMovement& m = *e.movement;
    ASSERT_TRUE(m.charHp && m.nameLabel);
    const float restName = m.nameLabel->Position().y - e.Node().Position().y;
    const auto barY = [](game::CharMovement& c) { return c.charHp->Node().Position().y - c.Node().Position().y; };
    const float restBar = barY(m);

    PlacePlayer({3.3f, 0.0f, 0.0f});
    game->StepSeconds(1.0f);
    const float lifted = barY(m) - restBar;
    EXPECT_GT(lifted, 0.3f) << "the enemy's labels rise";
    EXPECT_NEAR(m.nameLabel->Position().y - e.Node().Position().y - restName, lifted, 0.02f)
        << "the name rises with the bar";
    // Its bar's bottom is above the player's bar's top (both 0.38 tall).
    EXPECT_GT(m.charHp->Node().Position().y - 0.19f, PlayerBar().Node().Position().y + 0.19f);
    EXPECT_EQ(PlayerMovement().labelLift, 0.0f) << "the player's labels stay";

    PlacePlayer({-10.0f, 0.0f, 0.0f});
    game->StepSeconds(1.0f);
    EXPECT_NEAR(barY(m), restBar, 0.01f) << "with room again it comes back down";
    EXPECT_NEAR(m.nameLabel->Position().y - e.Node().Position().y, restName, 0.01f);
}

}  // namespace
