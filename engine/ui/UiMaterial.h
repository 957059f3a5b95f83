#pragma once
// A material an interface picture or text may use instead of the default one: how it
// blends and how its colours are shaded. Settings records (`.asset.json`):
//   { "type": "UiMaterial", "blend": "Additive", "saturation": 0, "brightness": 1.2 }
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine::ui {

enum class UiBlend : int { Alpha = 0, Additive = 1 };

struct UiMaterial {
    UiBlend blend = UiBlend::Alpha;
    float saturation = 1.0f;  // 0: grey, 1: as drawn
    float brightness = 1.0f;  // multiplies the colour
    Color tint{1, 1, 1, 1};   // multiplies the colour (after saturation)
    static void Reflect(Fields<UiMaterial>& f) {
        f.Add("blend", &UiMaterial::blend)
            .Add("saturation", &UiMaterial::saturation)
            .Add("brightness", &UiMaterial::brightness)
            .Add("tint", &UiMaterial::tint);
    }
};

}  // namespace engine::ui

ORB_ENUM_NAMES(engine::ui::UiBlend, {"Alpha", engine::ui::UiBlend::Alpha},
               {"Additive", engine::ui::UiBlend::Additive});
