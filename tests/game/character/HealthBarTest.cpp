/*
 * Checks the health bar in two layers: the colours derived from one bar colour, and the real bar
 * template as it takes damage. HpBarColors::For is tested alone against worked values, then serves
 * as the reference for the colours of a finished bar. The HealthBar fixture makes a bar with 250
 * points, and its tests call GetHit and step the game to follow the two fills, which move at
 * different times.
 */
#include <gtest/gtest.h>

#include "engine/core/Template.h"
#include "game/character/HPBarController.h"
#include "support/TestGame.h"

using engine::Color;
using game::HpBarColors;
using game::HPBarController;

namespace {
void ExpectColor(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}
}  // namespace

// The stroke keeps 0.14 of the bar colour, the shadow 0.28 and the text outline 0.02, the rest
// being opaque black. For alpha 0.5 the stroke gets 0.5 * 0.14 + 0.86 = 0.93. The outline is cut
// to whole bytes: 0.02 * 255 = 5.1 gives 5. A channel of 100 gives 2 for the outline, clamped to
// 255, while stroke and shadow stay unclamped at 14 and 28.
TEST(HealthBarColors, BandsAndOutlineAreTheBarColourTowardOpaqueBlack) {
    struct Case {
        Color bar;
        std::array<uint8_t, 4> outline;
        Color stroke, shadow;
    } cases[] = {
        {{0, 1, 0, 1}, {0, 5, 0, 255}, {0, 0.14f, 0, 1}, {0, 0.28f, 0, 1}},
        {{1, 0, 0, 1}, {5, 0, 0, 255}, {0.14f, 0, 0, 1}, {0.28f, 0, 0, 1}},
        // Half-transparent blue: alpha moves toward 1 as the colour darkens.
        {{0.2f, 0.4f, 1, 0.5f},
         {1, 2, 5, 252},
         {0.028f, 0.056f, 0.14f, 0.93f},
         {0.056f, 0.112f, 0.28f, 0.86f}},
        // Out-of-range channels are clamped before the byte conversion.
        {{0, 0, 100, 1}, {0, 0, 255, 255}, {0, 0, 14, 1}, {0, 0, 28, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bar.r << "," << c.bar.g << "," << c.bar.b << "," << c.bar.a);
        HpBarColors got = HpBarColors::For(c.bar);
        EXPECT_EQ(got.textOutline, c.outline);
        ExpectColor(got.behindStroke, c.stroke);
        ExpectColor(got.behindShadow, c.shadow);
        ExpectColor(got.actual, c.bar);
        ExpectColor(got.hitEffect, {1, 1, 1, 1});
    }
}

// The real bar template, as the game makes one for the player.
class HealthBar : public ::testing::Test {
protected:
    // Must be declared before bar, whose initializer calls Make and so needs a running game.
    testing_support::TestGame game;
    HPBarController& bar = Make({0, 1, 0, 1});
    // Each call adds another bar to the scene, independent of the fixture's own.
    HPBarController& Make(Color c) {
        auto tpl = game.Assets().Load<engine::Template>("Mats-Shader/NewHpBar/HealthBar");
        return game.Scene().Instantiate(*tpl).GetComponent<HPBarController>()->SetUpHpBar(250, c, 2.35f);
    }
    float Actual() const { return bar.hpBarActual->fillAmount; }
    float HitEffect() const { return bar.hpBarHitEffect->fillAmount; }
};

TEST_F(HealthBar, SetUpColoursEveryLayerAndShowsTheNumber) {
    for (Color c : {Color{0, 1, 0, 1}, Color{1, 0, 0, 1}}) {
        HPBarController& b = Make(c);
        const HpBarColors want = HpBarColors::For(c);
        ExpectColor(b.hpBarActual->color, c);
        ExpectColor(b.hpBarHitEffect->color, {1, 1, 1, 1});
        ExpectColor(b.hpBarBehindStroke->color, want.behindStroke);
        ExpectColor(b.hpBarBehindShadow->color, want.behindShadow);
        const glm::u8vec4 outline = b.hpText->OutlineColorBytes();
        EXPECT_EQ((std::array<uint8_t, 4>{outline.x, outline.y, outline.z, outline.w}), want.textOutline);
        EXPECT_EQ(b.hpText->GetText(), "250");
        EXPECT_EQ(b.currentHp, 250);
        EXPECT_EQ(b.maxHp, 250);
        EXPECT_FLOAT_EQ(b.posOffset, 2.35f);
        EXPECT_EQ(b.hpBarActual->fillAmount, 1.0f) << "the template's fills are full";
        EXPECT_EQ(b.hpBarHitEffect->fillAmount, 1.0f);
        EXPECT_FALSE(b.hpText->richText) << "the number is plain text";
    }
}

TEST_F(HealthBar, TheColouredFillDropsAtOnceAndTheWhiteOneFollowsLater) {
    // GetHit returns whether the bar is out of health: 250 - 99 leaves 151, so it is false here.
    EXPECT_FALSE(bar.GetHit(99));
    EXPECT_EQ(bar.hpText->GetText(), "151");
    game.StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(Actual(), 151.0f / 250.0f);
    EXPECT_FLOAT_EQ(HitEffect(), 1.0f) << "the white fill waits 0.25 s";
    // 0.3 s after the hit the wait of 0.25 s is over and the drain has just begun, so the white
    // fill lies between full and 151 / 250. Another 0.5 s is enough for it to arrive.
    game.StepSeconds(0.2f);
    EXPECT_LT(HitEffect(), 1.0f) << "and then drains";
    EXPECT_GT(HitEffect(), 151.0f / 250.0f);
    game.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(HitEffect(), 151.0f / 250.0f);
}

TEST_F(HealthBar, HitsAtAndBelowZero) {
    struct Case {
        int damage;
        int hp;
        const char* text;
        float fill;
        bool dead;
    } cases[] = {
        {0, 250, "250", 1.0f, false},                              // no damage: nothing changes
        {200, 50, "50", 0.2f, false}, {80, -30, "0", 0.0f, true},  // more than is left
        {10, -40, "0", 0.0f, true},                                // and again after 0
        {0, -40, "0", 0.0f, true},
    };
    // The hits add up on one bar: 250, 50, -30, -40. currentHp keeps the negative value, while the
    // text and both fills stop at 0. A hit of 0 on an empty bar still returns true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        EXPECT_EQ(bar.GetHit(c.damage), c.dead);
        EXPECT_EQ(bar.currentHp, c.hp);
        EXPECT_EQ(bar.hpText->GetText(), c.text);
        // Long enough for the white fill's wait and drain, so both fills have settled before the
        // next hit.
        game.StepSeconds(0.8f);
        EXPECT_FLOAT_EQ(Actual(), c.fill);
        EXPECT_FLOAT_EQ(HitEffect(), c.fill);
    }
}
