#pragma once
// The interface manager, on the root of the main scene's screen interface. It owns the
// interface state: which sections show in each state and in which order they leave and
// enter, the optional modules (sound switch, vibration switch, name field) with the
// switches' saved state, and the hand-over of a level's end to the end-level screen.
// The sections' bodies live in their own classes (LevelRowSection, LevelProgressSection,
// CoinCounterSection, FeedbackTexts, ControlsHintSection), built in Awake around this
// manager; the operations here forward to them. A section keeps the state only it uses
// (FeedbackTexts its two texts, their flags, the cheers and the fail texts,
// LevelProgressSection its object and game type, LevelRowSection its objects and box
// pictures, CoinCounterSection the counter's section, its parts and the player's node,
// ControlsHintSection its section, controller type and finger loop). The manager's own
// fields are private: those other parts read (the state, the transition flag, the open
// screens, the taken multiplier, the switches) through const accessors, and only this
// class writes them, through its named operations.
//
// SetUIState switches sections out and in; the entry of the section that comes in
// records the new state when it ends (the level row after its 0.25 s entry, the level
// progress section at once). While an entry runs `_isTransition` is set and further
// requests are ignored. The sections change `_isTransition` and `guiActiveState`
// only through BeginEntry and EndEntry.
//
// Delayed calls hold the manager through a Ref: one whose manager has gone does nothing.
//
// Scene contract (children of this object): "SafeArea" holding the sections "DIMBg",
// "ControllerSection", "LevelsSection", "CurrentLevelProgress" and "CollectibleSection",
// and "PopUpText" (a text). Sections start hidden; their pictures and texts start
// transparent, since entries only fade in what exits faded out.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ResourceFields.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/core/Screens.h"
#include "game/core/UIState.h"
#include "game/economy/RewardScreens.h"
#include "game/economy/RewardedContext.h"
#include "game/economy/ShopScreens.h"
#include "game/economy/ShopItem.h"
#include "game/ui/EndScreen.h"
#include "game/ui/SectionTypes.h"

namespace game {

enum class GameState : int32_t;
class EndLevelUIController;
class LevelRowSection;
class LevelProgressSection;
class CoinCounterSection;
class FeedbackTexts;
class ControlsHintSection;
class UITransition;
class PopUpController;

// The faces it registers (Screens for the flow, ShopScreens for the shop manager,
// RewardScreens for the reward flow) are the only way the game below the interface
// reaches it.
class GUIManager final : public engine::Component, public Screens, public ShopScreens, public RewardScreens {
public:
    // ---- constants ----------------------------------------------------------------------
    static constexpr int LevelCount = 5;           // boxes in the level row
    static constexpr int KeyLevelsDivider = 2;     // a key on every second box
    static constexpr bool BossLevelActive = true;  // the fifth box is a boss level (skull)
    static constexpr bool KeysLevelsActive = true;
    static constexpr float LevelsAnimDuration = 0.25f;  // seconds
    static constexpr float DimDuration = 0.25f;
    static constexpr float DimAmount = 0.5f;
    static constexpr float AddCollectibleAnimDuration = 1.25f;
    static constexpr float ControlSectionFadeInDuration = 0.5f;
    static constexpr float ControllerUiFingerSpeed = 1.0f;
    static constexpr float UiNotSpecificAnimDuration = 0.5f;
    static constexpr const char* ControllerUiTitle = "DRAG TO MOVE";
    static constexpr const char* LevelsSectionObjName = "LevelsSection";
    static constexpr const char* ControllerUiObjName = "ControllerSection";
    static constexpr const char* LevelProgressSectionObjName = "CurrentLevelProgress";
    static constexpr const char* CollectibleUiObjName = "CollectibleSection";
    static constexpr const char* DimObjBgName = "DIMBg";

    // The settings a switch stands for, wherever it is shown.
    enum class Setting { Sound, Music, Vibration, LeftHanded };

    // ---- what other parts of the game read (only this class writes it) ---------------------
    // The level number the sections show; refreshed from the saved level by every
    // accepted SetUIState.
    int CurrentLevel() const { return _currentLevel; }
    // The main camera's object (world positions are projected to the screen with it).
    engine::SceneObject* MainCamera() const { return _mainCamera.Get(); }
    // (Also ActiveUIState(), InTransition() and TakenMultiplier(), with the faces below.)
    // The open end-level screen, or none.
    EndLevelUIController* EndLevelScreen() const { return endLevelUi.Get(); }
    // The shown tap prompt, or none.
    engine::SceneObject* TapPrompt() const { return tapTapObj.Get(); }
    // The name field, once created.
    engine::SceneObject* NameField() const { return enterPlayerName.Get(); }
    // The main menu's switch of `setting` (sound and vibration only), once created.
    engine::ui::Button* SwitchButton(Setting setting) const;
    // The transition card on screen, or none.
    const game::UITransition* TransitionCard() const;

    // Registers in RootManager; fixes the frame rate (60, no vertical sync) and a render
    // resolution 720 pixels wide; finds the sections and builds their classes. A
    // missing child throws engine::MissingReference naming it.
    void Awake() override;
    // Loads the modules, enters the main menu and shows the saved coin balance.
    void Start() override;
    // Keeps the joystick and the shop button on the side the left-handed switch asks for
    // (the shop button is made in the shop's first frame, which may come after ours).
    void LateUpdate() override;

    // ---- the state machine -----------------------------------------------------------------
    // Switches the interface to `uiState`. Only the state matters except for the two
    // end-level states, whose arguments go to the end-level screen unchanged. Ignored
    // while a transition runs. Preload, LevelMenu and values outside the enum throw
    // std::out_of_range naming "uiState".
    void SetUIState(UIState uiState, bool delayBeforeTransition = false, int collectedCoinAmount = 1,
                    float multiplierAmount = 1.0f, const std::string& rewardedLoseText = "SKIP LEVEL?",
                    const std::string& interstitialLoseText = "RETRY", bool usingRewardSlider = true,
                    bool usingFillObject = true, float fillPercentStart = 0.0f, float fillPercentEnd = 0.2f,
                    std::optional<ShopItem> fillObject = std::nullopt) override;
    // The interface state (Preload until the first entry ends), and whether an entry
    // animation runs (state requests are ignored meanwhile).
    UIState ActiveUIState() const override { return guiActiveState; }
    bool InTransition() const override { return _isTransition; }
    // Sets both states with no section change and no check (pop-up dialogs).
    void UIStateOverride(UIState uistate, GameState gamestate);
    // Puts the name into the name field; a different text reaches the character's label
    // through the field's change listener.
    void SetPlayerName(const std::string& name) override;
    // The player's node, for the coin counter's icons that fly from the player.
    void SetPlayer(engine::Ref<engine::SceneNode> player) override;
    engine::ui::Slider* LevelProgressBar() const { return _levelProgressBar.Get(); }
    void LevelProgressBar(engine::Ref<engine::ui::Slider> bar) { _levelProgressBar = std::move(bar); }
    void GuiActiveState(bool activeState, engine::SceneObject& guiName) { guiName.SetActive(activeState); }
    // The module template under `key`; a key not in UIModules throws std::out_of_range
    // naming it.
    const engine::Template& Module(const std::string& key) const;
    bool HasModule(const std::string& key) const;
    // Leaves `key` out of the table, as a template that did not load is: its users then
    // fail as without it.
    void UnloadModule(const std::string& key);

    // ---- switches ----------------------------------------------------------------------------
    void HapticToggle();
    void MuteToggle();
    void UpdateHapticState(bool isActive);
    void UpdateAudioState(bool isActive);
    void UpdateHapticStateFromSave();
    void UpdateAudioStateFromSave();
    // The music switch ("music_muted"): off mutes the tracks and keeps the effects; the
    // sound switch silences both. The left-handed switch ("left_handed") puts the
    // joystick at the bottom left and the shop button at the right. Each is saved and
    // takes effect at once.
    void MusicToggle();
    void LeftHandedToggle();
    void UpdateMusicState(bool isActive);
    void UpdateLeftHandedState(bool isLeftHanded);
    void UpdateMusicStateFromSave();
    void UpdateLeftHandedStateFromSave();
    bool SettingOn(Setting setting) const;
    // A tap on a switch of `setting` (plays "Button" as the main menu's switches do).
    void ToggleSetting(Setting setting);
    // Another switch of `setting` (the pause dialog's), a button with children "On" and
    // "Off": it shows the setting now and follows every change, like the main menu's.
    void AddSwitchView(Setting setting, engine::ui::Button& button);

    // ---- sections ------------------------------------------------------------------------------
    // The level row (main menu) and the level progress section (play). Each entry and exit
    // does nothing when the section already is where it would take it.
    void InitLevelsSection();
    void KillLevelsSection();
    void InitLevelProgressSection();
    void KillLevelProgressSection();
    // A race position in the level progress section (GameType Race only).
    void UpdateRacingPos(int playerPos);
    // The dimming panel. DoDimBg calls `doOnComplete` when its fade ends.
    void DoDimBg(std::function<void()> doOnComplete = nullptr);
    void KillDimBg();
    // The steering hint of the main menu.
    void InitControlsSection();
    void KillControlsSection();
    // Rewinds every animation with that id to its start (delay included) and stops it.
    void KillObjAnimLoop(const std::string& animName);
    // The coin counter.
    void InitCollectibleSection();
    void KillCollectibleSection();
    // Shows a coin total at once (while the counter is shown).
    void UpdateCoinText(int amount = 0) override;
    // Counts `amountToAdd` onto the counter (after a delay, both 0.625 s at speed 1) and
    // flies `floatingIconAmount` coin icons to it from `fromPosition` (screen pixels) or,
    // with `centerPlayer`, from 100 px above the player's screen position. The coin
    // sound plays at the launch, and at every arrival when several icons fly. Each
    // duration is divided by `animSpeedMultiplier`. `textActive` changes nothing. A
    // counter that does not show a whole number throws std::invalid_argument (no icon
    // flies).
    void AddCollectibleToUI(int amountToAdd = 1, float iconSpreadFactor = 0.0f,
                            float animSpeedMultiplier = 1.0f, bool textActive = true,
                            bool centerPlayer = true, engine::Vec3 fromPosition = engine::Vec3(0.0f),
                            int floatingIconAmount = 1, bool skipFirstStep = true) override;
    // The counter's bump as an icon arrives: background and icon shrink back from 1.25.
    void CollectibleUpdatedAnim();
    // A rising "+N" beside a world point; further calls within 1.75 s add to it.
    void AddFloatingText(float amountToAdd, float textAnimDuration, engine::Vec3 textStartPos);
    void FloatingTextComplete();
    // A short cheer in the middle of the screen: `popText`, or one of the cheers of
    // FeedbackTexts::SuccessTexts, in an HTML colour ("#RRGGBB", "#RGB", with alpha, or a
    // colour name; anything else is fully transparent). Plain calls within the pop text's
    // 1 s change the text at once and push the exit back; `repeatAnim` plays the whole
    // entrance again.
    void PopText(std::optional<std::string> popText = std::nullopt, bool repeatAnim = false,
                 const std::string& textColor = "#FFFFFF");
    void KillPopText();
    // The floating amount and the pop text, with their state.
    const FeedbackTexts& Feedback() const;
    // The coin counter's parts.
    const CoinCounterSection& CoinCounter() const;
    // The level row of the main menu and the dimming panel.
    const LevelRowSection& LevelRow() const;
    // The level progress section of play.
    const LevelProgressSection& LevelProgress() const;
    // The steering hint of the main menu.
    const ControlsHintSection& ControlsHint() const;
    // The tap prompt (module "TapTap") in and out. Without that module InitTapTap throws
    // std::out_of_range.
    void InitTapTap();
    void KillTapTap();

    // ---- the shop screen ------------------------------------------------------------------------
    // While a shop screen is open: shows its tab again (hats when none) / redraws the
    // cell of `item` / shakes it. Without an open shop screen they do nothing.
    void UpdateShop() override;
    void UpdateSingleShopCell(const ShopItem& item) override;
    void TriggerShopCellNegativity(const ShopItem& item) override;
    // The interface's root object, where the shop makes its button and screen.
    engine::SceneObject& ScreenRoot() override { return Object(); }

    // ---- the enemy arrows ---------------------------------------------------------------------
    // The scene's pointer panel (PointerPanel::control) gets an arrow for the node / lets
    // all its arrows go; nothing without one.
    void RegisterArrowFor(engine::SceneNode* ownerObject, engine::Color color) override;
    void ResetPointerArrows() override;

    // ---- the dialog and the transition card -----------------------------------------------------
    // Shows `message` on the save warning line, above every screen (the end-level screen
    // and dialogs included); the empty text hides it. The shown text, empty when hidden.
    void ShowSaveWarning(std::string_view message);
    std::string SaveWarningShown() const;

    // Opens the yes/no dialog (module "UIPopUp") under this object over a full-screen
    // backdrop that dims the screen and takes every press outside the dialog, or refills
    // the one already open (without opening it again); see PopUpController.
    void PopUp(const std::string& setUpperTitle, const std::string& setHeader, const std::string& setInfoText,
               int setPriceText, std::function<void()> setPositiveButton,
               std::function<void()> setNegativeButton = nullptr,
               const std::string& setPositiveButtonText = "YES",
               const std::string& setNegativeButtonText = "NO",
               const std::string& desiredPositiveButtonSound = "Button");
    // Presses the negative button of an open dialog; nothing without one.
    void PopUpClose();
    // Whether a dialog is open, and the open dialog (none when closed).
    bool PopUpOpen() const { return activePopUp && !activePopUp->Destroyed(); }
    PopUpController* OpenPopUp() const;
    // The open dialog was closed without its buttons (the pause dialog's resume).
    void PopUpClosed() { activePopUp = nullptr; }
    // Shows the transition card (module "UITransition") over the interface for 4 s;
    // `callThisAfter` runs once its pictures have grown in (0.4 s). The header and the
    // middle line default to "LEVEL COMPLETED" and "Traveling to Next Island...".
    // While it is up a transparent backdrop under it takes every press, and the main
    // menu under it cannot start play.
    game::UITransition& UITransition(std::function<void()> callThisAfter,
                                     std::optional<std::string> worldName = std::nullopt,
                                     std::optional<std::string> levelNo = std::nullopt);
    // Whether a transition card is on screen.
    bool TransitionCardUp() const;
    // The island a level template belongs to (LevelCount templates each, in order), or
    // none past the named ones.
    std::optional<std::string> IslandOf(int32_t prefabLevel) const;
    // Whether winning saved level `finishedLevel` takes the player to another island:
    // the templates it and the next level build lie on different islands.
    bool ReachesNewIsland(int32_t finishedLevel) const;

    // ---- the end of a level ------------------------------------------------------------------
    // Two seconds after a win / a loss: opens the success / failure screen.
    void HandleWinInterface() override;
    void HandleLoseInterface() override;
    // The level ends after a reward: after a coin multiplication the extra coins fly
    // into the counter and the result goes to the level manager 1.8 s later (0.2 s when
    // the level gathered no coins), after any other reward 0.2 s later; then the level is
    // torn down. A claimed reward item adds no reward progress; a lost level's reward
    // (LoseBenefit) skips it: a loss, and the saved level moves on.
    void RewardedAdCompleted(RewardedContext context, bool isWin) override;
    // The level ends through the non-rewarded road: 0.2 s later the result goes to the
    // level manager and the level is torn down.
    void InterstitialAdCompleted(bool isWin) override;
    // What the success screen is opened with: the level's coins and multiplier and,
    // with a reward item, its fill from `progress` (percent) 20 points on, ending at
    // 1.0 from 80 % on (the claim); past 100 % it stands full. Without one, no fill.
    // The end-level screen's rewarded button took the slider's zone `multiplier`.
    void MultiplierTaken(float multiplier) { extraMultiplierAmount = multiplier; }
    float TakenMultiplier() const override { return extraMultiplierAmount; }
    static EndLevelRequest WinRequest(const std::optional<ShopItem>& rewardItem, int32_t progress,
                                      int collectedCoins, float winBonusCoinMultiplier);

    static void Reflect(engine::Fields<GUIManager>& f) {
        f.Add("endLevelUIPrefab", &GUIManager::endLevelUIPrefab)
            .Add("islandNames", &GUIManager::islandNames)
            .Method("HapticToggle", &GUIManager::HapticToggle)
            .Method("MuteToggle", &GUIManager::MuteToggle)
            .Method("MusicToggle", &GUIManager::MusicToggle)
            .Method("LeftHandedToggle", &GUIManager::LeftHandedToggle)
            .Method("InitCollectibleSection", &GUIManager::InitCollectibleSection)
            .Method("KillCollectibleSection", &GUIManager::KillCollectibleSection)
            .Method("CollectibleUpdatedAnim", &GUIManager::CollectibleUpdatedAnim)
            .Method("FloatingTextComplete", &GUIManager::FloatingTextComplete)
            .Method("KillPopText", &GUIManager::KillPopText)
            .Method("InitTapTap", &GUIManager::InitTapTap)
            .Method("KillTapTap", &GUIManager::KillTapTap);
    }

private:
    friend class LevelRowSection;
    friend class LevelProgressSection;

    // A section's class, built in Awake around this manager. A copy of the manager (a
    // template's clone) starts without one and builds its own in its Awake.
    template <class T>
    class Part {
    public:
        Part() = default;
        Part(const Part&) {}
        Part& operator=(const Part&) = delete;
        template <class... Args>
        void Build(GUIManager& ui, Args&&... args) {
            part_ = std::make_shared<T>(ui, std::forward<Args>(args)...);
        }
        T* operator->() const {
            if (!part_) throw engine::MissingReference("the interface manager has not been created yet");
            return part_.get();
        }

    private:
        std::shared_ptr<T> part_;
    };

    void LoadModules();
    void LoadModule(const char* key, const char* path);
    void MainMenuModules(bool init);
    // The one path of an entry animation: it begins (state requests are ignored from
    // here) and ends by recording the state it brought in.
    void BeginEntry();
    void EndEntry(UIState recorded);
    // Opens the end-level screen with the arguments of SetUIState.
    void EndLevelUI(const EndLevelRequest& request);
    void KillEndLevelUI();
    // The level's end once its result is reported: the open end-level screen tears the
    // level down and returns to the main menu (without one, the same here).
    void EndCurrentLevel();
    engine::ui::Button& CreateSwitch(const char* module, void (GUIManager::*onClick)());
    // A full-screen black picture under what is made next, taking every press; it fades
    // to `alpha` over DimDuration on real time.
    engine::SceneObject& Backdrop(const char* name, float alpha);
    static void ShowOnOff(engine::ui::Button& button, bool on);

    // Where a control stands in its parent, as the scene made it (the right-handed
    // layout), and the rectangle it was read from.
    struct Placement {
        engine::Ref<engine::ui::RectTransform> rect;
        engine::Vec2 anchorMin{0.0f}, anchorMax{0.0f}, pivot{0.0f}, anchoredPosition{0.0f};
    };
    void PlaceHanded(Placement& placement, engine::ui::RectTransform* rect);
    void ShowSwitchViews(Setting setting, bool on);
    // ---- state; the Part-named fields other parts read have accessors above ------------------
    int _currentLevel = 1;
    engine::Ref<engine::SceneObject> _mainCamera;
    bool _isTransition = false;
    UIState guiActiveState = UIState::Preload;
    engine::Ref<EndLevelUIController> endLevelUi;
    engine::Ref<engine::SceneObject> activePopUp;
    engine::Ref<engine::SceneObject> tapTapObj;
    engine::Ref<engine::SceneObject> enterPlayerName;
    // Interface modules by key, loaded at the first frame. A tap prompt that does not
    // load is logged and left out; the rest of the interface does not need it.
    std::map<std::string, engine::Res<engine::Template>> UIModules;
    float extraMultiplierAmount = 0.0f;
    bool isHapticOn = false;
    bool isAudioOn = false;
    bool isLeftHanded = false;
    engine::Ref<engine::ui::Button> hapticButton, muteButton;
    engine::Ref<game::UITransition> transitionCard;
    // The line over every screen that tells the player the game cannot save ("Can't
    // save: the disk is full"); found at creation when the scene has it ("SaveWarning").
    engine::Ref<engine::SceneObject> saveWarning;
    engine::Ref<engine::ui::Text> saveWarningText;
    // The end-level screen's template (scene data).
    engine::Res<engine::Template> endLevelUIPrefab;
    bool isMusicOn = true;
    // The islands' names, one for every LevelCount level templates in order (scene data).
    std::vector<std::string> islandNames{"Meadow", "Dunes", "Frost", "Ember"};
    // The on-screen joystick (the object tagged "Joystick" under "SafeArea"), when the
    // interface has one; hidden while an end-level screen is open.
    engine::Ref<engine::SceneObject> _joystick;
    Placement joystickPlace_, shopButtonPlace_;
    engine::Ref<engine::ui::Slider> _levelProgressBar;
    std::optional<bool> placedLeftHanded_;  // the layout last applied
    std::map<Setting, std::vector<engine::Ref<engine::ui::Button>>> switchViews_;

    Part<LevelRowSection> levelRow_;
    Part<LevelProgressSection> levelProgress_;
    Part<CoinCounterSection> coinCounter_;
    Part<FeedbackTexts> feedbackTexts_;
    Part<ControlsHintSection> controlsHint_;
};

}  // namespace game
