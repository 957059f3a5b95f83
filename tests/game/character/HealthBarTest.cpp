#include <gtest/gtest.h>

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

class HealthBar : public ::testing::Test {
protected:
    testing_support::TestGame game;
    HPBarController& bar = game.Scene().CreateObject("HpBar").AddComponent<HPBarController>().SetUpHpBar(
        250, {0, 1, 0, 1}, 2.35f);
};

TEST_F(HealthBar, SetUpFillsTheBarAndShowsTheNumber) {
    EXPECT_EQ(bar.currentHp, 250);
    EXPECT_EQ(bar.maxHp, 250);
    EXPECT_FLOAT_EQ(bar.posOffset, 2.35f);
    EXPECT_EQ(bar.hpText, "250");
    EXPECT_EQ(bar.actualFill, 1.0f);
    EXPECT_EQ(bar.hitEffectFill, 1.0f);
}

TEST_F(HealthBar, TheColouredFillDropsAtOnceAndTheWhiteOneFollowsLater) {
    EXPECT_FALSE(bar.GetHit(99));
    EXPECT_EQ(bar.hpText, "151");
    game.StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(bar.actualFill, 151.0f / 250.0f);
    EXPECT_FLOAT_EQ(bar.hitEffectFill, 1.0f) << "the white fill waits 0.25 s";
    game.StepSeconds(0.2f);
    EXPECT_LT(bar.hitEffectFill, 1.0f) << "and then drains";
    EXPECT_GT(bar.hitEffectFill, 151.0f / 250.0f);
    game.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(bar.hitEffectFill, 151.0f / 250.0f);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        EXPECT_EQ(bar.GetHit(c.damage), c.dead);
        EXPECT_EQ(bar.currentHp, c.hp);
        EXPECT_EQ(bar.hpText, c.text);
        game.StepSeconds(0.8f);
        EXPECT_FLOAT_EQ(bar.actualFill, c.fill);
        EXPECT_FLOAT_EQ(bar.hitEffectFill, c.fill);
    }
}
