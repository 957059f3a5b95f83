// The arena furniture in the levels themselves, met by a runner holding right with the
// enemies switched off: the hexagon floors (over pits from level 11 on) give way under
// the run but hold long enough to cross, some come back, and the blades cut their props
// as the runner passes, which the runner survives.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/arena/HexagonController.h"
#include "game/arena/HexagonField.h"
#include "game/arena/Sliceable.h"
#include "support/MainGame.h"

using game::GameState;
using testing_support::MainGame;

TEST(ArenaLevels, FloorsGiveWayUnderTheRunAndBladesCutTheirPropsAsItPasses) {
    struct Case {
        int level;
        int floors;           // hexagon floors of 5 x 5 tiles
        bool floorComesBack;  // for the levels with floors
        int props;            // for the levels with blades
    };
    const Case cases[] = {{6, 1, false, 0}, {7, 0, false, 3},  {8, 1, true, 0},  {9, 0, false, 3},
                          {11, 1, true, 0}, {12, 1, true, 2},  {13, 1, false, 1}, {16, 1, true, 0},
                          {18, 2, true, 0}, {20, 2, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", c.level); });
        game::GameplayManager& gm = m.Gameplay();
        auto settings = std::make_shared<game::GameSettings>(*gm.GameSettings);
        settings->UsingEnemies = false;
        gm.GameSettings = engine::Res<game::GameSettings>(std::move(settings), "Settings/GameSettings");
        m.StartPlaying();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        const auto tiles = m.Scene().FindComponents<game::HexagonController>();
        EXPECT_EQ(m.Scene().FindComponents<game::Sliceable>().size(), size_t(c.props)) << "all standing at the start";
        std::vector<engine::Ref<game::HexagonController>> tileRefs(tiles.begin(), tiles.end());
        const auto props = m.Scene().FindComponents<game::Sliceable>();
        std::vector<engine::Ref<game::Sliceable>> propRefs(props.begin(), props.end());
        m.Scene().Service<engine::Input>().Feed(
            engine::InputEvent::KeyEvent(engine::InputEvent::Kind::KeyDown, engine::Key::D));
        int touched = 0, cutPieces = 0;  // the most tiles down, and pieces about, at once
        float lastX = -1e9f;
        int stillFrames = 0;
        EXPECT_TRUE(m.game.StepUntil(
            [&] {
                const float x = gm.player->transform->Position().x;
                stillFrames = std::abs(x - lastX) < 1e-3f ? stillFrames + 1 : 0;
                lastX = x;
                int now = 0;
                for (const auto& t : tileRefs) now += t && t->isTouched ? 1 : 0;
                touched = std::max(touched, now);
                int pieces = 0;
                for (game::Sliceable* s : m.Scene().FindComponents<game::Sliceable>()) pieces += s->sliceCount > 0;
                cutPieces = std::max(cutPieces, pieces);
                return gm.gameState != GameState::InGame || stillFrames > 120;
            },
            60 * 60));
        // The run crosses the whole arena to the end wall (the finish line stands on the
        // ledge before it, the way up leads back left).
        EXPECT_EQ(gm.gameState, GameState::InGame) << "the run was stopped at x " << lastX;
        const engine::SceneObject* finish = m.Scene().FindWithTag("FinishLine");
        ASSERT_TRUE(finish);
        EXPECT_GT(lastX, finish->Node().Position().x + 5.0f) << "held by the end wall";
        EXPECT_EQ(tiles.size(), size_t(25 * c.floors));
        if (!tiles.empty()) {
            EXPECT_GE(touched, 4) << "tiles gave way under the run";
            // The floor lies well before the end: by then a returning floor is whole again.
            int down = 0;
            for (const auto& t : tileRefs) {
                ASSERT_TRUE(t) << "the floor lasts as long as the level";
                down += t->isTouched ? 1 : 0;
            }
            if (c.floorComesBack) {
                EXPECT_EQ(down, 0) << "every tile is back";
            } else {
                EXPECT_EQ(down, touched) << "fallen for good";
            }
        }
        if (c.props > 0) {
            for (const auto& p : propRefs) EXPECT_FALSE(p) << "every prop was cut on the way";
            EXPECT_GE(cutPieces, 2) << "pieces flew";
        }
    }
}

// Cuts are computed off the main thread but applied at a fixed point of the frame: the
// same seed and input give the same pieces in the same places, run after run.
TEST(ArenaLevels, TheSameRunCutsTheSamePiecesIntoTheSamePlaces) {
    auto run = [] {
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", 9); });
        m.StartPlaying();
        m.Scene().Service<engine::Input>().Feed(
            engine::InputEvent::KeyEvent(engine::InputEvent::Kind::KeyDown, engine::Key::D));
        m.game.StepSeconds(3.5f);
        std::vector<float> out;
        for (game::Sliceable* s : m.Scene().FindComponents<game::Sliceable>()) {
            const engine::Vec3 p = s->Node().Position();
            out.insert(out.end(), {float(s->sliceCount), p.x, p.y, p.z, s->volume});
        }
        return out;
    };
    const std::vector<float> first = run();
    EXPECT_GE(first.size(), 5u * 4) << "pieces about";
    EXPECT_EQ(run(), first);
}

// A hexagon bridge over a pit holds a runner (the run above crosses it) but not a
// character that stops on it: its tiles fall under the feet and the pit ends the level.
TEST(ArenaLevels, ABridgeOverAPitDropsACharacterThatStandsOnIt) {
    for (int level : {11, 13}) {
        SCOPED_TRACE("level " + std::to_string(level));
        MainGame m([&](engine::PrefsStore& p) { p.SetInt("level", level); });
        game::GameplayManager& gm = m.Gameplay();
        auto settings = std::make_shared<game::GameSettings>(*gm.GameSettings);
        settings->UsingEnemies = false;
        gm.GameSettings = engine::Res<game::GameSettings>(std::move(settings), "Settings/GameSettings");
        m.StartPlaying();
        ASSERT_EQ(gm.gameState, GameState::InGame);
        // The bridge: the floor with no ground under its middle.
        engine::SceneObject* bridge = nullptr;
        for (game::HexagonField* field : m.Scene().FindComponents<game::HexagonField>()) {
            engine::SceneObject* o = &field->Object();
            const engine::Vec3 at = o->Node().Position();
            bool solidBelow = false;
            for (const engine::RaycastHit& hit :
                 m.Scene().Physics().RaycastAll(at + engine::Vec3(0, -0.6f, 0), {0, -1, 0}, 8.0f, false))
                solidBelow |= hit.collider->Object().Tag() == "Platform";
            if (!solidBelow) bridge = o;
        }
        ASSERT_TRUE(bridge) << "a floor over a pit";
        gm.player->transform->SetPosition(bridge->Node().Position() + engine::Vec3(0, 0.1f, 0));
        gm.player->rigidBody->SetVelocity(engine::Vec3(0.0f));
        m.game.StepSeconds(0.3f);
        EXPECT_EQ(gm.gameState, GameState::InGame) << "the tiles hold a moment";
        EXPECT_TRUE(m.game.StepUntil([&] { return gm.gameState != GameState::InGame; }, 60 * 4));
        EXPECT_EQ(gm.gameState, GameState::DeadStage) << "fell into the pit";
    }
}
