#pragma once
// The interface manager, on the root of the main scene's screen interface. It owns the
// interface state: which sections show in each state, in which order they leave and
// enter, the optional modules (sound switch, vibration switch, name field) and the
// hand-over of a level's end to the end-level screen.
//
// SetUIState switches sections out and in; the entry of the section that comes in
// records the new state when it ends. While an entry runs `_isTransition` is set and
// further requests are ignored.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "game/economy/ShopItem.h"
#include "game/ui/UIState.h"

namespace game {

enum class GameState : int32_t;

class GUIManager final : public engine::Component {
public:
    // The level number the sections show; refreshed from the saved level by every
    // accepted SetUIState.
    int _currentLevel = 1;
    // The player's node, set when a character is built.
    engine::Ref<engine::SceneNode> _playerTransform;
    // An entry animation runs: state requests are ignored.
    bool _isTransition = false;
    UIState guiActiveState = UIState::Preload;
    game::GameType GameType = game::GameType::None;
    game::ControllerType ControllerType = game::ControllerType::DragSideWays;
    // The multiplier taken on the end-level slider.
    float extraMultiplierAmount = 0.0f;
    bool isHapticOn = false;
    bool isAudioOn = false;

    void Awake() override;
    void Start() override;

    // Switches the interface to `uiState`. Only the state matters except for the two
    // end-level states, whose arguments go to the end-level screen unchanged. Preload,
    // LevelMenu and values outside the enum throw std::out_of_range.
    void SetUIState(UIState uiState, bool delayBeforeTransition = false, int collectedCoinAmount = 1,
                    float multiplierAmount = 1.0f, const std::string& rewardedLoseText = "SKIP LEVEL?",
                    const std::string& interstitialLoseText = "RETRY", bool usingRewardSlider = true,
                    bool usingFillObject = true, float fillPercentStart = 0.0f, float fillPercentEnd = 0.2f,
                    std::optional<ShopItem> fillObject = std::nullopt);
    // Sets both states with no section change and no check (pop-up dialogs).
    void UIStateOverride(UIState uistate, GameState gamestate);
    void SetPlayerName(const std::string& name);
    void SetPlayer(engine::Ref<engine::SceneNode> player) { _playerTransform = std::move(player); }

    // Two seconds after a win / a loss: opens the success / failure screen.
    void HandleWinInterface();
    void HandleLoseInterface();
    // The level ends through the non-rewarded road: 0.2 s later the result goes to the
    // level manager and the level is torn down.
    void InterstitialAdCompleted(bool isWin);

    static void Reflect(engine::Fields<GUIManager>&) {}

private:
    enum class EndScreenType { Success, Fail };
    void EndLevelUI(EndScreenType screenType);
    void KillEndLevelUI();
    void EndCurrentLevel();
};

}  // namespace game
