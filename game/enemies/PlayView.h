#pragma once
// The play view: what the play camera shows of the level in its regular framing (the
// character at its screen point, the camera at its offset, its field of view), whatever
// the camera shows at the moment (widened while casting, blending, shaking). Only an
// enemy inside it may begin a leap, so no attack comes from off the screen.
#include "engine/core/Math.h"

namespace game {

struct PlayFraming {
    engine::Vec3 followOffset{0.0f, 3.0f, -14.0f};  // camera position from the character
    engine::Vec2 screenPosition{0.5f, 0.42f};       // where the character sits on screen
    float fieldOfView = 50.0f;                      // vertical, degrees
};

// Where `point` lies in the viewport of `framing` centred on a character at `character`,
// for a screen of `aspect` (width over height): x and y from 0 to 1 across the view, z the
// depth in front of the camera (negative behind it).
engine::Vec3 PlayViewportPoint(const PlayFraming& framing, engine::Vec3 character, float aspect,
                               engine::Vec3 point);
// Whether `point` is on screen in that framing (in front of the camera, within the view).
bool InPlayView(const PlayFraming& framing, engine::Vec3 character, float aspect, engine::Vec3 point);

}  // namespace game
