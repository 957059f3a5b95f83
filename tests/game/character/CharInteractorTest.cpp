#include "PlayerWorld.h"

using chartest::PlayerWorld;
using engine::Vec3;

class Interactions : public PlayerWorld {
protected:
    void SetUp() override { Box("Platform", -50, 50, 0.0f); }
    // Counts launches: frames where the body's vertical speed jumped up by more than 5.
    int CountLaunches(int frames) {
        int launches = 0;
        float last = body->Velocity().y;
        for (int i = 0; i < frames; ++i) {
            Run(1, false, 0);
            const float now = body->Velocity().y;
            if (now - last > 5.0f) ++launches;
            last = now;
        }
        return launches;
    }
};

TEST_F(Interactions, TwoCoinsInOneStepAreBothCollectedAndNeverTwice) {
    auto& a = Volume("Coin", {0.0f, 0.8f, 0}, 0.3f, "Coin");
    auto& b = Volume("Coin", {0.2f, 0.9f, 0}, 0.3f, "Coin");
    engine::Ref<engine::SceneObject> ra(a), rb(b);
    SpawnPlayer({0, 0.05f, 0});
    game->Step(2);
    EXPECT_EQ(Coins(), 2);
    EXPECT_EQ(a.Name(), "CollectedCoin");
    EXPECT_EQ(b.Name(), "CollectedCoin");

    // Out and back in while they shrink: the name keeps them from counting again.
    player->Node().SetPosition({3, 0.05f, 0});
    game->Step(2);
    player->Node().SetPosition({0, 0.05f, 0});
    game->Step(2);
    EXPECT_EQ(Coins(), 2);
    EXPECT_LT(a.Node().LocalScale().x, 1.0f) << "shrinking";
    game->StepSeconds(0.3f);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb) << "destroyed once shrunk to nothing";
    EXPECT_EQ(Coins(), 2);
}

TEST_F(Interactions, AJumpPadLaunchesOnEveryReEntry) {
    Volume("Jumper", {0, 0.3f, 0}, 0.5f);
    SpawnPlayer({0, 1.5f, 0});
    // Falls in, is launched 4 units up, falls back in, is launched again, ...
    EXPECT_GE(CountLaunches(300), 3);
}

TEST_F(Interactions, TrapsLoseAndFinishLinesWinOncePerEntry) {
    auto& trap = Box("Trap", 2.0f, 2.5f, 0.6f, 0.6f);
    Volume("FinishLine", {-3, 0.8f, 0}, 0.5f);
    SpawnPlayer({0, 0.05f, 0});
    game->Step(10);
    const engine::Freeze freeze = body->Constraints();
    Run(60, true, 1.0f);  // runs into the trap and keeps pushing against it
    EXPECT_TRUE(Lost());
    EXPECT_EQ(interactor->activeCollisionObject.Get(), &trap);
    // Back in play (the loss froze the body), away from the trap and through the finish
    // line, before the loss's end-level screen would close the level.
    SetPlaying(true);
    body->SetConstraints(freeze);
    player->Node().SetPosition({-1.5f, 0.05f, 0});
    Run(40, true, -1.0f);
    EXPECT_TRUE(Won());
    EXPECT_FALSE(interactor->activeCollisionObject.Get() == &trap) << "the trap contact ended";
}

TEST_F(Interactions, AnEnemyCharacterTriggersNothing) {
    Box("Trap", 1.0f, 1.5f, 0.6f, 0.6f);
    auto& coin = Volume("Coin", {-1, 0.8f, 0}, 0.3f);
    Volume("FinishLine", {-2, 0.8f, 0}, 0.3f);
    Volume("Jumper", {-3, 0.3f, 0}, 0.3f);
    SpawnPlayer({0, 0.05f, 0});
    player->isPlayer = false;
    interactor->isPlayer = false;
    Run(60, true, 1.0f);
    Run(120, true, -1.0f);
    EXPECT_EQ(Gameplay().gameState, game::GameState::InGame);
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(player->justJumped);
    EXPECT_EQ(coin.Name(), "Coin") << "not collected";
    EXPECT_EQ(coin.Node().LocalScale().x, 1.0f);
}
