#pragma once
// The pause: Escape (the phone's back key), or the small pause button in a corner while
// playing, opens the dialog "PAUSED" / "Quit the game?" with "RESUME" (the positive,
// green action) and "QUIT". While it is open its backdrop dims the game and takes every
// press outside the dialog, the game clock stands still (time scale 0; the dialog
// animates on real time) and the game and the interface are held in their LevelMenu
// states; Escape again or "RESUME" closes it and the clock runs on. "QUIT" ends the run
// as a stop signal does (everything is saved already). It opens on the main menu and in
// play, never over the end of a level or while a screen comes in. With the shop open,
// Escape closes the shop instead. The dialog also holds the settings: sound, music,
// vibration and the left-handed layout, each saved and applied at the tap, and in step
// with the main menu's own sound and vibration switches.
//
// On the interface root, beside GUIManager; the pause button is created under
// "SafeArea" from `pauseButtonPrefab`.
#include <functional>

#include "engine/core/Component.h"
#include "engine/assets/ResourceFields.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"

namespace game {

class PauseController final : public engine::Component {
public:
    static constexpr const char* Title = "PAUSED";
    static constexpr const char* Question = "Quit the game?";
    static constexpr const char* Info = "Your progress is saved.";

    engine::Res<engine::Template> pauseButtonPrefab;
    // The dialog's settings row: buttons "Sound", "Music", "Vibration" and "LeftHanded",
    // each with children "On" and "Off" (none: the dialog shows no settings).
    engine::Res<engine::Template> settingsPrefab;
    // What "QUIT" does: asks the main loop to stop (as SIGTERM would).
    std::function<void()> quit;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Whether the pause could open now (main menu or play, no dialog, no screen coming in).
    bool CanPause() const;
    // Opens the dialog and stops the clock; does nothing when it cannot.
    void Pause();
    // Closes the dialog (as "RESUME" does) and lets the clock run again. Close the pause
    // with this, not GUIManager::PopUpClose: that presses the dialog's negative button,
    // which is "QUIT".
    void Resume();
    bool Paused() const { return paused_; }
    // The open dialog's settings row, or nullptr.
    engine::SceneObject* Settings() const { return settings_.Get(); }
    engine::ui::Button* PauseButton() const { return pauseButton_.Get(); }

    static void Reflect(engine::Fields<PauseController>& f) {
        f.Add("pauseButtonPrefab", &PauseController::pauseButtonPrefab)
            .Add("settingsPrefab", &PauseController::settingsPrefab);
    }

private:
    void RestoreClock();
    bool paused_ = false;
    float heldTimeScale_ = 1.0f;
    engine::Ref<engine::ui::Button> pauseButton_;
    engine::Ref<engine::SceneObject> settings_;
};

}  // namespace game
