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
        // The player is looked up again only once the one found is gone or inactive: a
        // scene search every frame for every waiting blade showed in the frame's cost.
        if (!player_ || !player_->ActiveInHierarchy()) {
            engine::SceneObject* found = Scene().FindWithTag("Player");
            player_ = found ? engine::Ref<engine::SceneObject>(*found) : engine::Ref<engine::SceneObject>();
        }
        if (!player_ || std::abs(player_->Node().Position().x - Node().Position().x) > startWithin) return;
        moving_ = true;
        startTime_ = Time().time;
    }
    Pose((Time().time - startTime_) / double(period) + double(phase));
}

}  // namespace game
