/*
 * Turns drops in the watched health bar into a sound and into the opacity of one image. Each
 * Update first settles which bar to watch, then detects a hit, starts a flash if enough time has
 * passed, and lastly sets the opacity from the flash or the low-health pulse. Without the image
 * the sound and the flash count still work.
 */
#include "game/ui/HurtFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"

namespace game {

bool HurtFeedback::IsLowHealth(int32_t hp, int32_t maxHp, float share) {
    return hp > 0 && maxHp > 0 && float(hp) < float(maxHp) * share;
}

void HurtFeedback::Start() {
    image_ = GetComponent<engine::ui::Image>();
    if (image_) image_->color.a = 0.0f;
}

void HurtFeedback::Update() {
    const float dt = Time().deltaTime;
    now_ += dt;
    const GameplayManager* gm = RootManager::gameplayManager.Get();
    HPBarController* bar = gm && gm->player && gm->player->movement ? gm->player->movement->charHp.Get() : nullptr;
    if (bar != bar_.Get()) {
        // Another character (a new level): nothing to flash for yet.
        bar_ = bar;
        // Starting from the new bar's own health keeps the difference between two characters from
        // counting as a hit.
        lastHp_ = bar ? bar->currentHp : 0;
        pendingFlash_ = false;
        lastFlash_ = -1e9;
    }
    const bool playing = gm && gm->gameState == GameState::InGame;
    if (bar) {
        if (bar->currentHp < lastHp_) {
            if (AudioManager* audio = RootManager::audioManager.Get()) audio->PlaySfx("PlayerHurt", 1.0f, false, 0.5f);
            pendingFlash_ = true;
        }
        lastHp_ = bar->currentHp;
    }
    const double gap = maxFlashesPerSecond > 0.0f ? 1.0 / maxFlashesPerSecond : 0.0;
    // At 3 flashes a second, a hit 0.1 s after a flash waits until 0.333 s, and further hits
    // meanwhile merge into it. The small tolerance absorbs rounding in the summed time.
    if (pendingFlash_ && now_ - lastFlash_ >= gap - 1e-6) {
        pendingFlash_ = false;
        lastFlash_ = now_;
        ++flashes_;
    }
    lowHealth_ = playing && bar && IsLowHealth(bar->currentHp, bar->maxHp, lowHealthShare);
    pulsePhase_ = lowHealth_ ? pulsePhase_ + dt * pulseRate : 0.0f;

    float alpha = 0.0f;
    const double sinceFlash = now_ - lastFlash_;
    if (flashSeconds > 0.0f && sinceFlash < flashSeconds)
        alpha = flashAlpha * float(1.0 - sinceFlash / flashSeconds);
    if (lowHealth_) {
        const float wave = 0.5f - 0.5f * std::cos(pulsePhase_ * 2.0f * engine::PI);
        // The stronger of flash and pulse wins rather than their sum; at the defaults the pulse
        // swings between 0.112 and 0.32.
        alpha = std::max(alpha, pulseAlpha * (0.35f + 0.65f * wave));
    }
    if (image_) image_->color.a = alpha;
}

}  // namespace game
