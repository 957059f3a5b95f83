#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

using engine::Color;
using engine::ui::Image;
using uitest::UiWorld;

namespace {
struct Bars {
    UiWorld w;
    engine::SceneObject& root;
    Image& actual;
    Image& hit;
    engine::ui::Text& label;
    engine::ui::Slider& decay;
    Bars()
        : root(w.Spawn(uitest::CanvasJson(R"(
            {"name": "Actual", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"}]},
            {"name": "Hit", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"}]},
            {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "250"}]},
            {"name": "Decay", "components": [{"type": "RectTransform"}, {"type": "Slider", "value": 1}]})"))),
          actual(w.Get<Image>(root, "Actual")),
          hit(w.Get<Image>(root, "Hit")),
          label(w.Get<engine::ui::Text>(root, "Label")),
          decay(w.Get<engine::ui::Slider>(root, "Decay")) {}
    engine::TweenManager& Tweens() { return w.scene.Tweens(); }
    // Frames of 1/60 s until `seconds` of game time have passed.
    void Run(float seconds) { w.Step(int(std::lround(seconds * 60.0f))); }
};
}  // namespace

// A character with 250 hit points hit for 99: the coloured fill drops to 151/250 in
// 0.1 s, the white fill follows after 0.25 s and reaches it 0.5 s later.
TEST(UiTweens, FillAmountsFollowAHit) {
    Bars b;
    const float fill = 151.0f / 250.0f;
    engine::ui::TweenFillAmount(b.Tweens(), b.actual, fill, 0.1f);
    engine::ui::TweenFillAmount(b.Tweens(), b.hit, fill, 0.5f).SetDelay(0.25f);
    b.Run(0.1f);
    EXPECT_FLOAT_EQ(b.actual.FillAmount(), fill);
    EXPECT_EQ(b.hit.FillAmount(), 1.0f) << "still waiting";
    b.Run(0.4f);
    EXPECT_GT(b.hit.FillAmount(), fill);
    EXPECT_LT(b.hit.FillAmount(), 1.0f);
    b.Run(0.3f);
    EXPECT_FLOAT_EQ(b.hit.FillAmount(), fill);
}

TEST(UiTweens, ColoursAlphaAndSliderValues) {
    Bars b;
    // A red flash back to the text's colour, as a from-tween.
    const Color price = Color::Bytes(0x2E, 0x2A, 0x4A);
    engine::ui::TweenColor(b.Tweens(), b.label, price, 0.75f).From(Color(1, 0, 0, 1));
    EXPECT_EQ(b.label.color, Color(1, 0, 0, 1)) << "a from-tween starts at once";
    b.Run(0.75f);
    EXPECT_NEAR(b.label.color.r, price.r, 1e-5);
    EXPECT_NEAR(b.label.color.b, price.b, 1e-5);

    // Fading changes the alpha and nothing else.
    b.actual.color = Color(0, 1, 0, 1);
    engine::ui::TweenAlpha(b.Tweens(), b.actual, 0.0f, 0.5f);
    b.Run(0.5f);
    EXPECT_EQ(b.actual.color, Color(0, 1, 0, 0));

    // A decay bar: the value runs out linearly and its listeners hear each change.
    int heard = 0;
    b.decay.onValueChanged.AddListener([&](float) { ++heard; });
    bool done = false;
    engine::ui::TweenSliderValue(b.Tweens(), b.decay, 0.0f, 1.0f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([&] { done = true; });
    b.Run(0.5f);
    EXPECT_NEAR(b.decay.Value(), 0.5f, 1e-4);
    // 60 frames of 1/60 s add up to a hair under a second in floats: one frame more.
    b.Run(0.5f);
    b.w.Step();
    EXPECT_TRUE(done);
    EXPECT_EQ(b.decay.Value(), 0.0f);
    EXPECT_GE(heard, 60) << "every frame of the run changed the value";
}

TEST(UiTweens, TheGraphicIsTheTargetAndItsDestructionEndsTheTween) {
    Bars b;
    engine::ui::TweenAlpha(b.Tweens(), b.actual, 0.0f, 1.0f);
    engine::ui::TweenFillAmount(b.Tweens(), b.actual, 0.0f, 1.0f);
    engine::ui::TweenAlpha(b.Tweens(), b.hit, 0.0f, 1.0f);
    EXPECT_EQ(b.Tweens().Kill(b.actual), 2);
    b.Run(0.5f);
    EXPECT_EQ(b.actual.color.a, 1.0f);
    // The hit fill's object goes mid-fade: its tween ends quietly, nothing breaks.
    bool completed = false;
    engine::ui::TweenFillAmount(b.Tweens(), b.hit, 0.0f, 1.0f).OnComplete([&] { completed = true; });
    b.w.scene.Destroy(b.hit.Object());
    b.Run(1.0f);
    EXPECT_FALSE(completed);
    EXPECT_EQ(b.w.log.CountAtLeast(engine::LogLevel::Warning), 0) << b.w.log.All();
}
