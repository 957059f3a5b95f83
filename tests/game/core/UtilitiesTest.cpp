/*
 * Checks the small helpers the game shares: positions on a circle and a spiral, shuffling,
 * searches through child objects, number text, bearings, colour shades, and the spinning and
 * blinking components. The pure functions are mostly driven by tables of inputs and expected
 * results, with a trace that names the failing row. The two components run inside a test game
 * stepped at 60 frames a second, so their timing is counted in frames. Wherever chance plays a
 * part the generator has a fixed seed, which makes each run repeat the last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "game/core/EyeBlink.h"
#include "game/core/MathUtil.h"
#include "game/core/Rotate.h"
#include "game/core/SkinColors.h"
#include "game/core/TransformExtensions.h"
#include "support/TestGame.h"

using engine::Vec2;
using game::MathUtil;
using game::TransformExtensions;

TEST(MathUtil, AngularPositions) {
    // Angles are in degrees, counterclockwise from the positive x axis, and may lie outside one
    // turn: 450 lands where 90 does.
    struct Case {
        float angle;
        Vec2 pos;
    } cases[] = {{0, {1, 0}},  {90, {0, 1}}, {180, {-1, 0}}, {-90, {0, -1}}, {45, {0.7071068f, 0.7071068f}},
                 {450, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Vec2 p = MathUtil::AngularPos(c.angle);
        EXPECT_NEAR(p.x, c.pos.x, 1e-5f);
        EXPECT_NEAR(p.y, c.pos.y, 1e-5f);
    }
}

TEST(MathUtil, SpiralPositions) {
    // Index -1 is the centre, and so is anything below it. Ring r starts one cell right of its
    // lower left corner, runs right, up, left and down, and ends on that corner: ring 2 starts at
    // index 8 on (-1, -2) and ends at 23 on (-2, -2).
    struct Case {
        int i;
        Vec2 pos;
    } cases[] = {{-1, {0, 0}}, {0, {0, -1}},  {1, {1, -1}},   {2, {1, 0}},    {3, {1, 1}},    {4, {0, 1}},
                 {5, {-1, 1}}, {6, {-1, 0}},  {7, {-1, -1}},  {8, {-1, -2}},  {9, {0, -2}},   {11, {2, -2}},
                 {15, {2, 2}}, {19, {-2, 2}}, {23, {-2, -2}}, {24, {-2, -3}}, {47, {-3, -3}}, {-5, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(MathUtil::SpiralPos(c.i), c.pos);
    }
    // Every cell of the first rings once: the spiral covers the square without gaps.
    std::map<std::pair<int, int>, int> seen;
    // Indices -1 to 47 are 49 steps, exactly the cells of a 7 by 7 square. 49 different cells,
    // none further than 3 from the centre, therefore leave no gap.
    for (int i = -1; i < 48; ++i) {
        Vec2 p = MathUtil::SpiralPos(i);
        ++seen[{int(p.x), int(p.y)}];
    }
    EXPECT_EQ(seen.size(), 49u);
    for (const auto& [cell, n] : seen) {
        EXPECT_LE(std::max(std::abs(cell.first), std::abs(cell.second)), 3);
        EXPECT_EQ(n, 1);
    }
}

TEST(MathUtil, ShuffleKeepsTheElementsAndReachesEveryOrderAlike) {
    engine::RandomGenerator random(7);
    // Empty and single-element lists have nothing to swap and must come back unchanged.
    std::vector<int> none, one{5};
    MathUtil::Shuffle(none, random);
    MathUtil::Shuffle(one, random);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<int>{5});

    std::map<std::vector<int>, int> orders;
    constexpr int RUNS = 6000;
    for (int run = 0; run < RUNS; ++run) {
        // Each run starts again from 1, 2, 3. Shuffling the previous result further would blur a
        // bias toward certain orders and hide it from the count.
        std::vector<int> v{1, 2, 3};
        MathUtil::Shuffle(v, random);
        ++orders[v];
    }
    ASSERT_EQ(orders.size(), 6u);
    // Each order is expected 1000 times. The standard deviation is about 29, so 120 allows roughly
    // four of them.
    for (const auto& [order, n] : orders) EXPECT_NEAR(n, RUNS / 6, 120) << "uniform over the six orders";

    std::vector<int> big(50);
    std::iota(big.begin(), big.end(), 0);
    auto shuffled = big;
    MathUtil::Shuffle(shuffled, random);
    // A fair shuffle leaves 50 elements in place once in 50! runs, so equality would mean nothing
    // was moved. Sorting afterwards shows that no element was lost or doubled.
    EXPECT_NE(shuffled, big);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, big);
}

TEST(TransformExtensions, DescendantSearchesGoDepthFirstAndSkipTheParent) {
    engine::Scene scene;
    //  root(tag T) ─ a(T) ─ a1(x) ─ a11(T, "x")
    //             └ b(x)
    //             └ c(T) ─ c1("x")
    auto& root = scene.CreateObject("x");
    root.SetTag("T");
    auto& a = scene.CreateObject("a", &root);
    a.SetTag("T");
    auto& a1 = scene.CreateObject("x", &a);
    auto& a11 = scene.CreateObject("x", &a1);
    a11.SetTag("T");
    auto& b = scene.CreateObject("x", &root);
    auto& c = scene.CreateObject("c", &root);
    c.SetTag("T");
    auto& c1 = scene.CreateObject("x", &c);

    using List = std::vector<engine::SceneObject*>;
    // a11 comes before c although it lies deeper; a search level by level would give a, c, a11.
    EXPECT_EQ(TransformExtensions::FindObjectsWithTag(root.Node(), "T"), (List{&a, &a11, &c}));
    EXPECT_EQ(TransformExtensions::FindObjectsWithName(root.Node(), "x"), (List{&a1, &a11, &b, &c1}));
    EXPECT_EQ(TransformExtensions::FindObjectWithTag(root.Node(), "T"), &a);
    EXPECT_EQ(TransformExtensions::FindObjectWithName(root.Node(), "x"), &a1) << "the first met, depth first";
    EXPECT_EQ(TransformExtensions::FindObjectWithName(c.Node(), "x"), &c1);
    EXPECT_EQ(TransformExtensions::FindObjectWithName(c1.Node(), "x"), nullptr) << "no children: none";
    EXPECT_EQ(TransformExtensions::FindObjectWithTag(root.Node(), "Missing"), nullptr);
    EXPECT_TRUE(TransformExtensions::FindObjectsWithName(a11.Node(), "x").empty());
}

TEST(TransformExtensions, IsIntAndFormattedText) {
    // IsInt is also true for negative values with a fraction, such as -1.5, which are shown cut to
    // "-1". Values counted as integers get neither decimals nor thousands separators: 1e9 stays
    // "1000000000", while 1234.5 with two decimals becomes "1,234.50".
    struct Case {
        float value;
        int decimals;
        bool isInt;
        const char* text;
    } cases[] = {
        {2.0f, 1, true, "2"},
        {3.0f, 2, true, "3"},
        {2.5f, 1, false, "2.5"},
        {2.5f, 3, false, "2.500"},
        {-1.5f, 1, true, "-1"},
        {-0.25f, 2, true, "0"},
        {0.0f, 2, true, "0"},
        {1234.5f, 2, false, "1,234.50"},
        // Exactly halfway, but the same float as 1234567.2, the shorter way to write it.
        {1234567.25f, 1, false, "1,234,567.2"},
        {999.75f, 1, false, "999.8"},
        {1e9f, 2, true, "1000000000"},
        {-1234.0f, 0, true, "-1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(TransformExtensions::IsInt(c.value), c.isInt);
        EXPECT_EQ(TransformExtensions::FormattedText(c.value, c.decimals), c.text);
    }
}

// Shown decimals round half away from zero, from the number as written: a float that
// lies a hair below a written half (1.005f is 1.00499999523) still rounds up, and no
// binary noise shows in long decimals.
TEST(TransformExtensions, FormattedTextRoundsHalvesAwayFromZero) {
    // The row with 8388607.5 uses the largest float that still has a fraction; rounding it carries
    // into the whole part, giving 8,388,608.
    struct Case {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5f, 0, "3"},
        {1.25f, 1, "1.3"},
        {0.5f, 0, "1"},
        {1.5f, 0, "2"},
        {0.125f, 2, "0.13"},
        {2.4f, 0, "2"},
        {1.005f, 2, "1.01"},  // binary value just below the half
        {2.675f, 2, "2.68"},  // likewise
        {0.45f, 1, "0.5"},    // likewise
        {1.0049f, 2, "1.00"},
        {0.0001f, 2, "0.00"},
        {0.1f, 9, "0.100000000"},  // not the float's 0.100000001
        {999.95f, 1, "1,000.0"},   // the carry reaches a new thousands group
        {9.999f, 2, "10.00"},
        {8388607.5f, 0, "8,388,608"},
        {0.75f, -1, "1"},  // a negative count shows no decimals
        // Negative values with a fraction are shown by their integer part, not rounded.
        {-2.5f, 0, "-2"},
        {-1.25f, 1, "-1"},
        {-0.5f, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals);
        EXPECT_EQ(TransformExtensions::FormattedText(c.value, c.decimals), c.text);
    }
}

TEST(TransformExtensions, DirectionIsACompassBearingOverTheGround) {
    engine::Scene scene;
    auto& from = scene.CreateObject("from");
    auto& to = scene.CreateObject("to");
    from.Node().SetPosition({1, 5, 1});
    struct Case {
        // The bearing uses only x and z, with 0 along positive z and 90 along positive x. From (1,
        // 5, 1) the target (4, 9, 1) lies 3 along x and 0 along z, hence 90. A target straight
        // above has no direction and gives 0.
        engine::Vec3 target;
        float bearing;
    } cases[] = {{{1, 0, 3}, 0},  {{4, 9, 1}, 90},  {{1, 0, -2}, 180}, {{-1, 0, 1}, 270},
                 {{2, 0, 2}, 45}, {{0, 0, 0}, 225}, {{1, 7, 1}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        to.Node().SetPosition(c.target);
        // The target is the first argument and the starting point the second; swapping them turns
        // the bearing by 180 degrees.
        float d = TransformExtensions::GetDirection(to.Node(), from.Node());
        EXPECT_NEAR(d, c.bearing, 1e-3f);
        // The tolerance above would accept a tiny negative angle or 360 itself, so the range from
        // 0 up to but not including 360 is checked on its own.
        EXPECT_GE(d, 0.0f);
        EXPECT_LT(d, 360.0f);
    }
}

TEST(SkinColors, DimCurveAndOutlineDarkenTowardOpaqueBlack) {
    // The dim colour goes a quarter of the way to opaque black and the outline half of it. Alpha
    // moves too, but upward: from 0 it reaches 0.25 and 0.5, while a green of 0.8 falls to 0.6 and
    // 0.4.
    struct Case {
        engine::Color c, dim, outline;
    } cases[] = {
        {{1, 1, 1, 1}, {0.75f, 0.75f, 0.75f, 1}, {0.5f, 0.5f, 0.5f, 1}},
        {{0.4f, 0.8f, 0.2f, 0.0f}, {0.3f, 0.6f, 0.15f, 0.25f}, {0.2f, 0.4f, 0.1f, 0.5f}},
    };
    for (const Case& c : cases) {
        auto s = game::SkinColorsFor(c.c);
        EXPECT_EQ(s.baseColor, c.c);
        for (auto [got, want] : {std::pair{s.colorDimCurve, c.dim}, std::pair{s.outlineColor, c.outline}}) {
            EXPECT_NEAR(got.r, want.r, 1e-6f);
            EXPECT_NEAR(got.g, want.g, 1e-6f);
            EXPECT_NEAR(got.b, want.b, 1e-6f);
            EXPECT_NEAR(got.a, want.a, 1e-6f);
        }
    }
}

TEST(Rotate, SpinsAboutItsOwnAxesAtItsRate) {
    testing_support::TestGame g;
    auto& parent = g.Scene().CreateObject("Tilted");
    parent.Node().SetLocalEulerAngles({0, 0, 90});
    auto& coin = g.Scene().CreateObject("Coin", &parent);
    // The tilt takes the coin's own Z axis away from its parent's, so turning about the wrong axis
    // would end in a different rotation.
    coin.Node().SetLocalEulerAngles({90, 0, 0});
    auto& spin = coin.AddComponent<game::Rotate>();
    spin.eulerAngles = {0, 0, 60};
    spin.speed = 1.5f;
    const engine::Quat start = coin.Node().LocalRotation();
    // 60 degrees times speed 1.5 over 60 frames gives the 90.
    g.Step(60);  // one second: 90 degrees about its own Z
    // Multiplying on the right applies the turn in the coin's own axes; on the left it would be
    // about the parent's.
    const engine::Quat expected = start * engine::AngleAxis(90.0f, {0, 0, 1});
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped and 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(coin.Node().LocalRotation(), expected)), 1.0f, 1e-4f);
}

TEST(EyeBlink, BlinksFirstAfterASecondThenEveryOneToFourSeconds) {
    testing_support::TestGame g(/*scenePath=*/"", /*seed=*/11);
    auto& face = g.Scene().CreateObject("Face");
    auto& left = g.Scene().CreateObject("LeftEye", &face);
    auto& right = g.Scene().CreateObject("RightEye", &face);
    auto& blink = face.AddComponent<game::EyeBlink>();
    blink.eye1 = &left.Node();
    blink.eye2 = &right.Node();
    // Frames at which a blink starts (the eyes begin to close).
    std::vector<int> starts;
    float minScale = 1.0f;
    bool closing = false;
    for (int frame = 1; frame <= 60 * 30; ++frame) {
        const float before = left.Node().LocalScale().y;
        g.Step();
        const float now = left.Node().LocalScale().y;
        EXPECT_FLOAT_EQ(now, right.Node().LocalScale().y);
        minScale = std::min(minScale, now);
        // A blink counts once, on the first frame the scale falls. The flag keeps the following
        // frames of the same closing from counting as new blinks.
        if (now < before && !closing) starts.push_back(frame);
        closing = now < before;
    }
    // A first blink at one second and gaps of four put starts at 1, 5, 9 and so on up to 29
    // seconds, eight in the 30 seconds run; seven leaves room for the time the blinks take.
    ASSERT_GE(starts.size(), 7u);
    EXPECT_NEAR(starts[0], 61, 1) << "the first blink a second in";
    EXPECT_NEAR(minScale, 0.01f, 0.02f);
    EXPECT_FLOAT_EQ(left.Node().LocalScale().x, 1.0f) << "only the vertical scale";
    std::set<int> gaps;
    for (size_t i = 1; i < starts.size(); ++i) {
        // Rounding to whole seconds absorbs a few extra frames: a gap of 130 frames is 2.17
        // seconds and counts as 2.
        const int seconds = int(std::lround((starts[i] - starts[i - 1]) / 60.0));
        EXPECT_GE(seconds, 1);
        EXPECT_LE(seconds, 4);
        gaps.insert(seconds);
    }
    EXPECT_GE(gaps.size(), 2u) << "the intervals vary";
}
