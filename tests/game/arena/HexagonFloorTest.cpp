// Hexagon floors built from the real tile template: where the tiles stand, and what a
// touched tile does over time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/tween/TweenManager.h"
#include "game/arena/HexagonController.h"
#include "game/arena/HexagonField.h"
#include "game/character/PlayerWorld.h"
#include "support/TestGame.h"

using engine::Vec3;
using game::HexagonController;
using game::HexagonField;
using testing_support::TestGame;

namespace {

constexpr const char* TILE = "Prefabs/Arena/HexTile";
// The tile mesh: a prism of corner radius 0.5 and height 1.
const float TILE_WIDTH = std::sqrt(3.0f) * 0.5f;  // across the flats, along X
// With corners 0.5 from the centre, a tile is 1 deep along Z, but interlocking rows advance only
// 1.5 corner radii, which is 0.75. Together with TILE_WIDTH, about 0.866, this gives the unscaled
// spacing that the layout test multiplies by hexagonSize.
constexpr float ROW_DEPTH = 0.75f;                // the "InnerSize" depth along Z

// A game holding one field. The tiles appear only once the game steps, so a test that needs
// another setting or position changes `field` after construction and before its first Step.
struct Floor {
    TestGame game;
    HexagonField* field = nullptr;

    explicit Floor(int size, float hexSize = 1.0f, float height = 0.4f, float padding = 0.1f) {
        engine::SceneObject& o = game.Scene().CreateObject("Floor");
        field = &o.AddComponent<HexagonField>();
        field->hexagonPrefab = game.Assets().Load<engine::Template>(TILE);
        field->fieldSize = size;
        field->hexagonSize = hexSize;
        field->hexagonHeight = height;
        field->hexagonPadding = padding;
        field->baseColor = {0.2f, 0.8f, 0.7f, 1};
        field->outlineColor = {0.1f, 0.3f, 0.3f, 1};
        field->touchedColor = {1.0f, 0.5f, 0.2f, 1};
        // With these times a touched tile starts to fall after 0.5 s, can be touched again at 1.5
        // s and is back in place at 3.5 s: 0.5 + regenTime + 1.
        field->hexagonDecayTime = 0.5f;
        field->isRegenerating = true;
        field->regenTime = 2.0f;
    }
    // The layout test indexes the result as row * size + column, so it relies on the tiles coming
    // row by row.
    std::vector<HexagonController*> Tiles() {
        return field->Object().GetComponentsInChildren<HexagonController>(true);
    }
    double Now() { return game.Scene().Time().time; }
};

::testing::AssertionResult Near(engine::Color a, engine::Color b, float tolerance = 1e-3f) {
    // One distance over all four channels: alpha counts too, and small differences in several
    // channels add up against the tolerance.
    const float d = glm::length(a.ToVec4() - b.ToVec4());
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << a.r << ", " << a.g << ", " << a.b << ", " << a.a
                                         << ") is " << d << " away from (" << b.r << ", " << b.g << ", " << b.b
                                         << ", " << b.a << ")";
}

}  // namespace

TEST(HexagonField, LaysRowsOfInterlockingTilesCentredOnTheField) {
    {
        SCOPED_TRACE("size 0: nothing, and no probe left behind");
        Floor f(0);
        // Counted before the first step, so anything the field creates and fails to remove shows
        // up as a difference.
        const size_t before = f.game.Scene().ObjectCount();
        f.game.Step(2);
        EXPECT_TRUE(f.Tiles().empty());
        EXPECT_EQ(f.game.Scene().ObjectCount(), before);
    }
    {
        SCOPED_TRACE("size 1: one tile at the centre, its top level with the field");
        Floor f(1, 1.0f, 0.4f);
        f.game.Step(2);
        auto tiles = f.Tiles();
        ASSERT_EQ(tiles.size(), 1u);
        const Vec3 p = tiles[0]->Node().Position();
        EXPECT_NEAR(p.x, 0.0f, 1e-4f);
        // The field marks the walking surface: a tile 0.4 high has its centre half of that, 0.2,
        // below it.
        EXPECT_NEAR(p.y, -0.2f, 1e-4f);
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);
        EXPECT_EQ(f.field->Object().Node().Children().size(), 1u) << "the probe is gone";
    }
    {
        SCOPED_TRACE("size 3, tiles 1.2 wide, 0.1 apart");
        const float s = 1.2f, pad = 0.1f;
        Floor f(3, s, 0.5f, pad);
        // Moved before the tiles are built, so the expected positions below also prove that the
        // layout follows the field and not the world origin.
        f.field->Object().Node().SetPosition({10, 2, 0});
        f.game.Step(2);
        auto tiles = f.Tiles();
        ASSERT_EQ(tiles.size(), 9u);
        // Scaled by 1.2, a tile is about 1.039 wide and a row 0.9 deep. With the 0.1 gap, columns
        // stand about 1.139 apart and rows exactly 1.0 apart.
        const float w = TILE_WIDTH * s, d = ROW_DEPTH * s;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const Vec3 p = tiles[size_t(i * 3 + j)]->Node().Position();
                SCOPED_TRACE("row " + std::to_string(i) + ", column " + std::to_string(j));
                // The middle row is offset by half a tile's width, about 0.52, and the padding
                // takes no part in that. Its first tile therefore stands near x 9.38, where the
                // rows beside it start near 8.86.
                const float shift = i == 1 ? w * 0.5f : 0.0f;
                EXPECT_NEAR(p.x, 10.0f + (w + pad) * float(j - 1) + shift, 1e-4f);
                EXPECT_NEAR(p.y, 2.0f - 0.25f, 1e-4f);
                EXPECT_NEAR(p.z, (d + pad) * float(i - 1), 1e-4f);
                EXPECT_EQ(tiles[size_t(i * 3 + j)]->Node().LocalScale(), Vec3(s, 0.5f, s));
            }
        }
    }
}

TEST(HexagonField, EachTileColoursItsOwnMaterials) {
    Floor f(2);
    f.game.Step(2);
    auto tiles = f.Tiles();
    ASSERT_EQ(tiles.size(), 4u);
    tiles[0]->baseRenderer->SetColor({1, 0, 0, 1});
    EXPECT_EQ(tiles[1]->baseRenderer->GetColor(), f.field->baseColor) << "no tile shares another's body";
    EXPECT_EQ(tiles[1]->outlineRenderer->GetColor(), f.field->outlineColor);
    EXPECT_NE(tiles[0]->baseRenderer, tiles[0]->outlineRenderer);
}

// Tiles are drawn instanced, each with its own colours: a floor of 400, some of them
// changing colour and falling, is one draw for the bodies and one for the outlines.
TEST(HexagonField, FourHundredTilesCostAFewDrawCalls) {
    Floor f(20, 0.8f);
    engine::SceneObject& cam = f.game.Scene().CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.Node().SetPosition({0, 12, -20});
    cam.Node().SetRotation(engine::LookRotation(Vec3(0, -12, 20)));
    cam.AddComponent<engine::Camera>();
    f.game.Step(2);
    auto tiles = f.Tiles();
    ASSERT_EQ(tiles.size(), 400u);
    // Every third tile, 134 of the 400. The 0.8 s that follow cover the 0.5 s decay and 0.3 s of
    // falling, so the frame mixes resting tiles with moving, recoloured ones.
    for (size_t i = 0; i < tiles.size(); i += 3) tiles[i]->HexagonTouched();
    f.game.StepSeconds(0.8f);
    engine::RenderWorld& render = f.game.Scene().Render();
    render.BuildFrame(720, 1280);
    // Guards the next check: a low number of draw calls would prove nothing if the camera saw
    // hardly any tiles.
    EXPECT_GT(render.Stats().renderers, 300);
    EXPECT_LE(render.Stats().drawCalls, 3) << "the sky, the bodies, the outlines";
}

// A touched tile's timeline: colour change, fall, colours back one second into the
// fall (touchable again), and back in place regenTime + 1 seconds into it.
TEST(HexagonController, ATouchedTileFallsAndComesBackOnTime) {
    for (bool regenerating : {true, false}) {
        SCOPED_TRACE(regenerating ? "regenerating" : "not regenerating");
        Floor f(1);
        f.field->isRegenerating = regenerating;
        f.game.Step(2);
        HexagonController& tile = *f.Tiles()[0];
        const float restY = tile.Node().Position().y;
        tile.HexagonTouched();
        const double touched = f.Now();
        EXPECT_TRUE(tile.isTouched);
        ASSERT_TRUE(f.game.StepUntil([&] { return tile.Node().Position().y < restY - 1e-4f; }, 120));
        // The drop is noticed only after the step that made it, so the fall began one frame before
        // the current time.
        const double fallBegan = f.Now() - TestGame::FRAME;
        EXPECT_NEAR(fallBegan - touched, 0.5, 1.5 * TestGame::FRAME) << "after the decay time";
        EXPECT_TRUE(Near(tile.baseRenderer->GetColor(), f.field->touchedColor, 0.1f)) << "the body has turned";
        if (regenerating) {
            ASSERT_TRUE(f.game.StepUntil([&] { return !tile.isTouched; }, 200));
            EXPECT_NEAR(f.Now() - fallBegan, 1.0, 1.5 * TestGame::FRAME) << "touchable a second into the fall";
            EXPECT_TRUE(Near(tile.baseRenderer->GetColor(), f.field->baseColor));
            EXPECT_TRUE(Near(tile.outlineRenderer->GetColor(), f.field->outlineColor));
            // Steps to 0.1 s before the return is due, which is regenTime + 1 = 3 s after the fall
            // began. The 0.2 s step further down then passes that moment by 0.1 s.
            f.game.StepSeconds(2.0f + 1.0f - float(f.Now() - fallBegan) - 0.1f);
            EXPECT_LT(tile.Node().Position().y, restY - 0.01f) << "still rising";
            f.game.StepSeconds(0.2f);
            EXPECT_NEAR(tile.Node().Position().y, restY, 1e-4f);
            EXPECT_EQ(tile.Node().LocalScale(), tile.baseScale);
        } else {
            // Well past the 3 s a regenerating tile would need, so a late return would be caught
            // here too.
            f.game.StepSeconds(5.0f);
            EXPECT_TRUE(tile.isTouched) << "never cleared";
            EXPECT_NEAR(tile.Node().Position().y, restY - 2.5f, 1e-4f);
            EXPECT_EQ(tile.Node().LocalScale(), Vec3(0.0f));
            EXPECT_TRUE(Near(tile.baseRenderer->GetColor(), HexagonController::GREY));
        }
    }
}

TEST(HexagonController, TouchesWhileChangingColourOrFallingChangeNothing) {
    Floor f(1);
    f.game.Step(2);
    HexagonController& tile = *f.Tiles()[0];
    const float restY = tile.Node().Position().y;
    tile.HexagonTouched();
    const double touched = f.Now();
    f.game.StepSeconds(0.3f);
    tile.HexagonTouched();  // while the colours change
    ASSERT_TRUE(f.game.StepUntil([&] { return tile.Node().Position().y < restY - 1e-4f; }, 120));
    // Had the second touch restarted the decay, the fall would begin at 0.8 s instead of 0.5 s.
    EXPECT_NEAR(f.Now() - TestGame::FRAME - touched, 0.5, 1.5 * TestGame::FRAME) << "the first touch's timing";
    f.game.StepSeconds(0.5f);
    tile.HexagonTouched();  // while falling
    // Now 1.1 s into the fall: the tile has reached its full drop of 2.5, and with regenTime at 2
    // it has not begun to rise.
    f.game.StepSeconds(0.6f);
    EXPECT_NEAR(tile.Node().Position().y, restY - 2.5f, 1e-3f) << "one fall, not two";
}

// A tile touched again while it rises back falls from where it is, but still comes back
// to where it rests, not to where that second fall began.
TEST(HexagonController, ATileTouchedWhileRisingStillReturnsToItsRestingPlace) {
    Floor f(1);
    // Shortened so that the rise starts just as the tile becomes touchable again. With the default
    // of 2 s, the second touch would find it still at the bottom.
    f.field->regenTime = 1.0f;
    f.game.Step(2);
    HexagonController& tile = *f.Tiles()[0];
    const float restY = tile.Node().Position().y;
    tile.HexagonTouched();
    ASSERT_TRUE(f.game.StepUntil([&] { return !tile.isTouched; }, 200));
    // The rise runs from 1 s to 2 s into the fall; touched now, it falls again while rising.
    f.game.StepSeconds(0.05f);
    tile.HexagonTouched();
    // The second decay takes 0.5 s while the first rise goes on, so this ends about 0.05 s into
    // the second fall.
    f.game.StepSeconds(0.55f);
    EXPECT_LT(tile.Node().Position().y, restY - 0.5f) << "the second fall began below the floor";
    // The second fall needs about 2 s to bring the tile home, so the rest is margin.
    f.game.StepSeconds(4.0f);
    EXPECT_NEAR(tile.Node().Position().y, restY, 1e-4f);
    EXPECT_EQ(tile.Node().LocalScale(), tile.baseScale);
    EXPECT_FALSE(tile.isTouched);
    // And again, from rest: the same timeline as the first time.
    tile.HexagonTouched();
    // Decay, regenTime and the one-second rise, plus 0.1 s of margin.
    f.game.StepSeconds(0.5f + 1.0f + 1.0f + 0.1f);
    EXPECT_NEAR(tile.Node().Position().y, restY, 1e-4f);
}

// The floor in play: the running character's contact starts a tile's decay; only
// characters do.
class HexagonTouch : public chartest::PlayerWorld {};

TEST_F(HexagonTouch, ACharacterRunningOverTheFloorTouchesTheTilesItStepsOn) {
    Box("Platform", -10, 0, 0.0f);
    engine::SceneObject& o = Scene().CreateObject("Floor");
    o.Node().SetPosition({2.5f, 0.0f, 0.0f});
    auto& field = o.AddComponent<HexagonField>();
    field.hexagonPrefab = game->Assets().Load<engine::Template>(TILE);
    field.fieldSize = 5;
    field.hexagonSize = 1.0f;
    field.hexagonHeight = 0.4f;
    field.hexagonPadding = 0.05f;
    field.hexagonDecayTime = 0.6f;
    // Without regeneration isTouched is never cleared, so tiles left behind early in the run still
    // count in the checks at the end.
    field.isRegenerating = false;
    Box("Platform", 5.5f, 20, 0.0f);
    // A crate dropped on a tile away from the run is no character.
    engine::SceneObject& crate = Scene().CreateObject("Crate");
    // Rows are 0.75 + 0.05 = 0.8 apart, so z -1.6 is the outermost of the five, two rows from the
    // runner's lane at z 0.
    crate.Node().SetPosition({2.5f, 0.8f, -1.6f});
    crate.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
    crate.AddComponent<engine::Rigidbody>();
    game->Step(2);
    auto tiles = o.GetComponentsInChildren<HexagonController>();
    ASSERT_EQ(tiles.size(), 25u);
    SpawnPlayer({-2, 0.05f, 0});
    Run(150, true, 1.0f);
    // Beyond the last tile, whose edge lies no further than about x 5.2 even in an offset row.
    EXPECT_GT(Position().x, 6.0f) << "the floor is crossed at a run";
    EXPECT_FALSE(Lost());
    int touchedInLane = 0;
    for (HexagonController* t : tiles) {
        const Vec3 p = t->Node().Position();
        if (std::abs(p.z) < 0.1f && t->isTouched) ++touchedInLane;
        // Selects just the two outer rows, at z -1.6 and 1.6, the crate's among them. The rows at
        // 0.8 either side of the lane are left unchecked.
        if (std::abs(p.z) > 1.2f) {
            EXPECT_FALSE(t->isTouched) << "the tile at x " << p.x << ", z " << p.z;
        }
    }
    // The lane has five tiles, so one may be missed.
    EXPECT_GE(touchedInLane, 4) << "the tiles under the run";
}
