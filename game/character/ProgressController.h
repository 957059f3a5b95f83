#pragma once
// A radial progress ring around the character: hidden at rest, it pops in, sweeps its
// arc (the material float "_Arc2", 360 a full ring, 0 none) from one value to another
// a number of times, and hides again.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

class ProgressController final : public engine::Component {
public:
    static constexpr const char* ARC_PROPERTY = "_Arc2";
    static constexpr float ARC_REST = 360.0f;

    // The ring's sprite (drawn with the RadialArc shader), set in the template.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    // Takes the sprite's own material instance, shrinks the ring to nothing and hides it.
    void Start() override;

    // Shows the ring (uniform scale to 0.25 over 0.25 s, out-bounce) and sweeps the arc
    // from `from` to `to` over `duration` seconds, linear, `repeatTimes` cycles (0 counts
    // as one), each restarting from `from`. `doWhenEveryRepeatFinish` runs at the end of
    // every cycle, `doWhenAllFinish` at the end of the last; then the ring hides at once
    // with its arc back at 360. Either action may be empty.
    void StartProgress(float duration, float from, float to, std::function<void()> doWhenAllFinish,
                       std::function<void()> doWhenEveryRepeatFinish, int repeatTimes);
    // Hides a shown ring early: the sweep stops, the arc goes back to 360 and the ring
    // shrinks away over 0.25 s. Does nothing while hidden.
    void EndProgress();

    float Arc() const { return arc_; }

    static void Reflect(engine::Fields<ProgressController>& f) {
        f.Add("spriteRenderer", &ProgressController::spriteRenderer);
    }

private:
    void SetArc(float degrees);
    float arc_ = ARC_REST;
    engine::Material* fillMaterial_ = nullptr;
};

}  // namespace game
