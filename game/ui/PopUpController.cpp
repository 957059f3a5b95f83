/*
 * Runs one dialog from opening to removal. UpdatePopUp fills in the texts, binds the two buttons
 * and plays the opening scale; Start records the interface and game states and then puts both into
 * LevelMenu; ClosePopUp gives them back and destroys the object. The tweens ignore the time scale,
 * so they also play while the game clock is stopped.
 */
#include "game/ui/PopUpController.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/ui/GUIManager.h"

namespace game {

engine::ui::Image& PopUpController::Background() const {
    if (auto* image = GetComponent<engine::ui::Image>()) return *image;
    throw engine::MissingReference("the dialog '" + Object().Name() + "' has no background image");
}

void PopUpController::RecordOpening() {
    // Only the first call counts: recording again after Start's override would save LevelMenu as
    // the state to return to.
    if (recorded_) return;
    recorded_ = true;
    defaultBgColor = Background().color;
    previousUiState = uiManager()->ActiveUIState();
    previousGameState = gameplayManager()->gameState;
}

void PopUpController::Start() {
    // A dialog closed before its Start must not push the states into LevelMenu, as nothing would
    // bring them back.
    if (closed_) return;
    audioManager()->PlaySfx("Button", 0.8f, false, 0.5f);
    RecordOpening();
    uiManager()->UIStateOverride(UIState::LevelMenu, GameState::LevelMenu);
}

void PopUpController::UpdatePopUp(const std::string& setUpperTitle, const std::string& setHeader,
                                  const std::string& setInfoText, int setPriceText,
                                  std::function<void()> setPositiveButton,
                                  std::function<void()> setNegativeButton,
                                  const std::string& setPositiveButtonText,
                                  const std::string& setNegativeButtonText,
                                  const std::string& desiredPositiveButtonSound) {
    upperTitle->SetText(setUpperTitle);
    header->SetText(setHeader);
    infoText->SetText(setInfoText);
    priceText->SetText(std::to_string(setPriceText));
    positiveButtonText->SetText(setPositiveButtonText);
    negativeButtonText->SetText(setNegativeButtonText);

    // Without this, a second UpdatePopUp would leave the earlier actions bound and one press would
    // run both.
    positiveButton->onClick.RemoveAllListeners();
    negativeButton->onClick.RemoveAllListeners();
    // The positive button does not close the dialog; its action has to. That action must be
    // callable, whereas the negative one may be empty. It runs last, so nothing here touches the
    // dialog after an action that closes it.
    positiveButton->onClick.AddListener(
        [this, action = std::move(setPositiveButton), sound = desiredPositiveButtonSound] {
            engine::TweenManager& tweens = Scene().Tweens();
            // A press during the last pulse starts from rest, so the text never stays enlarged.
            tweens.Kill(infoText->Node());
            infoText->Node().SetLocalScale(engine::Vec3(1.0f));
            tweens.Scale(infoText->Node(), 1.1f, 0.15f).SetLoops(2, engine::LoopType::Yoyo).SetUpdate(true);
            // Starting from the recorded colour, not the current one, keeps a press during the
            // flash from taking a greenish tint as the rest colour.
            engine::ui::TweenColor(tweens, Background(), engine::Color(0, 1, 0, 1), 0.25f)
                .From(defaultBgColor)
                .SetLoops(2, engine::LoopType::Yoyo)
                .SetUpdate(true);
            audioManager()->PlaySfx(sound, 1.0f, false, 0.5f);
            action();
        });
    negativeButton->onClick.AddListener([this, action = std::move(setNegativeButton)] {
        // The action runs before the close, so a state it sets is seen by ClosePopUp and kept.
        if (action) action();
        ClosePopUp();
    });

    myCoinIcon->UpdatePos();
    // Only the first call plays the opening; later ones just refresh the contents.
    if (!isOpen) {
        Scene()
            .Tweens()
            .Scale(Node(), 1.0f, 0.25f)
            .From(0.75f)
            .SetUpdate(true)
            .OnUpdate([icon = myCoinIcon] {
                // The tween holds its own reference to the icon, which may be gone before the
                // tween ends.
                if (icon) icon->UpdatePos();
            })
            .SetTarget(*this);
        isOpen = true;
    }
}

void PopUpController::ClosePopUp() {
    if (closed_) return;
    closed_ = true;
    audioManager()->PlaySfx("Button", 0.8f, false, 0.5f);
    GUIManager& ui = *uiManager();
    const UIState uiNow = ui.ActiveUIState();
    const GameState gameNow = gameplayManager()->gameState;
    // Each state is judged alone and restored only if it is still LevelMenu. If the interface has
    // moved to InGame meanwhile, it stays there while the game state can still go back.
    ui.UIStateOverride(uiNow == UIState::LevelMenu ? previousUiState : uiNow,
                       gameNow == GameState::LevelMenu ? previousGameState : gameNow);
    Scene().Destroy(Object());
}

void PopUpController::OnDestroy() {
    // The backdrop is a separate object, so it is removed here, however the dialog came to be
    // destroyed.
    if (backdrop && !backdrop->Destroyed()) Scene().Destroy(*backdrop);
    backdrop = nullptr;
}

}  // namespace game
