#pragma once
// Moves a blade to and fro on the game clock: sliding along `axis` by up to `amplitude`
// units, or swinging about `axis` (through the object's origin, its pivot) by up to
// `amplitude` degrees, `period` seconds a full cycle. `phase` (0..1) offsets the cycle,
// so that blades side by side need not move together. With `startWithin` above 0 the
// blade holds still at its `phase` until the player comes within that many units of it
// along X, so that it springs as the runner nears, not while nobody is there.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace game {

enum class BladeMove : int { Slide = 0, Swing = 1 };

class BladeMotion final : public engine::Component {
public:
    BladeMove mode = BladeMove::Slide;
    engine::Vec3 axis{1.0f, 0.0f, 0.0f};
    float amplitude = 1.0f;
    float period = 2.0f;
    float phase = 0.0f;
    float startWithin = 0.0f;

    void Start() override;
    void Update() override;

    static void Reflect(engine::Fields<BladeMotion>& f) {
        f.Add("mode", &BladeMotion::mode)
            .Add("axis", &BladeMotion::axis)
            .Add("amplitude", &BladeMotion::amplitude)
            .Add("period", &BladeMotion::period)
            .Add("phase", &BladeMotion::phase)
            .Add("startWithin", &BladeMotion::startWithin);
    }

    bool Moving() const { return moving_; }

private:
    void Pose(double cycles);
    bool moving_ = false;
    engine::Ref<engine::SceneObject> player_;
    engine::Vec3 restPosition_{0.0f};
    engine::Quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    double startTime_ = 0.0;
};

}  // namespace game

ORB_ENUM_NAMES(game::BladeMove, {"Slide", game::BladeMove::Slide}, {"Swing", game::BladeMove::Swing});
