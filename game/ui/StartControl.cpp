/*
 * Installs a press filter on the button beside it: Awake stores the static predicate, which reads
 * the live interface and gameplay managers at each call.
 */
#include "game/ui/StartControl.h"

#include "engine/ui/Button.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/ui/GUIManager.h"

namespace game {

bool StartControl::Accepting() {
    const GUIManager* ui = uiManager().Get();
    const GameplayManager* gm = gameplayManager().Get();
    // Both pointers are tested before either is read, so a missing manager refuses the press.
    return ui && gm && gm->gameState == GameState::MainMenu && ui->ActiveUIState() == UIState::MainMenu &&
           !ui->InTransition() && !ui->TransitionCardUp() && !ui->PopUpOpen();
}

void StartControl::Awake() {
    auto* button = GetComponent<engine::ui::Button>();
    if (!button) throw engine::MissingReference("the start control '" + Object().Name() + "' has no button");
    button->acceptsPress = &StartControl::Accepting;
}

}  // namespace game
