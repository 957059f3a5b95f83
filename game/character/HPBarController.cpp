/*
 * Colours a character's health bar and turns damage into a number and a bar length. SetUpHpBar has
 * to run before the first hit, because GetHit divides by the maxHp stored there. After that a hit
 * changes only currentHp directly; the two fills are handed to the scene's tweens, which go on
 * moving them after the call has returned.
 */
#include "game/character/HPBarController.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/core/SkinColors.h"

namespace game {

namespace {
// Clamping first keeps the product within 0 to 255, so it fits the byte. A channel of 0.02 gives
// 5.1 and is stored as 5.
uint8_t Byte(float channel) {
    // Nearest integer with ties to even (the default rounding mode).
    return uint8_t(std::nearbyint(engine::Clamp01(channel) * 255.0f));
}
}  // namespace

HpBarColors HpBarColors::For(engine::Color barColor) {
    HpBarColors c;
    c.hitEffect = {1, 1, 1, 1};
    const engine::Color outline = TowardOpaqueBlack(barColor, 0.98f);
    c.textOutline = {Byte(outline.r), Byte(outline.g), Byte(outline.b), Byte(outline.a)};
    c.behindStroke = TowardOpaqueBlack(barColor, 0.86f);
    c.behindShadow = TowardOpaqueBlack(barColor, 0.72f);
    c.actual = barColor;
    return c;
}

HPBarController& HPBarController::SetUpHpBar(int hp, engine::Color hpBarColor, float offset) {
    const HpBarColors colors = HpBarColors::For(hpBarColor);
    hpBarHitEffect->SetColor(colors.hitEffect);
    hpText->SetOutlineColorBytes(
        {colors.textOutline[0], colors.textOutline[1], colors.textOutline[2], colors.textOutline[3]});
    hpBarBehindStroke->SetColor(colors.behindStroke);
    hpBarBehindShadow->SetColor(colors.behindShadow);
    hpBarActual->SetColor(colors.actual);
    posOffset = offset;
    currentHp = maxHp = hp;
    hpText->SetText(std::to_string(hp));
    return *this;
}

bool HPBarController::GetHit(int damage) {
    // Stops at the 32-bit range instead of wrapping round under repeated hits.
    currentHp = int32_t(std::clamp<int64_t>(int64_t(currentHp) - damage, INT32_MIN, INT32_MAX));
    // Testing for 0 first gives an empty bar, not a negative share, when a hit takes more than was
    // left. With maxHp 250, a first hit of 100 leaves 150 / 250 = 0.6.
    const float fill = currentHp <= 0 ? 0.0f : float(currentHp) / float(maxHp);
    engine::TweenManager& tweens = Scene().Tweens();
    engine::ui::TweenFillAmount(tweens, *hpBarActual, fill, 0.1f);
    engine::ui::TweenFillAmount(tweens, *hpBarHitEffect, fill, 0.5f).SetDelay(0.25f);
    hpText->SetText(currentHp <= 0 ? "0" : std::to_string(currentHp));
    return fill <= 0.0f;
}

}  // namespace game
