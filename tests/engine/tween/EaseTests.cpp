// Ease curves against their formulas, evaluated independently at key points.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Ease.h"
#include "tests/engine/tween/TweenWorld.h"

namespace tween_tests {
namespace {

// One row of the table: an ease, the name EnumName must give it, and its expected values. Rows can
// be checked by hand: InQuad at 0.25 is 0.25 squared, 0.0625, and OutQuad at 0.1 is 1 less InQuad
// at 0.9, so 0.19.
struct EaseCase {
    Ease ease;
    const char* name;
    // The order has to match `ts` in the test below, which pairs the two arrays by index.
    float at[5];  // values at t = 0.1, 0.25, 0.5, 0.75, 0.9
};

// Default overshoot / amplitude 1.70158, automatic period, duration 1.
const EaseCase EASES[] = {
    {Ease::Linear, "Linear", {0.1000000f, 0.2500000f, 0.5000000f, 0.7500000f, 0.9000000f}},
    {Ease::InSine, "InSine", {0.0123117f, 0.0761205f, 0.2928932f, 0.6173166f, 0.8435655f}},
    {Ease::OutSine, "OutSine", {0.1564345f, 0.3826834f, 0.7071068f, 0.9238795f, 0.9876883f}},
    {Ease::InOutSine, "InOutSine", {0.0244717f, 0.1464466f, 0.5000000f, 0.8535534f, 0.9755283f}},
    {Ease::InQuad, "InQuad", {0.0100000f, 0.0625000f, 0.2500000f, 0.5625000f, 0.8100000f}},
    {Ease::OutQuad, "OutQuad", {0.1900000f, 0.4375000f, 0.7500000f, 0.9375000f, 0.9900000f}},
    {Ease::InOutQuad, "InOutQuad", {0.0200000f, 0.1250000f, 0.5000000f, 0.8750000f, 0.9800000f}},
    {Ease::InCubic, "InCubic", {0.0010000f, 0.0156250f, 0.1250000f, 0.4218750f, 0.7290000f}},
    {Ease::OutCubic, "OutCubic", {0.2710000f, 0.5781250f, 0.8750000f, 0.9843750f, 0.9990000f}},
    {Ease::InOutCubic, "InOutCubic", {0.0040000f, 0.0625000f, 0.5000000f, 0.9375000f, 0.9960000f}},
    {Ease::InQuart, "InQuart", {0.0001000f, 0.0039062f, 0.0625000f, 0.3164062f, 0.6561000f}},
    {Ease::OutQuart, "OutQuart", {0.3439000f, 0.6835938f, 0.9375000f, 0.9960938f, 0.9999000f}},
    {Ease::InOutQuart, "InOutQuart", {0.0008000f, 0.0312500f, 0.5000000f, 0.9687500f, 0.9992000f}},
    {Ease::InQuint, "InQuint", {0.0000100f, 0.0009766f, 0.0312500f, 0.2373047f, 0.5904900f}},
    {Ease::OutQuint, "OutQuint", {0.4095100f, 0.7626953f, 0.9687500f, 0.9990234f, 0.9999900f}},
    {Ease::InOutQuint, "InOutQuint", {0.0001600f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9998400f}},
    {Ease::InExpo, "InExpo", {0.0019531f, 0.0055243f, 0.0312500f, 0.1767767f, 0.5000000f}},
    {Ease::OutExpo, "OutExpo", {0.5000000f, 0.8232233f, 0.9687500f, 0.9944757f, 0.9980469f}},
    {Ease::InOutExpo, "InOutExpo", {0.0019531f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9980469f}},
    {Ease::InCirc, "InCirc", {0.0050126f, 0.0317542f, 0.1339746f, 0.3385622f, 0.5641101f}},
    {Ease::OutCirc, "OutCirc", {0.4358899f, 0.6614378f, 0.8660254f, 0.9682458f, 0.9949874f}},
    {Ease::InOutCirc, "InOutCirc", {0.0101021f, 0.0669873f, 0.5000000f, 0.9330127f, 0.9898979f}},
    {Ease::InElastic, "InElastic", {0.0019531f, -0.0055243f, -0.0528837f, -0.1223789f, 0.3461398f}},
    {Ease::OutElastic, "OutElastic", {1.8461398f, 0.7008444f, 0.9783663f, 1.0055243f, 0.9980469f}},
    {Ease::InOutElastic, "InOutElastic", {-0.0023089f, 0.0257967f, 0.5000000f, 1.0018578f, 0.9970128f}},
    {Ease::InBack, "InBack", {-0.0143142f, -0.0641366f, -0.0876975f, 0.1825903f, 0.5911720f}},
    {Ease::OutBack, "OutBack", {0.4088280f, 0.8174097f, 1.0876975f, 1.0641366f, 1.0143142f}},
    {Ease::InOutBack, "InOutBack", {-0.0375186f, -0.0996818f, 0.5000000f, 1.0996818f, 1.0375186f}},
    {Ease::InBounce, "InBounce", {0.0118750f, 0.0273438f, 0.2343750f, 0.5273438f, 0.9243750f}},
    {Ease::OutBounce, "OutBounce", {0.0756250f, 0.4726562f, 0.7656250f, 0.9726562f, 0.9881250f}},
    {Ease::InOutBounce, "InOutBounce", {0.0300000f, 0.1171875f, 0.5000000f, 0.8828125f, 0.9700000f}},
};

TEST(Ease, EveryCurveMatchesItsFormulaAndEndsAtZeroAndOne) {
    const float ts[5] = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f};
    // Linear plus ten families of In, Out and InOut. A new ease needs a row above and a higher
    // number here.
    ASSERT_EQ(std::size(EASES), 31u) << "every ease of the list is in the table";
    for (const EaseCase& c : EASES) {
        SCOPED_TRACE(c.name);
        // Exact on purpose: some formulas miss their ends. InExpo, 2^(10(t - 1)), would give about
        // 0.00098 at t = 0, and a tween would then start with a small jump.
        EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f);
        // The table is rounded to seven decimals, so the tolerance mainly leaves room for float
        // arithmetic. Values are not held within 0 and 1: OutElastic reaches 1.846 at 0.1.
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(EaseValue(c.ease, ts[i]), c.at[i], 2e-5f) << "t = " << ts[i];
        EXPECT_EQ(EnumName(c.ease), c.name);
    }
}

// The table above uses the default parameters only. Here each case passes its own.
TEST(Ease, OvershootAmplitudeAndPeriodChangeTheCurves) {
    struct Case {
        Ease ease;
        // `t` is the fraction of the tween already played, not seconds. One parameter serves as
        // overshoot for the Back eases and as amplitude for the Elastic ones. A period of 0 asks
        // for the automatic one.
        float t, duration, overshootOrAmplitude, period, expected;
    };
    // The Back row: 0.25 x (4 x 0.5 - 3) = -0.25. The first Elastic row: 0.25 of 2 seconds is 0.5
    // s, less s = 0.125 makes 0.375 s, or three quarters of the 0.5 s period, where the sine is
    // -1. That gives 1 - 2^-2.5 = 0.8232.
    const Case cases[] = {
        // Back with a stronger overshoot: t^2 ((s + 1) t - s).
        {Ease::InBack, 0.5f, 1.0f, 3.0f, 0.0f, -0.25f},
        // Elastic with amplitude below 1: a = 1 and s = p / 4; the period is in seconds.
        {Ease::OutElastic, 0.25f, 2.0f, 0.5f, 0.5f, 0.8232233f},
        {Ease::OutElastic, 0.3f, 2.0f, 3.0f, 0.8f, 0.6464466f},
        {Ease::InElastic, 0.6f, 0.5f, 1.70158f, 0.2f, 0.0625f},
        // The automatic InOut period is 0.45 x duration.
        {Ease::InOutElastic, 0.3f, 2.0f, 1.70158f, 0.0f, -0.0037156f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.ease));
        // Duration matters to the Elastic eases because their period is in seconds: the same
        // fraction of a longer tween lies further along the wave.
        EXPECT_NEAR(EaseValue(c.ease, c.t, c.duration, c.overshootOrAmplitude, c.period), c.expected, 2e-5f);
    }
}

}  // namespace
}  // namespace tween_tests
