#pragma once
// The character's casting ability, as steering sees it: a cast starts and steers with
// CastTowards while the joystick is held and ends with EndCasting. This first form
// only keeps the casting state; the sphere, its growth and its burst come with the
// casting ability itself (activeKirbyAttack stays none until then).
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace game {

class CharCaster final : public engine::Component {
public:
    // The sphere's object while one exists.
    engine::Ref<engine::SceneObject> activeKirbyAttack;
    bool isCasting = false;
    // The joystick's last two axes, -1 to 1.
    engine::Vec2 castDirection{0.0f};

    // Starts the cast if none is running and steers it.
    void CastTowards(float xAxis, float yAxis);
    // Ends a running cast; does nothing when none runs.
    void EndCasting();

    static void Reflect(engine::Fields<CharCaster>&) {}
};

}  // namespace game
