// The life of a level on the real main scene: boot, start, win or loss, tear-down and
// the next build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/enemies/Enemy.h"
#include "engine/render/Texture.h"
#include "game/camera/CameraManager.h"
#include "game/core/AnimationManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/ui/CoinCounterSection.h"
#include "game/ui/LevelRowSection.h"
#include "support/MainGame.h"

using game::GameState;
using game::UIState;
using testing_support::MainGame;

namespace {

// The tests count log lines containing this text, so it has to match the logged message exactly.
const char* const NOT_FOUND = "...no file found - please check the configuration";

// Returns a copy, so a test can change one setting without altering the settings object the
// manager was given.
std::shared_ptr<game::GameSettings> SettingsOf(const game::GameplayManager& gm) {
    return std::make_shared<game::GameSettings>(*gm.GameSettings);
}

// Puts a changed copy in the manager's place for settings. It affects what the manager reads from
// now on; anything already loaded or built from the old settings stays as it is.
void UseSettings(game::GameplayManager& gm, std::shared_ptr<game::GameSettings> s) {
    gm.GameSettings = engine::Res<game::GameSettings>(std::move(s), "Settings/GameSettings");
}

}  // namespace

TEST(GameFlow, BootRegistersEveryManagerThenEntersTheMainMenuAndBuildsTheSavedLevel) {
    MainGame m;
    // Created in one Instantiate: every slot is filled before any first-frame step.
    EXPECT_TRUE(game::levelManager() && game::uiManager() && game::audioManager() &&
                game::gameplayManager() && game::animManager() && game::shopManager() && game::adManager() &&
                game::cameraManager());
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::Preload);
    EXPECT_FALSE(m.Gameplay().world);

    m.game.Step();  // first frame: the interface enters the main menu; the level waits a frame
    EXPECT_FALSE(m.Gameplay().world);
    EXPECT_TRUE(m.Ui().InTransition()) << "the level row's entry holds the transition flag";
    m.game.Step();
    ASSERT_TRUE(m.Gameplay().world);
    EXPECT_EQ(m.Gameplay().world->Name(), "Level1");
    ASSERT_TRUE(m.Gameplay().player);
    EXPECT_EQ(m.Gameplay().player->gameObject->Parent(), m.Gameplay().world.Get());
    EXPECT_EQ(m.Ui().CoinCounter().Player(), m.Gameplay().player->transform.Get());
    for (const auto& c : game::cameraManager()->cameras)
        EXPECT_EQ(c.camera->follow.Get(), m.Gameplay().player->transform.Get()) << c.camera->Object().Name();

    // The state is recorded when the 0.25 s entry has played, and not a frame before.
    int recorded = -1;
    for (int f = 3; f <= 30 && recorded < 0; ++f) {
        m.game.Step();
        if (m.Ui().ActiveUIState() == UIState::MainMenu) recorded = m.Frame();
    }
    ASSERT_EQ(recorded, 15) << "15 frames of 1/60 s from the first one";
    EXPECT_FALSE(m.Ui().InTransition());
    EXPECT_EQ(m.Gameplay().gameState, GameState::MainMenu);
    EXPECT_EQ(m.game.Log().CountAtLeast(engine::LogLevel::Warning), 0) << m.game.Log().All();
}

TEST(GameFlow, TheStartTapActsOnlyInTheMainMenuAfterItsEntry) {
    MainGame m;
    m.game.Step(3);
    ASSERT_TRUE(m.Ui().InTransition());
    m.TapToStart();
    EXPECT_EQ(m.Gameplay().gameState, GameState::MainMenu) << "a tap during the entry does nothing";

    ASSERT_TRUE(m.WaitForMainMenu());
    // Any entry animation of the interface holds the start back, not only the first: the
    // level row leaves and comes in again.
    m.Ui().KillLevelsSection();
    m.game.StepSeconds(game::GUIManager::LevelsAnimDuration);
    ASSERT_FALSE(m.Ui().LevelRow().Shown().row->ActiveSelf());
    m.Ui().InitLevelsSection();
    ASSERT_TRUE(m.Ui().InTransition());
    m.TapToStart();
    EXPECT_EQ(m.Gameplay().gameState, GameState::MainMenu);
    ASSERT_TRUE(m.WaitForMainMenu());
    // A pop-up holds the game in its menu state: the tap does nothing either.
    m.Ui().UIStateOverride(UIState::LevelMenu, GameState::LevelMenu);
    m.TapToStart();
    EXPECT_EQ(m.Gameplay().gameState, GameState::LevelMenu);
    m.Ui().UIStateOverride(UIState::MainMenu, GameState::MainMenu);

    m.TapToStart();
    EXPECT_EQ(m.Gameplay().gameState, GameState::InGame);
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::InGame) << "recorded at once with no level progress entry";
    m.game.Step(30);
    EXPECT_FALSE(m.Ui().LevelRow().Shown().row->ActiveSelf()) << "the level row has left";
    EXPECT_FALSE(m.Ui().SwitchButton(game::GUIManager::Setting::Vibration)->Object().ActiveSelf());
    EXPECT_FALSE(m.Ui().NameField()->ActiveSelf());

    m.TapToStart();  // during play
    EXPECT_EQ(m.Gameplay().gameState, GameState::InGame);
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::InGame);
}

TEST(GameFlow, WinAndLoseActOnlyInPlayAndOpenTheirScreenTwoSecondsLater) {
    struct Case {
        const char* name;
        bool win;
        GameState stage;
        UIState screen;
        game::CameraState view;
    };
    const Case cases[] = {
        {"win", true, GameState::WinStage, UIState::SuccessLevel, game::CameraState::Win},
        {"loss", false, GameState::DeadStage, UIState::FailLevel, game::CameraState::Lose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame m;
        game::GameplayManager& gm = m.Gameplay();
        ASSERT_TRUE(m.WaitForMainMenu());
        gm.Win();
        gm.Lose();
        EXPECT_EQ(gm.gameState, GameState::MainMenu) << "outside play both are ignored";

        m.StartPlaying();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        gm.player->rigidBody->SetVelocity({3, 0, 0});
        // The first of the two in a frame takes effect, the other finds the state changed.
        if (c.win) {
            gm.Win();
            gm.Lose();
        } else {
            gm.Lose();
            gm.Win();
        }
        EXPECT_EQ(gm.gameState, c.stage);
        EXPECT_EQ(gm.player->rigidBody->Velocity(), engine::Vec3(0.0f));
        EXPECT_EQ(game::cameraManager()->currentCameraState, c.view);
        if (!c.win) {
            EXPECT_EQ(gm.player->rigidBody->Constraints(), engine::Freeze::All);
            EXPECT_FALSE(game::cameraManager()->Camera(game::CameraState::Default).follow)
                << "the play view stops tracking the character";
        } else {
            EXPECT_TRUE(gm.winCameraConfettiVfx->IsPlaying());
        }
        m.game.Step(119);
        EXPECT_EQ(m.Ui().ActiveUIState(), UIState::InGame);
        m.game.Step();
        EXPECT_EQ(m.Ui().ActiveUIState(), c.screen) << "two seconds: 120 frames";
        EXPECT_EQ(gm.gameState, c.stage);
    }
}

// The result of a level reaches the store in the call that wins or loses it, before its
// screen opens: a game stopped on the end-level screen has lost nothing. The level's
// bonus coins go with it, and leaving the level pays nothing more.
TEST(GameFlow, AWinOrALossIsSavedAtOnceWithTheBonusAndEndSessionAddsNothing) {
    struct Case {
        float multiplier;
        int collected;
        bool win;
        int bonus;
    };
    const Case cases[] = {{1.0f, 7, true, 0}, {1.5f, 7, true, 3},  {0.5f, 7, true, 0},
                          {2.0f, 5, false, 5}, {1.5f, 0, true, 0}, {1.5f, 7, false, 3}};
    MainGame m([](engine::PrefsStore& p) { p.SetInt("level", 4); });
    game::GameplayManager& gm = m.Gameplay();
    int wins = 0, losses = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.multiplier << (c.win ? " win" : " loss"));
        auto settings = SettingsOf(gm);
        settings->winBonusCoinMultiplier = c.multiplier;
        UseSettings(gm, settings);
        m.StartPlaying();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        engine::Ref<engine::SceneObject> world = gm.world, body = gm.player->gameObject;
        gm.collectedCoins = c.collected;
        const int before = game::PlayerPreferences::Instance().coins;
        const int progress = m.game.Prefs().GetInt("unlock_item_progress", 0);
        c.win ? gm.Win() : gm.Lose();
        (c.win ? wins : losses) += 1;
        EXPECT_EQ(m.game.Prefs().GetInt("coin", -1), before + c.bonus);
        EXPECT_EQ(game::PlayerPreferences::Instance().coins, before + c.bonus);
        EXPECT_EQ(m.game.Prefs().GetInt("win_count", 0), wins);
        EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), losses);
        EXPECT_EQ(m.game.Prefs().GetInt("level", 0), 4 + wins);
        EXPECT_EQ(m.game.Prefs().GetInt("unlock_item_progress", 0), c.win ? progress + 20 : progress);
        m.game.StepSeconds(2.1f);
        ASSERT_TRUE(m.Ui().EndLevelScreen()) << "the screen opened after the result was saved";
        gm.EndSession();
        EXPECT_EQ(m.game.Prefs().GetInt("coin", -1), before + c.bonus) << "leaving pays nothing more";
        EXPECT_EQ(m.game.Prefs().GetInt("win_count", 0), wins);
        EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), losses);
        EXPECT_EQ(gm.gameState, GameState::MainMenu);
        EXPECT_EQ(gm.collectedCoins, 0);
        EXPECT_FALSE(gm.world);
        EXPECT_FALSE(gm.player);
        EXPECT_TRUE(gm.enemies.empty());
        EXPECT_FALSE(world || body) << "the level and the character are destroyed";
        m.Ui().SetUIState(UIState::MainMenu);
        gm.SetupGame(m.Levels().GetPrefabLevelToPlay(4 + wins));
    }
    EXPECT_EQ(game::GameplayManager::BonusCoins(2000000000, 3.0f), std::numeric_limits<int32_t>::max())
        << "a bonus beyond the 32-bit range stops at its end";
}

TEST(GameFlow, TheNextLevelIsBuiltOneFrameAfterTheResultIsReported) {
    struct Case {
        const char* name;
        int savedLevel;
        bool win;
        int levelAfter;
        const char* builtAfter;
    };
    // The scene has 20 level templates, the first 2 introductory.
    const Case cases[] = {
        {"win on level 1", 1, true, 2, "Level2"},
        {"win on level 10", 10, true, 11, "Level11"},
        {"win on level 20", 20, true, 21, "Level3"},
        {"loss on level 7", 7, false, 7, "Level7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", c.savedLevel); });
        game::GameplayManager& gm = m.Gameplay();
        m.StartPlaying();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        const int coinsBefore = m.game.Prefs().GetInt("coin", 0);
        c.win ? gm.Win() : gm.Lose();
        // The end-level screen's rewarded button: the coins multiplied, or the retry.
        ASSERT_TRUE(m.TapEndScreenButton());
        // Step until the level is left.
        ASSERT_TRUE(m.game.StepUntil([&] { return !gm.world; }, 300));
        EXPECT_EQ(m.game.Prefs().GetInt("level", 1), c.levelAfter);
        EXPECT_EQ(m.Levels().currentLevel(), c.levelAfter);
        EXPECT_FALSE(gm.world) << "torn down in the frame the result is reported";
        EXPECT_FALSE(gm.player);
        EXPECT_EQ(gm.gameState, GameState::MainMenu);
        m.game.Step();
        ASSERT_TRUE(gm.world) << "built in the next frame";
        EXPECT_EQ(gm.world->Name(), c.builtAfter);
        EXPECT_TRUE(gm.player);
        EXPECT_EQ(m.game.Prefs().GetInt("coin", 0), coinsBefore) << "a level multiplier of 1 pays no bonus";
        EXPECT_TRUE(m.WaitForMainMenu()) << "the interface is back in the main menu";
        EXPECT_EQ(m.Ui().CurrentLevel(), c.levelAfter);
    }
}

// Each island brings its own templates, materials and pictures. Once the next level is
// built, whatever only the last one used is let go: a long session holds one level's
// resources, not every level's it has passed through. A level played again is built
// from the same template, not read anew.
TEST(GameFlow, ANewLevelLetsGoOfWhatOnlyTheLastOneUsed) {
    // Level 5 is the last on its island, so a loss repeats the same resources and a win moves on
    // to new ones.
    MainGame m([](engine::PrefsStore& p) { p.SetInt("level", 5); });
    game::GameplayManager& gm = m.Gameplay();
    engine::Resources& store = m.game.Assets();
    // Plays one level to its end and on to the next build. The wait stops when the old world is
    // gone, and one more step builds the new one. An ASSERT in here leaves only this lambda, not
    // the test, so the callers check the world's name again.
    const auto endLevel = [&](bool win) {
        m.StartPlaying();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        win ? gm.Win() : gm.Lose();
        ASSERT_TRUE(m.TapEndScreenButton());
        ASSERT_TRUE(m.game.StepUntil([&] { return !gm.world; }, 300));
        m.game.Step();
        ASSERT_TRUE(gm.world);
    };
    m.WaitForMainMenu();
    ASSERT_EQ(gm.world->Name(), "Level5");
    EXPECT_TRUE(store.IsCached<engine::Material>("Materials/Islands/MeadowTop"));
    EXPECT_TRUE(store.IsCached<engine::Texture>("Textures/Sky/Meadow"));
    // Used only to compare addresses: the same address after a replay means that the template was
    // kept and not loaded a second time.
    const engine::Template* meadowLevel = gm.worldTemplate.Get();

    endLevel(false);  // the same level again
    EXPECT_EQ(gm.world->Name(), "Level5");
    EXPECT_EQ(gm.worldTemplate.Get(), meadowLevel) << "a level played again reuses its template";

    endLevel(true);  // on to the first level of the next island
    ASSERT_EQ(gm.world->Name(), "Level6");
    EXPECT_FALSE(store.IsCached<engine::Template>("Prefabs/Levels/Level5"));
    EXPECT_FALSE(store.IsCached<engine::Material>("Materials/Islands/MeadowTop"));
    EXPECT_FALSE(store.IsCached<engine::Texture>("Textures/Sky/Meadow"));
    EXPECT_TRUE(store.IsCached<engine::Template>("Prefabs/Levels/Level6"));
    EXPECT_TRUE(store.IsCached<engine::Material>("Materials/Islands/DunesTop"));
    EXPECT_TRUE(store.IsCached<engine::Texture>("Textures/Sky/Dunes"));
    // What every level uses stays, and the level in play still plays.
    EXPECT_TRUE(store.IsCached<engine::Material>("Materials/Gold"));
    EXPECT_TRUE(store.IsCached<engine::Template>("Prefabs/Enemy/Enemy"));
    // The count with only the second island's level built. It is the ceiling for the rounds below,
    // so anything left over from the first island on each trip would push the count above it.
    const size_t onDunes = store.CachedCount();
    m.game.Step(30);
    EXPECT_EQ(m.game.Log().CountAtLeast(engine::LogLevel::Error), 0);

    // Back and forth between two islands: the store holds no more than it did.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Play is on level 6 here; changing the saved number sends the next build back to the
        // first island.
        m.game.Prefs().SetInt("level", 5);
        endLevel(false);  // a loss keeps the saved level: 5, on the first island
        ASSERT_EQ(gm.world->Name(), "Level5");
        endLevel(true);
        ASSERT_EQ(gm.world->Name(), "Level6");
        EXPECT_LE(store.CachedCount(), onDunes);
    }
}

TEST(GameFlow, WinsRaiseTheSavedLevelAndTheRewardProgress) {
    MainGame m;
    for (int won = 1; won <= 2; ++won) {
        m.StartPlaying();
        ASSERT_EQ(m.Gameplay().gameState, GameState::InGame) << "level " << won;
        m.Gameplay().Win();
        ASSERT_TRUE(m.TapEndScreenButton());
        ASSERT_TRUE(m.game.StepUntil([&] { return !m.Gameplay().world; }, 300));
        m.game.Step();
    }
    EXPECT_EQ(m.game.Prefs().GetInt("level", 0), 3);
    EXPECT_EQ(m.game.Prefs().GetInt("win_count", 0), 2);
    EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), 0);
    EXPECT_EQ(m.game.Prefs().GetInt("unlock_item_progress", 0), 40);
    EXPECT_EQ(m.Levels().prefabLevel(), 3);
    EXPECT_EQ(m.Gameplay().world->Name(), "Level3");
}

// A saved level below 1 has no template: the failure is logged as building it logs it,
// naming the level and the path, and then the player is not left on a main menu that
// can never start: play begins again from level 1, which is saved.
TEST(GameFlow, ASavedLevelBelowOneLogsTheNotFoundMessageAndPlaysLevelOne) {
    for (int saved : {0, -1, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(saved);
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", saved); });
        m.game.Step(3);
        EXPECT_EQ(m.game.Log().Count(NOT_FOUND), 1) << m.game.Log().All();
        const std::string level = std::to_string(saved);
        const std::string path = "Prefabs/Levels/Level" + std::to_string(game::LevelManager::MapLevel(saved, 20, 2));
        EXPECT_EQ(m.game.Log().Count("saved level " + level + " builds the level template \"" + path + "\": " +
                                     NOT_FOUND),
                  1)
            << "the line names the level and the path: " << m.game.Log().All();
        EXPECT_EQ(m.game.Prefs().GetInt("level", 0), 1);
        EXPECT_EQ(m.Levels().currentLevel(), 1);
        ASSERT_TRUE(m.Gameplay().world);
        EXPECT_EQ(m.Gameplay().world->Name(), "Level1");
        EXPECT_TRUE(m.Gameplay().player);
        EXPECT_TRUE(m.WaitForMainMenu());
        m.TapToStart();
        EXPECT_EQ(m.Gameplay().gameState, GameState::InGame) << "the level can be played";
        EXPECT_THROW(game::ResourceLoader::LoadPrefab(game::GameplayManager::LevelPath(21)),
                     engine::ResourceNotFound)
            << "twenty level templates exist";
        EXPECT_NO_THROW(game::ResourceLoader::LoadPrefab(game::GameplayManager::LevelPath(20)));
    }
}

TEST(GameFlow, AnActionFailingInADelayedCallLogsTheSafeModeLineOnceAndPlayGoesOn) {
    MainGame m;
    m.game.Step(2);
    game::animManager()->CallAfter([] { (void)game::gameplayManager()->prefabs.at("MiniBossEnemy"); }, 0.5f);
    m.game.Step(40);
    EXPECT_EQ(m.game.Log().Count("<color=#EED202><b>AnimManager Safe Mode: </b></color> std::out_of_range"),
              1)
        << m.game.Log().All();
    EXPECT_EQ(m.game.Log().CountAtLeast(engine::LogLevel::Error), 0) << "caught, not reported as an error";
    m.StartPlaying();
    m.Gameplay().Win();
    m.game.StepSeconds(2.0f);
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::SuccessLevel) << "later delayed calls still run";
}

// Up to N a level uses its own template. Beyond it the levels loop over the templates after the
// first S: level 7 with N 5 and S 2 gives 3 + (7 - 3) mod 3 = 4. When S is not below N nothing
// would be left to loop over, so all templates repeat, and level 8 gives 1 + 7 mod 5 = 3. Numbers
// below 1 come back unchanged.
TEST(LevelManager, MapsSavedLevelsOntoLevelTemplates) {
    struct Case {
        int level, numLevels, numSkipLevels, resource;
    };
    const Case cases[] = {
        {1, 5, 2, 1},
        {2, 5, 2, 2},
        {3, 5, 2, 3},
        {4, 5, 2, 4},
        {5, 5, 2, 5},
        {6, 5, 2, 3},
        {7, 5, 2, 4},
        {8, 5, 2, 5},
        {9, 5, 2, 3},
        {10, 5, 2, 4},
        {11, 5, 2, 5},
        {12, 5, 2, 3},
        {0, 5, 2, 0},
        {-1, 5, 2, -1},
        {6, 5, 0, 1},
        {11, 5, 0, 1},
        {7, 5, 0, 2},  // no introductory
                       // templates: all
                       // repeat
        {6, 5, 5, 1},
        {8, 5, 7, 3},  // S >= N repeats from the first too
        {7, 0, 2, 7},
        {-3, 0, 0, -3},  // N = 0: the level itself
        {11, 10, 2, 3},
        {18, 10, 2, 10},
        {19, 10, 2, 3},
        // The scene's own: four islands of five, the two introductions left out of the loop.
        {20, 20, 2, 20},
        {21, 20, 2, 3},
        {38, 20, 2, 20},
        {39, 20, 2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::LevelManager::MapLevel(c.level, c.numLevels, c.numSkipLevels), c.resource)
            << "level " << c.level << ", N " << c.numLevels << ", S " << c.numSkipLevels;
}

// Moves the character straight to a place that ends a level, first in the menu and then in play.
// Only the second time may the state change, which shows that the arena's triggers go through the
// same in-play rule as Win and Lose.
TEST(GameFlow, TheArenaEndsTheLevelThroughTheGameplayManager) {
    struct Case {
        const char* name;
        engine::Vec3 moveTo;
        GameState stage;
    };
    const Case cases[] = {
        {"the finish line of level 1 wins", {8.0f, 0.05f, 0.0f}, GameState::WinStage},
        {"a fall out of the arena loses", {3.0f, -6.0f, 0.0f}, GameState::DeadStage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame m;
        game::GameplayManager& gm = m.Gameplay();
        m.game.Step(2);
        gm.player->transform->SetPosition(c.moveTo);
        m.game.Step(10);
        EXPECT_EQ(gm.gameState, GameState::MainMenu) << "nothing ends a level that is not being played";
        // Back to the start before play begins; left where it was, the character could end the
        // level before the second move is made.
        gm.player->transform->SetPosition({0, 0, 0});
        m.StartPlaying();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        gm.player->transform->SetPosition(c.moveTo);
        ASSERT_TRUE(m.game.StepUntil([&] { return gm.gameState != GameState::InGame; }, 30));
        EXPECT_EQ(gm.gameState, c.stage);
    }
}

// Every arena's finish line can be reached: with the enemies switched off (they are
// there to be fought), a character holding right meets no ledge or wall it cannot pass,
// and every jump pad on the way launches it clear of the traps and lands it safely. On
// levels 1 to 3 that run wins at the finish line; from level 4 on it ends held by the
// end wall, below the ledge the finish line stands on and past it, unhurt, and the way
// up is the jump pad at the wall taken heading back left.
TEST(GameFlow, EveryLevelsFinishLineIsReachableWithTheEnemiesSwitchedOff) {
    // Every level gets a game of its own, so nothing carries over from the run before, and the
    // trace names the level that failed.
    for (int level = 1; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", level); });
        game::GameplayManager& gm = m.Gameplay();
        auto settings = SettingsOf(gm);
        settings->UsingEnemies = false;
        // No frame has run yet and the level is built in the second one, so the enemies are
        // already off when it is.
        UseSettings(gm, settings);
        m.StartPlaying();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        EXPECT_EQ(gm.world->Name(), "Level" + std::to_string(level));
        EXPECT_TRUE(gm.enemies.empty());
        const engine::SceneObject* finish = m.Scene().FindWithTag("FinishLine");
        ASSERT_TRUE(finish);
        const engine::Vec3 goal = finish->Node().Position();
        // How high the run rises above each jump pad's base while it passes the pad.
        std::vector<std::pair<engine::SceneObject*, float>> pads;
        // A pad the runner never comes near keeps the -100 it starts with, so it fails the height
        // check at the end instead of being passed over.
        for (engine::SceneObject* pad : m.Scene().FindAllWithTag("Jumper")) pads.emplace_back(pad, -100.0f);
        // Feeds one press or release. A key counts as held from its press to its release, so a
        // single event is enough for the whole run.
        auto key = [&](engine::InputEvent::Kind kind, engine::Key k) {
            m.Scene().Service<engine::Input>().Feed(engine::InputEvent::KeyEvent(kind, k));
        };
        key(engine::InputEvent::Kind::KeyDown, engine::Key::D);
        // Far outside the arena, so the first frame counts as movement.
        float lastX = -1e9f;
        int stillFrames = 0;
        // The condition also does the measuring, as it is evaluated while the game steps. It ends
        // the run when the level is over or when the character has not moved sideways for more
        // than 120 frames, two seconds; the limit of 3600 frames stops a run that does neither.
        EXPECT_TRUE(m.game.StepUntil(
            [&] {
                const engine::Vec3 at = gm.player->transform->Position();
                for (auto& [pad, rise] : pads) {
                    const engine::Vec3 base = pad->Node().Position();
                    // Keeps the greatest height within 2.5 units to either side of the pad,
                    // measured from the pad's own base, so pads at different heights can share one
                    // limit.
                    if (std::abs(at.x - base.x) < 2.5f) rise = std::max(rise, at.y - base.y);
                }
                stillFrames = std::abs(at.x - lastX) < 1e-3f ? stillFrames + 1 : 0;
                lastX = at.x;
                return gm.gameState != GameState::InGame || stillFrames > 120;
            },
            60 * 60))
            << "still running at x " << gm.player->transform->Position().x;
        if (level <= 3) {
            EXPECT_EQ(gm.gameState, GameState::WinStage)
                << "lost at x " << gm.player->transform->Position().x << ", y "
                << gm.player->transform->Position().y;
        } else {
            // Still being in play means that the runner was stopped, neither beaten nor finished.
            // The checks below need this and would mean little in an ended level, hence ASSERT.
            ASSERT_EQ(gm.gameState, GameState::InGame)
                << "the arena stopped the run at x " << gm.player->transform->Position().x;
            const engine::Vec3 held = gm.player->transform->Position();
            EXPECT_GT(held.x, goal.x + 5.0f) << "held by the end wall, past the finish line";
            EXPECT_LT(held.y, goal.y - 2.0f) << "below its ledge";
            // Still at 250 health, so the runner took no damage on the way to the wall.
            EXPECT_EQ(gm.player->movement->charHp->currentHp, 250);
            // Back left from the wall: onto the pad, up, onto the ledge and to the finish.
            key(engine::InputEvent::Kind::KeyUp, engine::Key::D);
            // The right key is released first, so that the two directions are not held together.
            // Six seconds are allowed for the way back.
            key(engine::InputEvent::Kind::KeyDown, engine::Key::A);
            EXPECT_TRUE(m.game.StepUntil([&] { return gm.gameState != GameState::InGame; }, 60 * 6))
                << "at x " << gm.player->transform->Position().x << ", y " << gm.player->transform->Position().y;
            EXPECT_EQ(gm.gameState, GameState::WinStage);
        }
        EXPECT_GE(gm.collectedCoins, 3) << "coins lie along the way";
        // Out of reach on foot: every pad on the way launches the runner.
        for (const auto& [pad, rise] : pads)
            EXPECT_GT(rise, 3.0f) << "the pad at x " << pad->Node().Position().x;
    }
}

// The settings decide which templates the manager loads as it is created. A fixed set is loaded
// whatever they say; the ring, the name label with its flags and the enemy with its settings
// depend on their switches.
TEST(GameplayManager, LoadsTheTemplatesAndSettingsItsSwitchesAskFor) {
    struct Case {
        bool radial, playerNames, enemyNames, enemies;
        std::vector<std::string> has, hasNot;
    };
    const std::vector<std::string> always = {"DamageZone",   "MagicExplo",  "GroundHitEffect", "HpBar",
                                             "FloatingText", "KirbyAttack", "Player",          "fPrefab"};
    // The second case turns on only enemy names, which is enough to load the label and the flags;
    // the third turns everything off and must leave just the fixed set.
    const Case cases[] = {
        {true, true, true, true, {"RadialProgress", "NameController", "Enemy"}, {}},
        {false, false, true, true, {"NameController", "Enemy"}, {"RadialProgress"}},
        {false, false, false, false, {}, {"RadialProgress", "NameController", "Enemy"}},
    };
    for (const Case& c : cases) {
        testing_support::TestGame g;
        auto s = std::make_shared<game::GameSettings>();
        s->UsingRadialProgress = c.radial;
        s->UsingPlayerNames = c.playerNames;
        s->UsingEnemyNames = c.enemyNames;
        s->UsingEnemies = c.enemies;
        auto& o = g.Scene().CreateObject("GameplayManager");
        // Adding the component to an active object would run its creation step at once, before the
        // test could hand over its settings.
        o.SetActive(false);  // its creation step runs when it is switched on
        auto& gm = o.AddComponent<game::GameplayManager>();
        UseSettings(gm, s);
        o.SetActive(true);
        for (const auto& key : always) EXPECT_EQ(gm.prefabs.count(key), 1u) << key;
        for (const auto& key : c.has) EXPECT_EQ(gm.prefabs.count(key), 1u) << key;
        for (const auto& key : c.hasNot) EXPECT_EQ(gm.prefabs.count(key), 0u) << key;
        const size_t flags = g.Assets().List("Canvas/Flags", ".sprite.json").size();
        ASSERT_GT(flags, 0u);
        // The flags belong to the name labels: either name switch loads the whole folder, and with
        // both off the list stays empty.
        EXPECT_EQ(gm.flagIcons.size(), c.playerNames || c.enemyNames ? flags : 0u);
        EXPECT_EQ(gm.enemySettings.size(), c.enemies ? 3u : 0u);
        if (c.enemies) {
            EXPECT_GT(gm.enemySettings.at("GiantEnemy")->maxHp, gm.enemySettings.at("FasterEnemy")->maxHp);
        }
        EXPECT_EQ(gm.isHapticsEnabled, s->UsingHaptic);
        EXPECT_EQ(g.Log().CountAtLeast(engine::LogLevel::Warning), 0) << g.Log().All();
    }
}

// Level 2 is the first fight: one slow enemy over the way, the finish line shut (and not
// shown) while it lives, and the reminder to cast shown as soon as the enemy is in a full
// sphere's reach, before the reminder's own five seconds. A runner who only holds right
// passes the finish line and wins nothing; the kill wins the level.
TEST(GameFlow, LevelTwoTeachesTheFirstFight) {
    MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", 2); });
    game::GameplayManager& gm = m.Gameplay();
    m.StartPlaying();
    ASSERT_EQ(gm.gameState, GameState::InGame);
    m.game.Step(2);
    ASSERT_EQ(gm.enemies.size(), 1u);
    game::Enemy& enemy = *gm.enemies.front();
    EXPECT_EQ(enemy.enemySettings->type, game::EnemyType::DefaultEnemy);
    EXPECT_FLOAT_EQ(enemy.Pace(), 0.5f) << "slower than its kind";
    EXPECT_FLOAT_EQ(enemy.jumpAttackTotalDuration, 4.0f) << "its attack takes twice as long";
    const engine::SceneObject* finish = m.Scene().FindWithTag("FinishLine");
    ASSERT_TRUE(finish);
    auto finishShown = [&] {
        for (const engine::MeshRenderer* r : finish->GetComponentsInChildren<engine::MeshRenderer>(true))
            if (r->Enabled()) return true;
        return false;
    };
    EXPECT_FALSE(finishShown()) << "shut while the enemy lives";
    m.Scene().Service<engine::Input>().Feed(
        engine::InputEvent::KeyEvent(engine::InputEvent::Kind::KeyDown, engine::Key::D));
    float hintAt = -1.0f;
    const float goal = finish->Node().Position().x;
    ASSERT_TRUE(m.game.StepUntil(
        [&] {
            if (hintAt < 0.0f && gm.useAbilityWarning->color.a > 0.9f) hintAt = gm.playSeconds;
            return gm.player->transform->Position().x > goal + 2.0f || gm.gameState != GameState::InGame;
        },
        60 * 20));
    EXPECT_EQ(gm.gameState, GameState::InGame) << "past the finish line without a win";
    EXPECT_GT(hintAt, 0.0f) << "the reminder showed";
    EXPECT_LT(hintAt, 4.5f) << "as the enemy came in reach, before its own time";
    EXPECT_FALSE(finishShown());
    enemy.Die();
    EXPECT_EQ(gm.gameState, GameState::WinStage) << "the kill wins";
}
