// Node shortcuts, rotations, shakes, punches, paths, jumps and counting texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/engine/tween/TweenWorld.h"

namespace tween_tests {
namespace {

using TweenShapes = TweenWorld;

bool SameRotation(Quat a, Quat b, float eps = 1e-4f) {
    return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < eps;
}

TEST_F(TweenShapes, NodeShortcutsMoveWhatTheySayInTheirSpace) {
    SceneNode& parent = MakeNode("Parent", Vec3(10, 0, 0));
    struct Case {
        const char* name;
        std::function<Tween(SceneNode&)> make;
        Vec3 position;  // world position at the end
        Vec3 scale;     // local scale at the end
    };
    const Case cases[] = {
        {"Move", [&](SceneNode& n) { return tweens.Move(n, Vec3(5, 6, 7), 0.5f); }, {5, 6, 7}, {1, 1, 1}},
        {"MoveY", [&](SceneNode& n) { return tweens.MoveY(n, 4.0f, 0.5f); }, {11, 4, 3}, {1, 1, 1}},
        {"LocalMove",
         [&](SceneNode& n) { return tweens.LocalMove(n, Vec3(1, 1, 1), 0.5f); },
         {11, 1, 1},
         {1, 1, 1}},
        {"LocalMoveZ",
         [&](SceneNode& n) { return tweens.LocalMoveZ(n, -2.0f, 0.5f); },
         {11, 2, -2},
         {1, 1, 1}},
        {"MoveX", [&](SceneNode& n) { return tweens.MoveX(n, 0.0f, 0.5f); }, {0, 2, 3}, {1, 1, 1}},
        {"Scale", [&](SceneNode& n) { return tweens.Scale(n, 0.0f, 0.5f); }, {11, 2, 3}, {0, 0, 0}},
        {"Scale per axis",
         [&](SceneNode& n) { return tweens.Scale(n, Vec3(1, 2, 3), 0.5f); },
         {11, 2, 3},
         {1, 2, 3}},
        {"ScaleY", [&](SceneNode& n) { return tweens.ScaleY(n, 0.01f, 0.5f); }, {11, 2, 3}, {1, 0.01f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = scene.CreateObject(c.name, &parent.Object());
        o.Node().SetLocalPosition(Vec3(1, 2, 3));
        Tween t = c.make(o.Node());
        EXPECT_EQ(tweens.TweenCount(o.Node()), 1) << "the node is the target";
        Step(0.25f, 2);
        EXPECT_NEAR(glm::distance(o.Node().Position(), c.position), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(o.Node().LocalScale(), c.scale), 0.0f, 1e-6f);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenShapes, RotationsGoTheShortWayOrTurnFully) {
    SceneNode& n = MakeNode();
    n.SetLocalEulerAngles(Vec3(0, -150, 0));
    tweens.Rotate(n, Vec3(0, 150, 0), 0.5f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_TRUE(SameRotation(n.Rotation(), EulerToQuat(Vec3(0, 180, 0))))
        << "60 degrees through 180, not 300 through 0";
    Step(0.25f);
    EXPECT_TRUE(SameRotation(n.Rotation(), EulerToQuat(Vec3(0, 150, 0))));

    // A full turn about the screen axis: -360 is not the same as 0.
    SceneNode& shine = MakeNode("Shine");
    Tween turn = tweens.LocalRotate(shine, Vec3(0, 0, -360), 5.0f, RotateMode::FastBeyond360)
                     .SetEase(Ease::Linear)
                     .SetLoops(-1);
    Step(0.25f, 5);
    EXPECT_TRUE(SameRotation(shine.LocalRotation(), EulerToQuat(Vec3(0, 0, -90))));
    Step(0.25f, 5);
    EXPECT_TRUE(SameRotation(shine.LocalRotation(), EulerToQuat(Vec3(0, 0, -180))));
    turn.Kill();

    SceneNode& q = MakeNode("Q");
    tweens.LocalRotateQuaternion(q, AngleAxis(90, Vec3(0, 1, 0)), 0.5f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_TRUE(SameRotation(q.LocalRotation(), AngleAxis(45, Vec3(0, 1, 0))));
}

// The shake's waypoints, read back by moving it to each segment's end.
std::vector<Vec3> ShakeWaypoints(Tween t, const std::vector<float>& ends, float seconds,
                                 std::function<Vec3()> read, Vec3 start) {
    std::vector<Vec3> out;
    for (float e : ends) {
        t.Goto(e * seconds);
        out.push_back(read() - start);
    }
    return out;
}

// Segment ends as fractions: equal, or growing 1, 2, ..., n.
std::vector<float> Ends(int n, bool growing) {
    std::vector<float> ends;
    float sum = growing ? n * (n + 1) / 2.0f : float(n), acc = 0;
    for (int i = 0; i < n; ++i) ends.push_back((acc += growing ? i + 1.0f : 1.0f) / sum);
    return ends;
}

TEST_F(TweenShapes, ShakeWaypointCountMagnitudesAndReturnToStart) {
    struct Case {
        int vibrato;
        float seconds;
        bool fadeOut;
        int waypoints;  // max(2, floor(vibrato x duration))
    };
    const Case cases[] = {{8, 1.0f, false, 8},
                          {10, 0.75f, false, 7},
                          {1, 1.0f, false, 2},
                          {10, 0.75f, true, 7},
                          {40, 0.5f, true, 20}};
    const Vec3 start(1, 2, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vibrato << " x " << c.seconds << (c.fadeOut ? " fading" : ""));
        SceneNode& n = MakeNode("Shaken", start);
        const float strength = 0.5f;
        Tween t = tweens.ShakePosition(n, c.seconds, strength, c.vibrato, 0.0f, false, c.fadeOut);
        const auto ends = Ends(c.waypoints, c.fadeOut);
        const auto w = ShakeWaypoints(
            t, ends, c.seconds, [&] { return n.LocalPosition(); }, start);
        for (int i = 0; i + 1 < c.waypoints; ++i) {
            const float magnitude = c.fadeOut ? strength - i * strength / c.waypoints : strength;
            EXPECT_NEAR(glm::length(w[i]), magnitude, 1e-4f) << "waypoint " << i;
            // With no randomness each direction is the previous one turned by 180 degrees.
            if (i > 0) {
                EXPECT_NEAR(glm::dot(w[i], w[i - 1]), -glm::length(w[i]) * glm::length(w[i - 1]), 1e-4f);
            }
        }
        EXPECT_EQ(w.back(), Vec3(0.0f)) << "the last waypoint is the start";
        if (!c.fadeOut && c.waypoints > 2) {
            // Segments are linear: halfway between two opposite waypoints is the start.
            t.Goto(c.seconds * (ends[1] + ends[2]) / 2);
            EXPECT_NEAR(glm::distance(n.LocalPosition(), start), 0.0f, 1e-4f);
        }
        t.Kill();
    }
}

// A shake holds a waypoint for every tenth of a second or so: one of many minutes (a
// warning sign that trembles until it is removed) holds thousands. Once such shakes
// end, however they end, the pool must not go on holding that storage for each slot
// they used, or the run grows with every slot a long shake has passed through.
TEST_F(TweenShapes, EndedLongShakesLeaveNoWaypointStorageInThePool) {
    constexpr int SHAKES = 30;
    const auto shakeAll = [&](float seconds, std::vector<SceneNode*>& nodes) {
        std::vector<Tween> made;
        for (int i = 0; i < SHAKES; ++i) {
            nodes.push_back(&MakeNode("Sign"));
            made.push_back(tweens.ShakePosition(
                *nodes.back(), seconds, ShakeOptions{.strength = 0.025f, .vibrato = 10, .fadeOut = false}));
        }
        return made;
    };
    // What the pool keeps after as many one-second shakes: the yardstick.
    std::vector<SceneNode*> shortNodes;
    for (Tween& t : shakeAll(1.0f, shortNodes)) t.Kill();
    Step(FRAME);
    const size_t shortKept = tweens.PooledExtraBytes();

    struct Case {
        const char* name;
        std::function<void(std::vector<Tween>&, std::vector<SceneNode*>&)> end;
    };
    const Case cases[] = {
        {"killed", [](std::vector<Tween>& ts, std::vector<SceneNode*>&) { for (Tween& t : ts) t.Kill(); }},
        {"target destroyed",
         [&](std::vector<Tween>&, std::vector<SceneNode*>& ns) {
             for (SceneNode* n : ns) scene.Destroy(n->Object());
         }},
        {"completed", [&](std::vector<Tween>&, std::vector<SceneNode*>&) { Step(1000.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneNode*> nodes;
        std::vector<Tween> long_ = shakeAll(999.0f, nodes);
        Step(FRAME);
        c.end(long_, nodes);
        Step(FRAME);
        EXPECT_EQ(tweens.ActiveCount(), 0);
        EXPECT_LE(tweens.PooledExtraBytes(), shortKept) << "ended long shakes keep their waypoints";
    }
    // The pool still serves: a new long shake moves its node.
    SceneNode& n = MakeNode("Again");
    tweens.ShakePosition(n, 999.0f, ShakeOptions{.strength = 0.5f, .vibrato = 10});
    Step(0.05f);
    EXPECT_GT(glm::length(n.LocalPosition()), 0.0f);
}

TEST_F(TweenShapes, ShakeDirectionsFollowTheRandomnessAndPlanarShakesStayFlat) {
    for (bool planar : {true, false}) {
        SCOPED_TRACE(planar ? "planar" : "world");
        SceneNode& n = MakeNode();
        const int count = 30;
        ShakeOptions o{
            .strength = 1.0f, .vibrato = count, .randomness = 30.0f, .fadeOut = false, .planar = planar};
        Tween t = tweens.ShakePosition(n, 1.0f, o);
        const auto w = ShakeWaypoints(
            t, Ends(count, false), 1.0f, [&] { return n.LocalPosition(); }, Vec3(0.0f));
        float maxZ = 0.0f;
        for (int i = 0; i + 1 < count; ++i) {
            maxZ = std::max(maxZ, std::abs(w[i].z));
            EXPECT_NEAR(glm::length(w[i]), 1.0f, 1e-4f) << "the turn keeps the magnitude";
            if (!planar || i == 0) continue;
            // The next direction is 180 +- 30 degrees from the last.
            const Vec2 a = glm::normalize(Vec2(w[i - 1])), b = glm::normalize(Vec2(w[i]));
            EXPECT_LE(glm::dot(a, b), std::cos(150.0f * DEG2RAD) + 1e-4f) << "waypoint " << i;
        }
        if (planar) {
            EXPECT_EQ(maxZ, 0.0f);
        } else {
            EXPECT_GT(maxZ, 0.05f) << "world shakes turn about the vertical axis";
        }
        t.Kill();
    }
}

TEST_F(TweenShapes, ShakesStartFromTheValueWhenTheyStartAndFromShakesPlayReversed) {
    // Two worlds with the same seed draw the same waypoints.
    Scene other(7);
    SceneNode& a = MakeNode("A");
    SceneNode& b = other.CreateObject("B").Node();
    Tween forward = tweens.ShakeRotation(a, 0.75f, 15, 15, 90, false, true);
    Tween reversed = other.Tweens().ShakeRotation(b, 0.75f, 15, 15, 90, false, true).From();
    const int n = 11;  // floor(15 x 0.75)
    const auto ends = Ends(n, true);
    // The reversed shake's segments are the forward ones backwards: its first waypoint
    // is the forward shake's second to last.
    forward.Goto(ends[n - 2] * 0.75f);
    reversed.Goto((1.0f - ends[n - 2]) * 0.75f);
    EXPECT_TRUE(SameRotation(a.LocalRotation(), b.LocalRotation()));
    forward.Goto(ends[0] * 0.75f);
    reversed.Goto((1.0f - ends[0]) * 0.75f);
    EXPECT_TRUE(SameRotation(a.LocalRotation(), b.LocalRotation()));
    reversed.Goto(0.75f);
    EXPECT_TRUE(SameRotation(b.LocalRotation(), QuatIdentity()));
    forward.Kill();

    // Offsets are relative to where the node is when the shake starts (after its delay).
    SceneNode& c = MakeNode("C");
    Tween t = tweens.ShakePosition(c, 0.5f, 0.2f).SetDelay(0.25f);
    c.SetLocalPosition(Vec3(4, 0, 0));
    Step(0.25f);
    Step(FRAME);
    EXPECT_NEAR(glm::distance(c.LocalPosition(), Vec3(4, 0, 0)), 0.0f, 0.21f);
    Step(0.25f, 3);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(c.LocalPosition(), Vec3(4, 0, 0));

    // Snapping keeps every value on whole numbers.
    SceneNode& d = MakeNode("D", Vec3(1, 2, 3));
    tweens.ShakePosition(d, 1.0f, 3.0f, 10, 90, true);
    for (int i = 0; i < 60; ++i) {
        Step(FRAME);
        EXPECT_EQ(d.LocalPosition(), glm::round(d.LocalPosition()));
    }
}

TEST_F(TweenShapes, PunchScaleSwingsAlongThePunchWithElasticityAndSettles) {
    for (float elasticity : {1.0f, 0.5f}) {
        SCOPED_TRACE(elasticity);
        SceneNode& n = MakeNode();
        Tween t = tweens.PunchScale(n, Vec3(0.5f), 1.0f, 10, elasticity);
        const auto ends = Ends(10, true);
        t.Goto(ends[0]);
        EXPECT_NEAR(n.LocalScale().x, 1.5f, 1e-5f);
        t.Goto(ends[1]);
        EXPECT_NEAR(n.LocalScale().x, 1.0f - 0.45f * elasticity, 1e-5f);
        t.Goto(ends[2]);
        EXPECT_NEAR(n.LocalScale().x, 1.4f, 1e-5f);
        // Segments ease OutQuad: a quarter into the first one is OutQuad(0.25) of the way.
        t.Goto(ends[0] * 0.25f);
        EXPECT_NEAR(n.LocalScale().x, 1.0f + 0.5f * 0.4375f, 1e-5f);
        t.Goto(1.0f);
        EXPECT_EQ(n.LocalScale(), Vec3(1.0f));
        t.Kill();
    }
}

TEST_F(TweenShapes, PathPassesThroughItsWaypointsAtConstantSpeed) {
    SceneNode& n = MakeNode();
    const Vec3 points[] = {{0, -45, 0}, {-168, -68, 0}};
    Tween t = tweens.LocalPath(n, points, 0.65f, {PathType::CatmullRom, 10})
                  .SetEase(Ease::Linear)
                  .SetLoops(2, LoopType::Yoyo);
    Step(FRAME);  // starts: the current position is the first point
    std::vector<Vec3> samples;
    const int count = 400;
    for (int i = 0; i <= count; ++i) {
        t.Goto(0.65f * float(i) / count);
        samples.push_back(n.LocalPosition());
    }
    EXPECT_EQ(samples.front(), Vec3(0.0f));
    EXPECT_NEAR(glm::distance(samples.back(), points[1]), 0.0f, 1e-3f);
    float nearest = 1e9f, firstHalf = 0.0f, secondHalf = 0.0f;
    for (int i = 0; i <= count; ++i) {
        nearest = std::min(nearest, glm::distance(samples[i], points[0]));
        if (i > 0) (i <= count / 2 ? firstHalf : secondHalf) += glm::distance(samples[i], samples[i - 1]);
    }
    EXPECT_LT(nearest, 0.5f) << "passes through the middle waypoint";
    EXPECT_NEAR(firstHalf / secondHalf, 1.0f, 0.02f) << "half the time covers half the length";
    // Back and forth: the second cycle returns to the start.
    t.Goto(1.3f, true);
    EXPECT_NEAR(glm::length(n.LocalPosition()), 0.0f, 1e-3f);

    // Unevenly spaced points on a line: the curve's own parameter would be at the
    // second point half way through; at constant speed it is half way along.
    SceneNode& k = MakeNode("K");
    const Vec3 uneven[] = {{0, 0, 0}, {3, 0, 0}, {10, 0, 0}};
    Tween even = tweens.LocalPath(k, uneven, 1.0f).SetEase(Ease::Linear);
    even.Goto(0.5f);
    EXPECT_NEAR(k.LocalPosition().x, 5.0f, 0.05f);
    even.Kill();

    // A first waypoint elsewhere gets the current position put in front of it.
    SceneNode& m = MakeNode("M");
    const Vec3 line[] = {{10, 0, 0}, {10, 10, 0}};
    Tween straight = tweens.Path(m, line, 1.0f, {PathType::Linear, 10}).SetEase(Ease::Linear);
    Step(0.25f, 2);
    EXPECT_NEAR(glm::distance(m.Position(), Vec3(10, 0, 0)), 0.0f, 1e-3f);
    Step(0.25f, 2);
    EXPECT_NEAR(glm::distance(m.Position(), Vec3(10, 10, 0)), 0.0f, 1e-4f);
    EXPECT_FALSE(straight.IsActive());
}

TEST_F(TweenShapes, JumpRisesByItsHeightPerHopAndLandsOnTheEnd) {
    struct Case {
        int jumps;
        Vec3 end;
    };
    for (const Case& c : {Case{1, Vec3(4, 0, 0)}, Case{2, Vec3(4, 0, 2)}, Case{1, Vec3(4, 1, 0)}}) {
        SCOPED_TRACE(testing::Message() << c.jumps << " jumps to y " << c.end.y);
        SceneNode& n = MakeNode();
        Tween t = tweens.Jump(n, c.end, 2.0f, c.jumps, 1.0f);
        int apexes = 0;
        float highest = -1.0f, xAtHighest = 0.0f, prevY = 0.0f;
        bool rising = true;
        for (int i = 1; i <= 2000; ++i) {
            t.Goto(float(i) / 2000);
            const Vec3 p = n.Position();
            if (rising && p.y < prevY) ++apexes;
            rising = p.y >= prevY;
            prevY = p.y;
            if (p.y > highest) highest = p.y, xAtHighest = p.x;
        }
        EXPECT_EQ(apexes, c.jumps);
        EXPECT_EQ(n.Position(), c.end);
        if (c.end.y == 0.0f) {
            EXPECT_NEAR(highest, 2.0f, 1e-3f) << "the apex is the jump height";
            if (c.jumps == 1) {
                EXPECT_NEAR(xAtHighest, 2.0f, 0.01f) << "half way across (linear in the jump's time)";
            }
        }
        t.Kill();
    }
}

TEST_F(TweenShapes, CountingTextsRoundHalvesToEvenAndGroupDigits) {
    std::string text;
    Tween t = tweens.Count(0, 4, 1.0f, [&](std::string_view s) { text = s; }).SetEase(Ease::Linear);
    const std::pair<float, const char*> halves[] = {
        {0.125f, "0"}, {0.375f, "2"}, {0.625f, "2"}, {0.875f, "4"}};
    for (auto [time, shown] : halves) {
        t.Goto(time);
        EXPECT_EQ(text, shown) << "at " << time;
    }
    t.Kill();
    struct Case {
        int64_t to;
        DigitGrouping grouping;
        const char* shown;
    };
    const Case cases[] = {
        {1234567, DigitGrouping::Thousands, "1,234,567"},   {1234567, DigitGrouping::None, "1234567"},
        {-1234567, DigitGrouping::Thousands, "-1,234,567"}, {999, DigitGrouping::Thousands, "999"},
        {1000, DigitGrouping::Thousands, "1,000"},          {0, DigitGrouping::Thousands, "0"}};
    for (const Case& c : cases) {
        tweens.Count(
            5, c.to, 0.5f, [&](std::string_view s) { text = s; }, c.grouping);
        Step(0.25f, 2);
        EXPECT_EQ(text, c.shown);
    }
}

}  // namespace
}  // namespace tween_tests
