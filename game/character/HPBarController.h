#pragma once
// A character's health bar: a coloured fill showing the health left, a white fill
// behind it that lingers on damage just taken and then drains to the same length,
// darker shadow and stroke bands behind both, and the hit-point number with an
// outline. The bar floats above its character (CharMovement moves it there every
// frame) but is not its child. Health never rises again.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// The colours a bar of one colour is drawn in.
struct HpBarColors {
    engine::Color hitEffect;               // the lagging fill: white
    std::array<uint8_t, 4> textOutline{};  // the number's outline, 8-bit channels
    engine::Color behindStroke;            // the darkest band
    engine::Color behindShadow;            // the darker band
    engine::Color actual;                  // the fill: the bar's colour itself

    // Outline: the colour moved 98 % toward opaque black, each channel clamped to 0…1,
    // times 255, rounded to the nearest integer (ties to even); stroke and shadow: moved
    // 86 % and 72 %. A green bar has the outline (0, 5, 0, 255).
    static HpBarColors For(engine::Color barColor);
};

class HPBarController final : public engine::Component {
public:
    // The white fill that lags behind, showing damage just taken (a filled image).
    engine::Ref<engine::ui::Image> hpBarHitEffect;
    // The coloured fill showing current health (a filled image).
    engine::Ref<engine::ui::Image> hpBarActual;
    // A darker band behind the fills, and the darkest outline behind everything.
    engine::Ref<engine::ui::Image> hpBarBehindShadow;
    engine::Ref<engine::ui::Image> hpBarBehindStroke;
    // The hit-point number, with a text outline.
    engine::Ref<engine::ui::Text> hpText;
    // Height of the bar above its character, world units.
    float posOffset = 0.0f;
    int32_t currentHp = 0;  // may go below 0
    int32_t maxHp = 0;

    // Colours the bar for `hpBarColor`, sets `offset`, full health `hp` and its number
    // (the fills stay as the template has them: full).
    HPBarController& SetUpHpBar(int hp, engine::Color hpBarColor, float offset);
    // Takes `damage` off. The coloured fill moves to the new share over 0.1 s, the white
    // one after 0.25 s over 0.5 s; at 0 or below the number shows "0". True once health
    // has reached 0 or less.
    bool GetHit(int damage);

    static void Reflect(engine::Fields<HPBarController>& f) {
        f.Add("hpBarHitEffect", &HPBarController::hpBarHitEffect)
            .Add("hpBarActual", &HPBarController::hpBarActual)
            .Add("hpBarBehindShadow", &HPBarController::hpBarBehindShadow)
            .Add("hpBarBehindStroke", &HPBarController::hpBarBehindStroke)
            .Add("hpText", &HPBarController::hpText)
            .Add("posOffset", &HPBarController::posOffset)
            .Add("currentHp", &HPBarController::currentHp)
            .Add("maxHp", &HPBarController::maxHp);
    }
};

}  // namespace game
