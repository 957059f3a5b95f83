#pragma once
// What the player sees and hears when its character is hurt: the screen's edges flash
// red (a vignette, clear in the middle, so never a full-screen white) and "PlayerHurt"
// plays; flashes start at most `maxFlashesPerSecond` times a second however the hits
// come. While the character's health is under a third of its bar the edges pulse
// softly, slower than a flash, until the level ends.
//
// On the interface's full-screen "HurtFlash" picture; it watches the current
// character's health bar, so no attacker needs to know it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Image.h"

namespace game {

class HPBarController;

class HurtFeedback final : public engine::Component {
public:
    float flashAlpha = 0.6f;           // the edges' opacity at a flash's start
    float flashSeconds = 0.3f;         // a flash fades out over this
    float maxFlashesPerSecond = 3.0f;  // flashes start at least 1/this apart
    float lowHealthShare = 1.0f / 3.0f;
    float pulseAlpha = 0.32f;  // the low-health pulse's strongest
    float pulseRate = 1.1f;    // pulses a second

    void Start() override;
    void Update() override;

    // For tests and checks: flashes started so far, whether the warning shows now.
    int32_t FlashesStarted() const { return flashes_; }
    bool LowHealthShown() const { return lowHealth_; }
    // The share of the bar under which the warning shows, for a bar of `maxHp`.
    static bool IsLowHealth(int32_t hp, int32_t maxHp, float share);

    static void Reflect(engine::Fields<HurtFeedback>& f) {
        f.Add("flashAlpha", &HurtFeedback::flashAlpha)
            .Add("flashSeconds", &HurtFeedback::flashSeconds)
            .Add("maxFlashesPerSecond", &HurtFeedback::maxFlashesPerSecond)
            .Add("lowHealthShare", &HurtFeedback::lowHealthShare)
            .Add("pulseAlpha", &HurtFeedback::pulseAlpha)
            .Add("pulseRate", &HurtFeedback::pulseRate);
    }

private:
    engine::Ref<engine::ui::Image> image_;
    engine::Ref<HPBarController> bar_;  // the bar last watched
    int32_t lastHp_ = 0;
    double now_ = 0.0;                  // game time, seconds
    double lastFlash_ = -1e9;           // when the last flash started
    bool pendingFlash_ = false;         // a hit came too soon after a flash: flash when allowed
    float pulsePhase_ = 0.0f;
    bool lowHealth_ = false;
    int32_t flashes_ = 0;
};

}  // namespace game
