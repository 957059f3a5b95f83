#pragma once
// The warning marker a jump attack puts where the enemy will land: a warning sign that
// trembles for as long as the zone lives, over a ground circle and a cylinder that grow
// for `duration` seconds (the enemy sets it to its wind-up plus flight before the
// zone's first frame). The zone never ends on its own: its enemy destroys it.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class DamageZoneController final : public engine::Component {
public:
    engine::Ref<engine::SceneNode> warningSign;
    engine::Ref<engine::SceneNode> groundCircle;
    engine::Ref<engine::SceneNode> groundCyl;
    float duration = 3.0f;

    void Start() override;

    static void Reflect(engine::Fields<DamageZoneController>& f) {
        f.Add("warningSign", &DamageZoneController::warningSign)
            .Add("groundCircle", &DamageZoneController::groundCircle)
            .Add("groundCyl", &DamageZoneController::groundCyl)
            .Add("duration", &DamageZoneController::duration);
    }
};

}  // namespace game
