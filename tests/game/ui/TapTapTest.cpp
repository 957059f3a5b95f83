#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "game/ui/TapTapController.h"
#include "support/TestGame.h"

// The tap prompt template under a screen canvas, stepped through two of its cycles.
TEST(TapTap, PopsInThenTapsEveryHalfSecondAndTheTextBreathes) {
    testing_support::TestGame g;
    auto& canvas = g.Scene().CreateObject("Canvas");
    canvas.AddComponent<engine::ui::RectTransform>();
    canvas.AddComponent<engine::ui::Canvas>();
    auto& prompt = g.Scene().Instantiate(*g.Assets().Load<engine::Template>("Prefabs/UI/TapTap"), &canvas);
    auto* tap = prompt.GetComponent<game::TapTapController>();
    ASSERT_TRUE(tap && tap->text && tap->fingerImg && tap->fingerFxImg);
    auto fingerZ = [&] { return engine::WrapAngle(tap->fingerImg->Node().LocalEulerAngles().z); };

    g.Step();
    EXPECT_LT(prompt.Node().LocalScale().x, 0.5f) << "popping in from nothing";
    EXPECT_EQ(tap->fingerFxImg->Alpha(), 0.0f);
    struct Moment {
        float at;  // seconds since the first frame
        float flash, fingerZ, textScale;
    } moments[] = {
        {0.09f, 0.0f, 0.0f, -1},     // the finger straightens; the flash not yet shown
        {0.24f, 1.0f, 0.0f, -1},     // the flash at full, held
        {0.4f, -1, -45.0f, -1},      // the finger lifted
        {0.48f, 0.0f, -45.0f, -1},   // the flash gone: one tap
        {0.74f, 1.0f, 0.0f, 1.25f},  // the next tap's flash; the text at its largest
        {1.5f, -1, -999, 1.0f},      // and the text back
    };
    int frame = 1;  // the prompt's first frame has run; its tweens count from it
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        const int target = int(std::lround(m.at * 60.0f));
        g.Step(target - frame);
        frame = target;
        if (m.at >= 0.15f) {
            EXPECT_FLOAT_EQ(prompt.Node().LocalScale().x, 1.0f);
        }
        if (m.flash >= 0) {
            EXPECT_NEAR(tap->fingerFxImg->Alpha(), m.flash, 0.05f);
        }
        if (m.fingerZ > -180) {
            EXPECT_NEAR(fingerZ(), m.fingerZ, 3.0f);
        }
        if (m.textScale > 0) {
            EXPECT_NEAR(tap->text->Node().LocalScale().x, m.textScale, 0.01f);
        }
    }
}
