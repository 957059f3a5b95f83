#pragma once
// The yes/no dialog: an upper title, a header, an information text, a price with a coin
// icon beside it, and a positive and a negative button carrying the caller's actions.
// While it is open a backdrop dims the screen (black at 0.5) and takes every press
// outside the dialog, and the interface and the game are held in their LevelMenu states;
// closing it puts back the states found when it was created (GUIManager::PopUp creates
// it and records them at once, so a dialog closed within its first frame restores the
// right pair). A state that no longer reads LevelMenu at the close was changed by
// something else underneath (a level that ended by itself) and is left as it is.
//
// Its animations (the opening scale, the positive press's pulse and green flash) run
// on real time, so they play while the game clock is held.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameState.h"
#include "game/ui/CoinPositioner.h"
#include "game/core/UIState.h"

namespace game {

class PopUpController final : public engine::Component {
public:
    engine::Ref<engine::ui::Text> upperTitle, header, infoText, priceText;
    engine::Ref<engine::ui::Text> positiveButtonText, negativeButtonText;
    engine::Ref<CoinPositioner> myCoinIcon;
    engine::Ref<engine::ui::Button> positiveButton, negativeButton;
    UIState previousUiState = UIState::Preload;
    GameState previousGameState = GameState::MainMenu;
    // The background's colour when the dialog opened (the green flash returns to it).
    engine::Color defaultBgColor{1, 1, 1, 1};
    // The opening animation has been started.
    bool isOpen = false;
    // The full-screen backdrop under the dialog (made by GUIManager::PopUp): it dims the
    // screen and takes every press outside the dialog. Destroyed with the dialog.
    engine::Ref<engine::SceneObject> backdrop;

    // Records the background colour and the states to restore (called by
    // GUIManager::PopUp as it creates the dialog).
    void RecordOpening();
    // First frame: the opening click sounds and both states become LevelMenu.
    void Start() override;
    // Fills the dialog: the texts, the price in plain digits, the buttons' actions (only
    // this call's), the coin icon's place; the first fill scales the dialog in from 0.75.
    // The positive press pulses the info text, flashes the background green, plays
    // `desiredPositiveButtonSound` and runs `setPositiveButton`; the dialog stays. The
    // negative press runs `setNegativeButton` (when given) and closes the dialog.
    void UpdatePopUp(const std::string& setUpperTitle, const std::string& setHeader,
                     const std::string& setInfoText, int setPriceText,
                     std::function<void()> setPositiveButton,
                     std::function<void()> setNegativeButton = nullptr,
                     const std::string& setPositiveButtonText = "YES",
                     const std::string& setNegativeButtonText = "NO",
                     const std::string& desiredPositiveButtonSound = "Button");
    // Restores the states (each only while it still reads LevelMenu) and destroys the dialog.
    void ClosePopUp();
    void OnDestroy() override;

    static void Reflect(engine::Fields<PopUpController>& f) {
        f.Add("upperTitle", &PopUpController::upperTitle)
            .Add("header", &PopUpController::header)
            .Add("infoText", &PopUpController::infoText)
            .Add("priceText", &PopUpController::priceText)
            .Add("positiveButtonText", &PopUpController::positiveButtonText)
            .Add("negativeButtonText", &PopUpController::negativeButtonText)
            .Add("myCoinIcon", &PopUpController::myCoinIcon)
            .Add("positiveButton", &PopUpController::positiveButton)
            .Add("negativeButton", &PopUpController::negativeButton);
    }

private:
    engine::ui::Image& Background() const;
    bool recorded_ = false;
    bool closed_ = false;
};

}  // namespace game
