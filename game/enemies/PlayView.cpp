/*
 * Rebuilds the camera pose from the framing and character alone, then projects a point through it;
 * the view test reads only that result.
 */
#include "game/enemies/PlayView.h"

#include <cmath>

#include "engine/camera/VirtualCamera.h"

namespace game {

engine::Vec3 PlayViewportPoint(const PlayFraming& framing, engine::Vec3 character, float aspect,
                               engine::Vec3 point) {
    const engine::Vec3 eye = character + framing.followOffset;
    const engine::Quat turn = engine::AimRotation(eye, character, framing.screenPosition, framing.fieldOfView,
                                                  aspect, engine::QuatIdentity());
    const engine::Vec3 view = glm::inverse(turn) * (point - eye);
    const float t = std::tan(glm::radians(framing.fieldOfView) * 0.5f);
    // Keeps the divisions finite for a point level with the camera, while the raw z is still
    // returned.
    const float depth = std::abs(view.z) < 1e-6f ? 1e-6f : view.z;
    return {view.x / (depth * t * aspect) * 0.5f + 0.5f, view.y / (depth * t) * 0.5f + 0.5f, view.z};
}

bool InPlayView(const PlayFraming& framing, engine::Vec3 character, float aspect, engine::Vec3 point) {
    const engine::Vec3 v = PlayViewportPoint(framing, character, aspect, point);
    // Behind the camera x and y can still land in range: view (0, 0, -5) gives 0.5, 0.5.
    return v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

}  // namespace game
