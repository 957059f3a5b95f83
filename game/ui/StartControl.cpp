#include "game/ui/StartControl.h"

#include "engine/ui/Button.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/ui/GUIManager.h"

namespace game {

bool StartControl::Accepting() {
    const GUIManager* ui = uiManager().Get();
    const GameplayManager* gm = gameplayManager().Get();
    return ui && gm && gm->gameState == GameState::MainMenu && ui->guiActiveState == UIState::MainMenu &&
           !ui->_isTransition;
}

void StartControl::Apply() {
    auto* button = GetComponent<engine::ui::Button>();
    if (!button) throw engine::MissingReference("the start control '" + Object().Name() + "' has no button");
    const bool on = Accepting();
    if (button->Interactable() != on) button->SetInteractable(on);
}

}  // namespace game
