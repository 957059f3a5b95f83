#pragma once
// The main menu's start control (a button over the whole screen bound to
// GameplayManager.StartGame) takes presses only while the main menu is up and still:
// a press that began in play, on the end of a level or under a dialog cannot turn
// into a start when it is released on the next main menu.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class StartControl final : public engine::Component {
public:
    // Whether a press now may start play: the game and the interface on the main menu,
    // with no entry running.
    static bool Accepting();

    void Start() override { Apply(); }
    // After the frame's work, so that the next frame's presses see the state it left.
    void LateUpdate() override { Apply(); }

    static void Reflect(engine::Fields<StartControl>&) {}

private:
    void Apply();
};

}  // namespace game
