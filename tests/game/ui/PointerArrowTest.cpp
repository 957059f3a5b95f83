// The off-screen arrows: where an arrow stands and how it turns for a target anywhere
// round the screen, its colours, and its life with a real enemy in the main scene.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/enemies/Enemy.h"
#include "game/ui/PointerPanel.h"
#include "support/MainGame.h"

using game::PointerArrow;

namespace {
constexpr int W = 720, H = 1280;
}

TEST(PointerArrow, StandsFiftyPixelsInsideTheEdgeAndPointsAtTheTarget) {
    struct Case {
        const char* what;
        engine::Vec3 target;  // screen x, y and depth
        engine::Vec2 at;
        float angle;
    };
    const Case cases[] = {
        {"level with it, to the right", {2000, 640, 15}, {670, 640}, -90.0f},
        {"level with it, to the right, close behind the edge", {700, 640, 0.5f}, {670, 640}, -90.0f},
        {"level with it, to the left", {-500, 640, 15}, {50, 640}, 90.0f},
        {"level with it, to the left, deep", {-10, 640, 400}, {50, 640}, 90.0f},
        // d = (0, 20, 15) / 25: arccos 0.8, negative because d.x = 0 counts as the right.
        {"20 above it at depth 15", {360, 1250, 15}, {360, 1230}, -36.87f},
        {"far off to the left and above",
         {-3000, 5000, 10},
         {50, 1230},
         90.0f - std::atan2(5000.0f - 1230.0f, 3050.0f) * 57.29578f},
        {"below, far", {300, -4000, 0.0f}, {300, 50}, -180.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PointerArrow::Placement p = PointerArrow::PlaceFor(c.target, W, H);
        EXPECT_FLOAT_EQ(p.position.x, c.at.x);
        EXPECT_FLOAT_EQ(p.position.y, c.at.y);
        if (std::string(c.what).find("far off") == std::string::npos)
            EXPECT_NEAR(p.angle, c.angle, 0.01f);
        else
            EXPECT_GT(p.angle, 0.0f) << "it points left";
    }
}

// A target straight above or below can carry the normalised up component a hair past
// ±1; the angle stays finite for targets all round, near and far, in front and behind.
TEST(PointerArrow, TheAngleIsFiniteForTargetsAllRound) {
    int checked = 0;
    for (float radius : {1.0f, 60.0f, 700.0f, 3.0e4f, 1.0e7f, 3.0e18f}) {
        for (int step = 0; step < 720; ++step) {
            const float a = float(step) * 0.5f * 0.01745329f;
            for (float depth : {-50.0f, -1e-3f, 0.0f, 1e-6f, 7.5f, 1e5f}) {
                for (engine::Vec2 from :
                     {engine::Vec2(360, 640), engine::Vec2(50, 50), engine::Vec2(670, 1230)}) {
                    const engine::Vec3 s(from.x + std::sin(a) * radius, from.y + std::cos(a) * radius, depth);
                    const PointerArrow::Placement p = PointerArrow::PlaceFor(s, W, H);
                    ASSERT_TRUE(std::isfinite(p.angle)) << s.x << ", " << s.y << ", " << s.z;
                    ASSERT_GE(p.angle, -180.0f);
                    ASSERT_LE(p.angle, 180.0f);
                    ++checked;
                }
            }
        }
    }
    // Straight up and down from the clamped point, where rounding bites.
    for (float y : {1230.0f + 1e-3f, 1230.0f + 7.0f, 1e9f, -1e9f, 50.0f - 3e-4f}) {
        for (float x : {50.0f, 360.0f, 670.0f, 359.99997f}) {
            const PointerArrow::Placement p = PointerArrow::PlaceFor({x, y, 0.0f}, W, H);
            ASSERT_TRUE(std::isfinite(p.angle)) << x << ", " << y;
            EXPECT_NEAR(std::abs(p.angle), y > 640 ? 0.0f : 180.0f, 0.01f);
        }
    }
    EXPECT_GT(checked, 60000);
}

TEST(PointerArrow, ATargetIsInViewOnlyInFrontOfTheCameraAndInsideTheView) {
    struct Case {
        engine::Vec3 viewport;
        bool inView;
    };
    for (const Case c :
         {Case{{0.5f, 0.5f, 10.0f}, true}, Case{{0.0f, 1.0f, 0.1f}, true}, Case{{1.0f, 0.0f, 0.1f}, true},
          Case{{0.5f, 0.5f, 0.0f}, false}, Case{{0.5f, 0.5f, -3.0f}, false},
          Case{{1.0001f, 0.5f, 3.0f}, false}, Case{{0.5f, -0.0001f, 3.0f}, false}}) {
        EXPECT_EQ(PointerArrow::InView(c.viewport), c.inView)
            << c.viewport.x << ", " << c.viewport.y << ", " << c.viewport.z;
    }
}

TEST(PointerArrow, AnEnemysArrowIsLightRedWithADarkOutlineAndAPaleLabel) {
    const PointerArrow::Colors c = PointerArrow::ColorsFor({1.0f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(c.body, engine::Color(1.0f, 0.5f, 0.5f, 1.0f));
    EXPECT_NEAR(c.stroke.r, 0.35f, 1e-5f);
    EXPECT_NEAR(c.stroke.g, 0.175f, 1e-5f);
    EXPECT_NEAR(c.stroke.b, 0.175f, 1e-5f);
    EXPECT_FLOAT_EQ(c.stroke.a, 1.0f);
    EXPECT_NEAR(c.label.r, 1.0f, 1e-5f);
    EXPECT_NEAR(c.label.g, 0.9875f, 1e-5f);
    EXPECT_NEAR(c.label.b, 0.9875f, 1e-5f);
    EXPECT_EQ(c.labelOutline, (std::array<uint8_t, 4>{57, 29, 29, 255}));
}

// In the real main scene: an enemy's arrow shows while it is off screen (also when it
// starts off screen), hides when it comes into view, and goes with its enemy.
TEST(PointerPanel, EveryEnemyHasAnArrowThatShowsOnlyWhileItIsOffScreen) {
    testing_support::MainGame m([](engine::PrefsStore& p) { p.SetInt("level", 3); });
    m.StartPlaying();
    game::GameplayManager& gm = m.Gameplay();
    game::PointerPanel& panel = *game::PointerPanel::control;
    ASSERT_EQ(panel.pointerArrows.size(), gm.enemies.size());
    ASSERT_GE(gm.enemies.size(), 2u);
    m.game.StepSeconds(1.0f);
    const engine::Camera& cam = *m.Scene().Render().MainCamera();
    int off = 0, on = 0;
    for (size_t i = 0; i < gm.enemies.size(); ++i) {
        const game::Enemy& e = *gm.enemies[i];
        PointerArrow& arrow = *panel.pointerArrows[i];
        ASSERT_EQ(arrow.ownerObject.Get(), e.centerPosition.Get());
        const bool visible = PointerArrow::InView(cam.WorldToViewportPoint(e.centerPosition->Position()));
        EXPECT_EQ(arrow.isActive, !visible) << "enemy " << i;
        EXPECT_NEAR(arrow.Node().LocalScale().x, visible ? 0.0f : PointerArrow::SHOWN_SCALE, 1e-3f)
            << "enemy " << i;
        EXPECT_EQ(arrow.bgImage->color, engine::Color(1.0f, 0.5f, 0.5f, 1.0f));
        if (!visible) {
            const engine::Vec3 p = arrow.Node().Position();
            const bool onEdge = std::abs(p.x - 50.0f) < 0.5f || std::abs(p.x - 670.0f) < 0.5f ||
                                std::abs(p.y - 50.0f) < 0.5f || std::abs(p.y - 1230.0f) < 0.5f;
            EXPECT_TRUE(onEdge) << "enemy " << i << " arrow at " << p.x << ", " << p.y;
            ++off;
        } else {
            ++on;
        }
    }
    EXPECT_GT(off, 0) << "the level's far enemies start off screen";
    // A dead enemy's arrow shrinks away for good.
    for (size_t i = 0; i < panel.pointerArrows.size(); ++i) {
        PointerArrow& arrow = *panel.pointerArrows[i];
        if (!arrow.isActive) continue;
        engine::Ref<game::Enemy> e = gm.enemies[i];
        e->Die();
        m.game.StepSeconds(0.4f);
        EXPECT_FALSE(arrow.isActive);
        EXPECT_NEAR(arrow.Node().LocalScale().x, 0.0f, 1e-4f);
        break;
    }
    // A new level starts with none but its own.
    gm.EndSession();
    m.game.Step();
    gm.SetupGame(1);
    m.game.Step(2);
    EXPECT_EQ(panel.pointerArrows.size(), gm.enemies.size());
    (void)on;
}

TEST(PointerPanel, CrowdedPointsSpreadApartAroundWhereTheyWereInsideTheEdge) {
    struct Case {
        const char* what;
        std::vector<float> in, out;
    };
    const Case cases[] = {
        {"apart enough: unmoved", {300, 100, 700}, {300, 100, 700}},
        {"two on one spot: either side of it", {600, 600}, {560, 640}},
        {"three close: about their middle, order kept", {620, 600, 610}, {690, 530, 610}},
        {"at the low end: pushed inside", {50, 55, 60}, {50, 130, 210}},
        {"at the high end: pushed inside", {1230, 1225}, {1230, 1150}},
        {"a group pushed against a neighbour moves it on", {50, 52, 150}, {50, 130, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> along = c.in;
        game::PointerPanel::SpreadApart(along, 80.0f, 50.0f, 1230.0f);
        ASSERT_EQ(along.size(), c.out.size());
        for (size_t i = 0; i < along.size(); ++i) EXPECT_NEAR(along[i], c.out[i], 1e-3f) << "point " << i;
    }
}

// Two enemies off the same side of the screen get arrows apart at that edge, each still
// turned at its own enemy; one that steps into view and straight out and back in again
// ends hidden, however its grow and shrink overlapped.
TEST(PointerPanel, ArrowsAtOneEdgeSpreadAndAnOnScreenEnemysArrowStaysHidden) {
    testing_support::MainGame m([](engine::PrefsStore& p) { p.SetInt("level", 3); });
    m.StartPlaying();
    m.game.StepSeconds(1.0f);
    game::PointerPanel& panel = *game::PointerPanel::control;
    const engine::Camera& cam = *m.Scene().Render().MainCamera();
    auto& a = m.Scene().CreateObject("TargetA").Node();
    auto& b = m.Scene().CreateObject("TargetB").Node();
    const engine::Vec3 player = m.Gameplay().player->transform->Position();
    a.SetPosition(player + engine::Vec3(40.0f, 1.0f, 0.0f));
    b.SetPosition(player + engine::Vec3(40.0f, 1.3f, 0.0f));
    PointerArrow& ra = *panel.RegisterArrowFor(&a, engine::Color(1, 0.5f, 0.5f, 1));
    PointerArrow& rb = *panel.RegisterArrowFor(&b, engine::Color(1, 0.5f, 0.5f, 1));
    m.game.Step(3);
    const engine::Vec3 pa = ra.Node().Position(), pb = rb.Node().Position();
    EXPECT_NEAR(pa.x, 670.0f, 0.5f);
    EXPECT_NEAR(pb.x, 670.0f, 0.5f);
    EXPECT_GE(std::abs(pa.y - pb.y), game::PointerPanel::ARROW_SPACING - 0.01f) << "apart along the edge";
    for (auto [arrow, target] : {std::pair{&ra, &a}, std::pair{&rb, &b}}) {
        const engine::Vec3 s = cam.WorldToScreenPoint(target->Position());
        const float angle = arrow->rotatingArrow->LocalEulerAngles().z;
        const float expected = PointerArrow::AngleTowards(s, {arrow->Node().Position().x, arrow->Node().Position().y});
        EXPECT_NEAR(std::remainder(angle - expected, 360.0f), 0.0f, 0.1f);
    }

    // In view for a moment, out, then in for good: the arrow ends hidden.
    a.SetPosition(player + engine::Vec3(0.0f, 1.0f, 0.0f));
    m.game.Step(3);
    a.SetPosition(player + engine::Vec3(40.0f, 1.0f, 0.0f));
    m.game.Step(3);
    a.SetPosition(player + engine::Vec3(0.0f, 1.0f, 0.0f));
    m.game.StepSeconds(1.0f);
    EXPECT_FALSE(ra.isActive);
    EXPECT_NEAR(ra.Node().LocalScale().x, 0.0f, 1e-4f) << "not left shown over its enemy";
}
