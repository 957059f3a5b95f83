#pragma once
// The main menu's start control (a button over the whole screen bound to
// GameplayManager.StartGame) counts only presses that begin while the main menu is up
// and still: a press that began in play, on the end of a level, under a dialog or under
// a transition card does not turn into a start when it is released on the next main menu.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class StartControl final : public engine::Component {
public:
    // Whether a press now may start play: the game and the interface on the main menu,
    // with no entry running, no transition card and no dialog up.
    static bool Accepting();

    // Tells the button on the same object which presses count.
    void Awake() override;

    static void Reflect(engine::Fields<StartControl>&) {}
};

}  // namespace game
