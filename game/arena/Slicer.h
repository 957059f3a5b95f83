#pragma once
// A blade: a trigger volume that cuts every Sliceable it passes through, along the plane
// that holds the blade's line and the way the blade is moving.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class Slicer final : public engine::Component {
public:
    engine::Vec3 origin{0.0f, -1.0f, 0.0f};    // start of the blade's line, local space
    engine::Vec3 direction{0.0f, 1.0f, 0.0f};  // the blade's direction, local axes
    int curSliceId = 0;                        // id of the last cut this slicer started
    engine::Vec3 prevPos{0.0f};                // world position one frame earlier
    engine::Vec3 pos{0.0f};                    // world position this frame

    // World position of `origin`.
    engine::Vec3 GetOrigin() const;
    // `direction` normalised and turned into the world; zero when it has no length.
    engine::Vec3 GetDirection() const;
    // Which way the slicer moved over the last frame (unit length); zero when it stood still.
    engine::Vec3 GetMoveDirection() const;
    // A new slice id, kept in `curSliceId`.
    int GetNextSliceId();

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::Fields<Slicer>& f) {
        f.Add("origin", &Slicer::origin)
            .Add("direction", &Slicer::direction)
            .Add("curSliceId", &Slicer::curSliceId)
            .Add("prevPos", &Slicer::prevPos)
            .Add("pos", &Slicer::pos);
    }
};

}  // namespace game
