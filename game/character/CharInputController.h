#pragma once
// The player's fingers, read every frame of play (and only then). Two controls share
// the screen:
//   - the on-screen joystick (the object tagged "Joystick"): dragging it casts — the
//     character stands, charges the sphere and steers it; letting go releases it;
//   - touch steering anywhere: a held finger runs the character; sliding it sideways
//     picks the direction. The finger works a small virtual stick whose anchor trails
//     it: a slide of `touchWidthPercent` of the screen width is full deflection, and
//     once the finger is more than half that from the anchor, the anchor is dragged
//     to a quarter of the stick width behind it.
// The anchor is where the finger went down, even when its first slide arrives in the
// same frame. Before the first sideways slide (xAxis still 0) a held finger runs the
// way the character faces.
// Only the sign of xAxis matters for running; it is kept between touches. On a
// desktop, A/D and the left/right arrow keys steer as a finger held and slid fully
// that way would, whenever no finger (mouse button) is down.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/ui/Joystick.h"

namespace game {

class CharMovement;
class CharCaster;

class CharInputController final : public engine::Component {
public:
    // Width of the virtual stick, percent of the screen width.
    float touchWidthPercent = 5.0f;
    engine::Ref<CharMovement> movement;
    engine::Ref<CharCaster> caster;
    // The interface's joystick control (on the object tagged "Joystick"), none without one.
    engine::Ref<engine::ui::Joystick> joystick;
    // Whether this frame's touch steering runs the character.
    bool isTouching = false;
    // The last steering value, -1 to 1.
    float xAxis = 0.0f;
    // The virtual stick's anchor and the finger's last position, screen pixels.
    engine::Vec2 touchStartPosition{-1.0f, -1.0f};
    engine::Vec2 touchPosition{-1.0f, -1.0f};

    // Finds the movement and the caster on this object and the joystick by its tag.
    void Start() override;
    void Update() override;

    static void Reflect(engine::Fields<CharInputController>& f) {
        f.Add("touchWidthPercent", &CharInputController::touchWidthPercent);
    }

private:
    // Runs the virtual stick on the primary pointer (or the steering keys); returns
    // whether the character is to run.
    bool TouchSteering();
    // The joystick's horizontal and vertical values, exactly 0 while it is not dragged.
    engine::Vec2 JoystickAxes() const;
    // The level's flow, as this component sees it.
    static bool LevelInPlay();
};

}  // namespace game
