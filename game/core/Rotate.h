#pragma once
// Spins its object about its own axes at a constant rate.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class Rotate final : public engine::Component {
public:
    float speed = 1.0f;
    // Degrees per second about the object's own X, Y and Z at speed 1.
    engine::Vec3 eulerAngles{0.0f};

    void Update() override;

    static void Reflect(engine::Fields<Rotate>& f) {
        f.Add("speed", &Rotate::speed).Add("eulerAngles", &Rotate::eulerAngles);
    }
};

}  // namespace game
