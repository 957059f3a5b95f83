#pragma once
// The tap prompt: a finger that taps with a flash under it, and a text that swells
// and shrinks, all looping until the prompt is destroyed.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class TapTapController final : public engine::Component {
public:
    engine::Ref<engine::ui::Text> text;
    engine::Ref<engine::ui::Image> fingerImg;
    engine::Ref<engine::ui::Image> fingerFxImg;

    // Pops in (scale 0 to 1 over 0.15 s) and starts the loops: the text's scale 1 to
    // 1.25 over 0.75 s back and forth; every 0.5 s the finger straightens (0.1 s), the
    // flash shows (0.1 s) and holds (0.05 s), then the finger lifts to -45 degrees
    // (0.1 s) as the flash fades (0.25 s).
    void Start() override;

    static void Reflect(engine::Fields<TapTapController>& f) {
        f.Add("text", &TapTapController::text)
            .Add("fingerImg", &TapTapController::fingerImg)
            .Add("fingerFxImg", &TapTapController::fingerFxImg);
    }
};

}  // namespace game
