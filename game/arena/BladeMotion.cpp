#include "game/arena/BladeMotion.h"

#include <cmath>

#include "engine/core/Scene.h"

namespace game {

void BladeMotion::Start() {
    restPosition_ = Node().LocalPosition();
    restRotation_ = Node().LocalRotation();
    startTime_ = Time().time;
    moving_ = startWithin <= 0.0f;
    Pose(double(phase));
}

void BladeMotion::Pose(double cycles) {
    const float s = float(std::sin(2.0 * double(engine::PI) * cycles));
    if (mode == BladeMove::Slide) {
        Node().SetLocalPosition(restPosition_ + axis * (amplitude * s));
    } else {
        Node().SetLocalRotation(restRotation_ * engine::AngleAxis(amplitude * s, axis));
    }
}

void BladeMotion::Update() {
    if (period <= 0.0f) return;
    if (!moving_) {
        const engine::SceneObject* player = Scene().FindWithTag("Player");
        if (!player || std::abs(player->Node().Position().x - Node().Position().x) > startWithin) return;
        moving_ = true;
        startTime_ = Time().time;
    }
    Pose((Time().time - startTime_) / double(period) + double(phase));
}

}  // namespace game
