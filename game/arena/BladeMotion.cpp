#include "game/arena/BladeMotion.h"

#include <cmath>

namespace game {

void BladeMotion::Start() {
    restPosition_ = Node().LocalPosition();
    restRotation_ = Node().LocalRotation();
    startTime_ = Time().time;
}

void BladeMotion::Update() {
    if (period <= 0.0f) return;
    const double cycles = (Time().time - startTime_) / double(period) + double(phase);
    const float s = float(std::sin(2.0 * double(engine::PI) * cycles));
    if (mode == BladeMove::Slide) {
        Node().SetLocalPosition(restPosition_ + axis * (amplitude * s));
    } else {
        Node().SetLocalRotation(restRotation_ * engine::AngleAxis(amplitude * s, axis));
    }
}

}  // namespace game
