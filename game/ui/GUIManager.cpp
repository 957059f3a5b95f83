/*
 * Drives the interface as a state machine: SetUIState tears down what the old state showed, then
 * builds what the new one needs, at once or after a short delay. Awake finds the scene's objects
 * and hands them to section objects, to which many methods here simply forward; Start loads the
 * templates and opens the main menu. Switches, dialog, transition card and end-level screen are
 * made from templates when first needed. At the end of a level the result is reported first, then
 * the end-level screen is left and the main menu comes back. Work that waits on a timer holds a
 * reference to the interface and gives up when it has gone.
 */
#include "game/ui/GUIManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/AudioManager.h"
#include "game/character/NameController.h"
#include "game/core/AnimationManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"
#include "game/economy/BestAdManager.h"
#include "game/economy/ShopManager.h"
#include "game/economy/ShopUIController.h"
#include "game/ui/CoinCounterSection.h"
#include "game/ui/ControlsHintSection.h"
#include "game/ui/EndLevelUIController.h"
#include "game/ui/FeedbackTexts.h"
#include "game/ui/LevelProgressSection.h"
#include "game/ui/LevelRowSection.h"
#include "game/ui/PointerPanel.h"
#include "game/ui/PopUpController.h"
#include "game/ui/UITransition.h"
#include "game/ui/UiLookup.h"

namespace game {

using engine::SceneObject;
using engine::ui::Text;
using namespace ui_lookup;

// ---- creation and first frame -------------------------------------------------------------

void GUIManager::Awake() {
    // These registrations let the rest of the game reach the interface, either whole or through
    // one of its three narrower faces. The narrower references carry this object's life token
    // along with the pointer.
    RootManager::uiManager = this;
    RootManager::screens = engine::Ref<Screens>(this, LifeToken());
    RootManager::shopScreens = engine::Ref<ShopScreens>(this, LifeToken());
    RootManager::rewardScreens = engine::Ref<RewardScreens>(this, LifeToken());
    auto& screen = Scene().Service<engine::Screen>();
    // Both sizes are read before SetResolution changes them, since the new height keeps their
    // ratio: a screen 1080 wide and 2160 high becomes 720 by 1440.
    const int height = screen.Height();
    const int width = screen.Width();
    screen.SetVSyncCount(0);
    screen.SetTargetFrameRate(60);
    screen.SetResolution(720, int(float(height) / float(width) * 720.0f), true);

    // Child throws when the name is missing, so the parts fetched with it are required. The
    // floating amount, the save warning and the joystick are looked up with Find and may be
    // absent; their users test for that.
    SceneObject& safeArea = Child(Object(), "SafeArea");
    _mainCamera = Scene().FindWithTag("MainCamera");
    LevelRowSection::Objects levelRow;
    levelRow.completedSprite = ResourceLoader::Load<engine::ui::Sprite>("Canvas/levelCompleted");
    levelRow.nextSprite = ResourceLoader::Load<engine::ui::Sprite>("Canvas/levelNext");
    levelRow.currentSprite = ResourceLoader::Load<engine::ui::Sprite>("Canvas/levelCurrent");
    levelRow.dimPanel = &Child(safeArea, DimObjBgName);
    engine::Ref<SceneObject> controlsHint = &Child(safeArea, ControllerUiObjName);
    levelRow.row = &Child(safeArea, LevelsSectionObjName);
    engine::Ref<Text> popupText = &ComponentOf<Text>(Child(Object(), "PopUpText"), "text");
    engine::Ref<SceneObject> levelProgressSection = &Child(safeArea, LevelProgressSectionObjName);
    _levelProgressBar = levelProgressSection->GetComponentInChildren<engine::ui::Slider>(true);
    SceneObject& collectibleUi = Child(safeArea, CollectibleUiObjName);
    CoinCounterSection::Objects coinCounter;
    coinCounter.section = &collectibleUi;
    coinCounter.background = &Child(collectibleUi, "CollectibleBG");
    coinCounter.text = &Child(collectibleUi, "CollectibleText");
    coinCounter.icon = &Child(collectibleUi, "CollectibleIcon");
    // The floating "+N" under the counter (only the floating amount needs it).
    engine::Ref<SceneObject> collectedAmountText = collectibleUi.Find("CollectedAmountText");
    if (SceneObject* warning = Object().Find("SaveWarning")) {
        saveWarning = warning;
        saveWarningText = &ui_lookup::TextIn(*warning);
    }
    _joystick = safeArea.Find("Joystick");

    // The sections take over the objects gathered above, and the local variables are empty
    // afterwards. Nothing is shown yet; that begins with SetUIState in Start.
    levelRow_.Build(*this, std::move(levelRow));
    levelProgress_.Build(*this, std::move(levelProgressSection));
    coinCounter_.Build(*this, std::move(coinCounter));
    feedbackTexts_.Build(*this, std::move(popupText), std::move(collectedAmountText));
    controlsHint_.Build(*this, std::move(controlsHint));
}

// This accessor and the four after it need Awake to have built the sections.
const FeedbackTexts& GUIManager::Feedback() const {
    return *feedbackTexts_.operator->();
}

const CoinCounterSection& GUIManager::CoinCounter() const {
    return *coinCounter_.operator->();
}

const LevelRowSection& GUIManager::LevelRow() const {
    return *levelRow_.operator->();
}

const LevelProgressSection& GUIManager::LevelProgress() const {
    return *levelProgress_.operator->();
}

const ControlsHintSection& GUIManager::ControlsHint() const {
    return *controlsHint_.operator->();
}

void GUIManager::SetPlayer(engine::Ref<engine::SceneNode> player) {
    coinCounter_->SetPlayer(std::move(player));
}

// Sound and vibration have a button of their own on the main menu, null until MainMenuModules
// makes it. Music and left-handed have none and are drawn only on buttons registered through
// AddSwitchView.
engine::ui::Button* GUIManager::SwitchButton(Setting setting) const {
    switch (setting) {
        case Setting::Sound:
            return muteButton.Get();
        case Setting::Vibration:
            return hapticButton.Get();
        case Setting::Music:
        case Setting::LeftHanded:
            break;
    }
    return nullptr;
}

const game::UITransition* GUIManager::TransitionCard() const {
    return TransitionCardUp() ? transitionCard.Get() : nullptr;
}

PopUpController* GUIManager::OpenPopUp() const {
    return PopUpOpen() ? activePopUp->GetComponent<PopUpController>() : nullptr;
}

// An empty message hides the line. The same message while it is up changes nothing, so a caller
// may repeat it freely; a new message also brings the line to the front again.
void GUIManager::ShowSaveWarning(std::string_view message) {
    if (!saveWarning || !saveWarningText) return;
    SceneObject& line = *saveWarning;
    if (message.empty()) {
        if (line.ActiveSelf()) line.SetActive(false);
        return;
    }
    if (line.ActiveSelf() && saveWarningText->GetText() == message) return;
    saveWarningText->SetText(std::string(message));
    line.SetActive(true);
    line.Node().SetAsLastSibling();  // over screens opened after it
}

// An empty result stands for a hidden warning as well as for a scene without one.
std::string GUIManager::SaveWarningShown() const {
    if (!saveWarning || !saveWarningText || !saveWarning->ActiveSelf()) return {};
    return saveWarningText->GetText();
}

void GUIManager::Start() {
    // The templates have to be in the table before the main menu opens, because the menu makes its
    // switches from them.
    LoadModules();
    SetUIState(UIState::MainMenu);
    UpdateCoinText(PlayerPreferences::Instance().coins);
}

// The same settings decide in MainMenuModules which switches are made, so a template asked for
// there has been loaded here. Apart from the tap prompt, a template that fails to load lets its
// exception out and stops the start.
void GUIManager::LoadModules() {
    const GameSettings& s = *gameplayManager()->GameSettings;
    if (s.UsingMute) LoadModule("MuteButton", "Prefabs/UI/MuteButton");
    if (s.UsingHaptic) LoadModule("HapticButton", "Prefabs/UI/HapticButton");
    if (s.UsingPlayerNames) LoadModule("EnterPlayerName", "Prefabs/UI/EnterName");
    // Only the tap prompt itself depends on its template: a broken one stays out of the
    // table (InitTapTap then fails) and the interface goes on to the main menu.
    try {
        LoadModule("TapTap", "Prefabs/UI/TapTap");
    } catch (const std::exception& e) {
        engine::Log::Error(
            "the tap prompt \"Prefabs/UI/TapTap\" did not load, the interface goes on without it: {}",
            e.what());
    }
    LoadModule("UIPopUp", "Prefabs/UI/PopUp");
    LoadModule("UITransition", "Prefabs/UI/Transition");
}

void GUIManager::LoadModule(const char* key, const char* path) {
    // The right side runs first, so a load that throws leaves no entry under the key.
    UIModules[key] = ResourceLoader::LoadPrefab(path);
}

// Throws for an unknown key and for an entry without a template, so callers get a usable reference
// or an exception, never an empty one.
const engine::Template& GUIManager::Module(const std::string& key) const {
    auto found = UIModules.find(key);
    if (found == UIModules.end() || !found->second)
        throw std::out_of_range("the interface has no module '" + key + "'");
    return *found->second;
}

bool GUIManager::HasModule(const std::string& key) const {
    // Tests the key alone; Module also asks for a template behind it.
    return UIModules.contains(key);
}

void GUIManager::UnloadModule(const std::string& key) {
    // An unknown key is ignored. After this, Module throws for the key until LoadModule fills it
    // again; objects already made from the template are not touched here.
    UIModules.erase(key);
}

// ---- the state machine ----------------------------------------------------------------------

void GUIManager::SetUIState(UIState uiState, bool delayBeforeTransition, int collectedCoinAmount,
                            float multiplierAmount, const std::string& rewardedLoseText,
                            const std::string& interstitialLoseText, bool usingRewardSlider,
                            bool usingFillObject, float fillPercentStart, float fillPercentEnd,
                            std::optional<ShopItem> fillObject) {
    // A request during an entry is dropped, not queued: between BeginEntry and EndEntry the caller
    // gets no new state and no error.
    if (_isTransition) return;
    _currentLevel = PlayerPreferences::Instance().GetLevel();
    // Moves the reward item out of the parameter, so it may run once per call; the switch below
    // takes a single case and keeps to that.
    auto endLevel = [&](EndScreen screenType) {
        return EndLevelRequest{screenType,           collectedCoinAmount,  multiplierAmount, rewardedLoseText,
                               interstitialLoseText, usingRewardSlider,    usingFillObject,  fillPercentStart,
                               fillPercentEnd,       std::move(fillObject)};
    };
    // Holds the second half of a change, the building of the new state. The cases tear down at
    // once and leave the building to the end of the method. The two end-level cases build directly
    // and leave this empty.
    std::function<void()> followUp;
    switch (uiState) {
        case UIState::MainMenu:
            audioManager()->OnMainMenu();
            KillLevelProgressSection();
            KillEndLevelUI();
            // Holds a reference and not a bare pointer, because the follow-up may run 0.25 s
            // later, when the interface may have been destroyed.
            followUp = [self = engine::Ref<GUIManager>(this)] {
                if (!self) return;
                self->MainMenuModules(true);
                self->InitLevelsSection();
                self->InitControlsSection();
                self->InitCollectibleSection();
            };
            break;
        case UIState::InGame:
            // Passing false hides the menu's switches and does not destroy them, so the next main
            // menu shows the same objects again.
            MainMenuModules(false);
            KillLevelsSection();
            KillControlsSection();
            KillEndLevelUI();
            followUp = [self = engine::Ref<GUIManager>(this)] {
                if (!self) return;
                self->InitCollectibleSection();
                self->InitLevelProgressSection();
            };
            break;
        case UIState::FailLevel:
            KillLevelProgressSection();
            EndLevelUI(endLevel(EndScreen::Fail));
            break;
        case UIState::SuccessLevel:
            KillLevelProgressSection();
            EndLevelUI(endLevel(EndScreen::Success));
            break;
        default:
            // An unknown state is reported before any section has been touched.
            OutOfRange("uiState", int(uiState));
    }
    if (!followUp) return;
    // With the delay, the old sections start leaving now and the new ones come in 0.25 s later;
    // without it both happen within this call.
    if (delayBeforeTransition)
        animManager()->CallAfter(followUp, 0.25f);
    else
        followUp();
}

void GUIManager::BeginEntry() {
    // From here until EndEntry, SetUIState ignores every request. An entry that begins must
    // therefore also end, or the interface stays in its state.
    _isTransition = true;
}

void GUIManager::EndEntry(UIState recorded) {
    // Opens SetUIState again and records the state that has been reached. SetUIState does not
    // write guiActiveState itself.
    _isTransition = false;
    guiActiveState = recorded;
}

// Writes both states directly: nothing is shown, hidden or torn down, and a running entry does not
// hold it back.
void GUIManager::UIStateOverride(UIState uistate, GameState gamestate) {
    gameplayManager()->gameState = gamestate;
    guiActiveState = uistate;
}

void GUIManager::SetPlayerName(const std::string& name) {
    // The name field exists once MainMenuModules has run with UsingPlayerNames on; this must not
    // be called before.
    ComponentOf<engine::ui::InputField>(*enterPlayerName, "input field").SetText(name);
}

// ---- modules and switches -------------------------------------------------------------------

engine::ui::Button& GUIManager::CreateSwitch(const char* module, void (GUIManager::*onClick)()) {
    // The handler comes as a pointer to a member function, so one helper serves both switches. It
    // adds a listener on each call, which is why MainMenuModules calls it only while the button
    // does not exist yet.
    SceneObject& o = Scene().Instantiate(Module(module), &Object());
    auto& button = ComponentOf<engine::ui::Button>(o, "button");
    button.onClick.AddListener([this, onClick] { (this->*onClick)(); });
    return button;
}

// Makes each piece on the first call, whatever `init` says, and afterwards only shows or hides it.
// A first call with false therefore leaves the pieces made but hidden.
void GUIManager::MainMenuModules(bool init) {
    const GameSettings& s = *gameplayManager()->GameSettings;
    if (s.UsingHaptic) {
        if (!hapticButton) hapticButton = &CreateSwitch("HapticButton", &GUIManager::HapticToggle);
        hapticButton->Object().SetActive(init);
        // Comes after the button is made, since this draws its On or Off picture.
        UpdateHapticStateFromSave();
    }
    if (s.UsingMute) {
        if (!muteButton) muteButton = &CreateSwitch("MuteButton", &GUIManager::MuteToggle);
        muteButton->Object().SetActive(init);
        UpdateAudioStateFromSave();
    }
    if (s.UsingPlayerNames) {
        if (!enterPlayerName) {
            SceneObject& o = Scene().Instantiate(Module("EnterPlayerName"), &Object());
            enterPlayerName = &o;
            ComponentOf<engine::ui::InputField>(o, "input field")
                .onValueChanged.AddListener([](const std::string& text) {
                    // The label shows the name and saves it; with no character built the
                    // name is still saved, so nothing typed is lost.
                    GameplayManager& gm = *gameplayManager();
                    if (gm.player && gm.player->name)
                        gm.player->name->SetName(text, true);
                    else
                        PlayerPreferences::Instance().UpdatePlayerName(text);
                });
        }
        enterPlayerName->SetActive(init);
    }
    // Music and left-handed play have no button here and no setting that turns them off, so their
    // saved states are applied on every call.
    UpdateMusicStateFromSave();
    UpdateLeftHandedStateFromSave();
    ShopManager& shop = *shopManager();
    if (shop.shopActive && shop.shopButton) shop.shopButton->Object().SetActive(init);
}

void GUIManager::ShowOnOff(engine::ui::Button& button, bool on) {
    // A switch template needs both children, "On" and "Off"; exactly one of them is active
    // afterwards.
    Child(button.Object(), "On").SetActive(on);
    Child(button.Object(), "Off").SetActive(!on);
}

void GUIManager::HapticToggle() {
    UpdateHapticState(!isHapticOn);
    audioManager()->PlaySfx("Button", 1.0f, false, 0.5f);
}

void GUIManager::MuteToggle() {
    // The click sounds after the new volume is set: silent when the sound was just switched off.
    UpdateAudioState(!isAudioOn);
    audioManager()->PlaySfx("Button", 1.0f, false, 0.5f);
}

// Brings everything that knows the setting into step: the menu's button, the registered views, the
// flag here, the gameplay flag and the save. The save keeps the muted state, so the value is
// inverted: switched on is saved as false.
void GUIManager::UpdateHapticState(bool isActive) {
    if (hapticButton) ShowOnOff(*hapticButton, isActive);
    ShowSwitchViews(Setting::Vibration, isActive);
    isHapticOn = isActive;
    gameplayManager()->isHapticsEnabled = isActive;
    PlayerPreferences::Instance().SaveHapticState(!isActive);
}

void GUIManager::UpdateAudioState(bool isActive) {
    if (muteButton) ShowOnOff(*muteButton, isActive);
    ShowSwitchViews(Setting::Sound, isActive);
    isAudioOn = isActive;
    // Sound off turns the listener down to 0 and stops nothing, so switching it on again needs no
    // restart.
    Scene().Audio().SetListenerVolume(isActive ? 1.0f : 0.0f);
    PlayerPreferences::Instance().SaveSoundState(!isActive);
}

void GUIManager::UpdateHapticStateFromSave() {
    // Inverts the saved muted flag, and UpdateHapticState inverts it back when saving: muted true
    // becomes active false and is stored as true again. Applying the save leaves it unchanged.
    UpdateHapticState(!PlayerPreferences::Instance().IsHapticMuted());
}

void GUIManager::UpdateAudioStateFromSave() {
    UpdateAudioState(!PlayerPreferences::Instance().IsSoundMuted());
}

void GUIManager::MusicToggle() {
    UpdateMusicState(!isMusicOn);
    audioManager()->PlaySfx("Button", 1.0f, false, 0.5f);
}

void GUIManager::LeftHandedToggle() {
    UpdateLeftHandedState(!isLeftHanded);
    audioManager()->PlaySfx("Button", 1.0f, false, 0.5f);
}

// Music goes through the audio manager and not the listener volume, so it can be off while the
// other sounds stay audible.
void GUIManager::UpdateMusicState(bool isActive) {
    ShowSwitchViews(Setting::Music, isActive);
    isMusicOn = isActive;
    audioManager()->SetMusicOn(isActive);
    PlayerPreferences::Instance().SaveMusicState(!isActive);
}

// Saved as it is, without the inversion the other three settings use, because the save asks for
// left-handed and not for a muted state.
void GUIManager::UpdateLeftHandedState(bool left) {
    ShowSwitchViews(Setting::LeftHanded, left);
    isLeftHanded = left;
    PlayerPreferences::Instance().SaveLeftHanded(left);
    LateUpdate();  // moved at once, not a frame later
}

void GUIManager::UpdateMusicStateFromSave() {
    UpdateMusicState(!PlayerPreferences::Instance().IsMusicMuted());
}

void GUIManager::UpdateLeftHandedStateFromSave() {
    UpdateLeftHandedState(PlayerPreferences::Instance().IsLeftHanded());
}

bool GUIManager::SettingOn(Setting setting) const {
    switch (setting) {
        case Setting::Sound:
            return isAudioOn;
        case Setting::Music:
            return isMusicOn;
        case Setting::Vibration:
            return isHapticOn;
        case Setting::LeftHanded:
            return isLeftHanded;
    }
    // Reached only by a value outside the four cases.
    return false;
}

// The toggles flip the state, save it and redraw the registered views themselves, so a caller has
// nothing to redraw.
void GUIManager::ToggleSetting(Setting setting) {
    switch (setting) {
        case Setting::Sound:
            return MuteToggle();
        case Setting::Music:
            return MusicToggle();
        case Setting::Vibration:
            return HapticToggle();
        case Setting::LeftHanded:
            return LeftHandedToggle();
    }
}

void GUIManager::AddSwitchView(Setting setting, engine::ui::Button& button) {
    auto& views = switchViews_[setting];
    // Views go away with their screens without signing off. Clearing dead references on each
    // registration keeps the list from growing every time such a screen opens.
    std::erase_if(views, [](const engine::Ref<engine::ui::Button>& b) { return !b; });
    views.emplace_back(&button);
    // The new button shows the present state at once and need not wait for the next change.
    ShowOnOff(button, SettingOn(setting));
}

void GUIManager::ShowSwitchViews(Setting setting, bool on) {
    auto found = switchViews_.find(setting);
    if (found == switchViews_.end()) return;
    // A button whose object is already marked as destroyed may still have a live reference, so
    // both are tested.
    for (const engine::Ref<engine::ui::Button>& b : found->second)
        if (b && !b->Object().Destroyed()) ShowOnOff(*b, on);
}

void GUIManager::PlaceHanded(Placement& placement, engine::ui::RectTransform* rect) {
    if (!rect) return;
    // The original place is stored once per rect and read before anything here has moved it. A
    // different rect, such as one made anew, replaces the record.
    if (placement.rect.Get() != rect) {
        // First seen: its place as the scene made it is the right-handed one.
        placement = Placement{rect, rect->anchorMin, rect->anchorMax, rect->pivot, rect->AnchoredPosition()};
    }
    // Each placement starts from the stored original and not from where the rect stands now, so
    // switching hands back and forth neither drifts nor mirrors twice.
    engine::Vec2 anchorMin = placement.anchorMin, anchorMax = placement.anchorMax, pivot = placement.pivot,
                 position = placement.anchoredPosition;
    if (isLeftHanded) {
        // Mirrored across the middle of its parent.
        anchorMin.x = 1.0f - placement.anchorMax.x;
        // The two edges trade places, which keeps the minimum below the maximum: anchors from 0.1
        // to 0.3 become 0.7 to 0.9. Only x changes.
        anchorMax.x = 1.0f - placement.anchorMin.x;
        // A pivot of 0.25 becomes 0.75, and an offset of 40 to the right becomes 40 to the left.
        pivot.x = 1.0f - placement.pivot.x;
        position.x = -placement.anchoredPosition.x;
    }
    // The position counts from the anchors and the pivot, so they are set first.
    rect->pivot = pivot;
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetAnchoredPosition(position);
}

void GUIManager::LateUpdate() {
    engine::ui::RectTransform* stick =
        _joystick ? _joystick->GetComponent<engine::ui::RectTransform>() : nullptr;
    // Read straight from RootManager and tested, since this runs every frame and there may be no
    // shop manager.
    const ShopManager* shop = RootManager::shopManager.Get();
    engine::ui::RectTransform* shopRect =
        shop && shop->shopButton ? shop->shopButton->GetComponent<engine::ui::RectTransform>() : nullptr;
    // Compares the hand and both rects with what was placed last, so an ordinary frame does no
    // layout work, while a joystick or shop button that appears later is still picked up.
    const bool changed = placedLeftHanded_ != isLeftHanded || joystickPlace_.rect.Get() != stick ||
                         shopButtonPlace_.rect.Get() != shopRect;
    if (!changed) return;
    placedLeftHanded_ = isLeftHanded;
    PlaceHanded(joystickPlace_, stick);
    PlaceHanded(shopButtonPlace_, shopRect);
}

// ---- the sections -----------------------------------------------------------------------------

void GUIManager::InitLevelsSection() {
    levelRow_->Init();
}
void GUIManager::KillLevelsSection() {
    levelRow_->Kill();
}
void GUIManager::DoDimBg(std::function<void()> doOnComplete) {
    levelRow_->DoDimBg(std::move(doOnComplete));
}
void GUIManager::KillDimBg() {
    levelRow_->KillDimBg();
}
void GUIManager::InitLevelProgressSection() {
    levelProgress_->Init();
}
void GUIManager::KillLevelProgressSection() {
    levelProgress_->Kill();
}
void GUIManager::UpdateRacingPos(int playerPos) {
    levelProgress_->UpdateRacingPos(playerPos);
}
void GUIManager::InitControlsSection() {
    controlsHint_->Init();
}
void GUIManager::KillControlsSection() {
    controlsHint_->Kill();
}
void GUIManager::KillObjAnimLoop(const std::string& animName) {
    controlsHint_->KillObjAnimLoop(animName);
}
void GUIManager::InitCollectibleSection() {
    coinCounter_->Init();
}
void GUIManager::KillCollectibleSection() {
    coinCounter_->Kill();
}
void GUIManager::UpdateCoinText(int amount) {
    coinCounter_->UpdateCoinText(amount);
}
void GUIManager::AddCollectibleToUI(int amountToAdd, float iconSpreadFactor, float animSpeedMultiplier,
                                    bool /*textActive*/, bool centerPlayer, engine::Vec3 fromPosition,
                                    int floatingIconAmount, bool skipFirstStep) {
    coinCounter_->AddCollectibleToUI(amountToAdd, iconSpreadFactor, animSpeedMultiplier, centerPlayer,
                                     fromPosition, floatingIconAmount, skipFirstStep);
}
void GUIManager::CollectibleUpdatedAnim() {
    coinCounter_->CollectibleUpdatedAnim();
}
void GUIManager::AddFloatingText(float amountToAdd, float textAnimDuration, engine::Vec3 textStartPos) {
    feedbackTexts_->AddFloatingText(amountToAdd, textAnimDuration, textStartPos);
}
void GUIManager::FloatingTextComplete() {
    // Reached by name: FeedbackTexts invokes "FloatingTextComplete" on the manager 1.75 s after
    // the latest amount.
    feedbackTexts_->FloatingTextComplete();
}
void GUIManager::PopText(std::optional<std::string> popText, bool repeatAnim, const std::string& textColor) {
    feedbackTexts_->PopText(std::move(popText), repeatAnim, textColor);
}
void GUIManager::KillPopText() {
    feedbackTexts_->KillPopText();
}

void GUIManager::InitTapTap() {
    // One prompt at a time: a second call while it is up does nothing.
    if (tapTapObj) return;
    tapTapObj = &Scene().Instantiate(Module("TapTap"), &Object());
}

void GUIManager::KillTapTap() {
    if (!tapTapObj) return;
    Scene().Destroy(*tapTapObj);
    // Cleared at once, so InitTapTap can make a new prompt straight after this.
    tapTapObj = nullptr;
}

// ---- the shop screen ------------------------------------------------------------------------------

void GUIManager::RegisterArrowFor(engine::SceneNode* ownerObject, engine::Color color) {
    // Without a pointer panel in the scene the request is dropped silently.
    if (PointerPanel* arrows = PointerPanel::control.Get()) arrows->RegisterArrowFor(ownerObject, color);
}

void GUIManager::ResetPointerArrows() {
    if (PointerPanel* arrows = PointerPanel::control.Get()) arrows->ResetPointerArrows();
}

void GUIManager::UpdateShop() {
    ShopManager& shop = *shopManager();
    // Opens the shop again on the tab it shows, or on hats when no tab has been chosen. With no
    // shop screen up there is nothing to refresh.
    if (shop.activeUiController)
        shop.activeUiController->OpenShop(shop.activeUiController->activeTab.value_or(ItemType::Hat), true);
}

void GUIManager::UpdateSingleShopCell(const ShopItem& item) {
    if (ShopUIController* screen = shopManager()->activeUiController.Get()) screen->UpdateCell(item);
}

void GUIManager::TriggerShopCellNegativity(const ShopItem& item) {
    if (ShopUIController* screen = shopManager()->activeUiController.Get())
        screen->TriggerCellNegativity(item);
}

// ---- the dialog and the transition card ----------------------------------------------------------

void GUIManager::PopUp(const std::string& setUpperTitle, const std::string& setHeader,
                       const std::string& setInfoText, int setPriceText,
                       std::function<void()> setPositiveButton, std::function<void()> setNegativeButton,
                       const std::string& setPositiveButtonText, const std::string& setNegativeButtonText,
                       const std::string& desiredPositiveButtonSound) {
    // A dialog that is already open is reused: it gets the new texts and callbacks, and neither a
    // second dialog nor a second backdrop is made.
    if (!PopUpOpen()) {
        // Looked up before anything is made, so a missing template throws without leaving a
        // backdrop that blocks the screen.
        const engine::Template& module = Module("UIPopUp");
        SceneObject& backdrop = Backdrop("PopUpBackdrop", DimAmount);
        activePopUp = &Scene().Instantiate(module, &Object());
        ComponentOf<PopUpController>(*activePopUp, "dialog controller").backdrop = &backdrop;
        // The states to restore are those of now: a close before the dialog's first
        // frame then restores the right ones.
        ComponentOf<PopUpController>(*activePopUp, "dialog controller").RecordOpening();
    }
    ComponentOf<PopUpController>(*activePopUp, "dialog controller")
        .UpdatePopUp(setUpperTitle, setHeader, setInfoText, setPriceText, std::move(setPositiveButton),
                     std::move(setNegativeButton), setPositiveButtonText, setNegativeButtonText,
                     desiredPositiveButtonSound);
}

SceneObject& GUIManager::Backdrop(const char* name, float alpha) {
    // Over everything shown so far and under what is made next; a raycast target, so a
    // press outside what stands on it reaches nothing under it.
    SceneObject& o = Scene().CreateObject(name, &Object());
    auto& rect = o.AddComponent<engine::ui::RectTransform>();
    // Anchors at opposite corners and no extra size stretch the rect over its whole parent.
    rect.anchorMin = engine::Vec2(0.0f);
    rect.anchorMax = engine::Vec2(1.0f);
    rect.sizeDelta = engine::Vec2(0.0f);
    auto& image = o.AddComponent<engine::ui::Image>();
    image.color = engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
    image.raycastTarget = true;
    // The image starts fully transparent and fades up to `alpha`. With 0 it stays invisible but
    // still catches presses, which is how the transition card uses it.
    if (alpha > 0.0f) engine::ui::TweenAlpha(Scene().Tweens(), image, alpha, DimDuration).SetUpdate(true);
    return o;
}

void GUIManager::PopUpClose() {
    if (!PopUpOpen()) return;
    // Closing counts as the player's refusal: it presses the negative button, so whatever that
    // button was given to do happens here too.
    ComponentOf<PopUpController>(*activePopUp, "dialog controller").negativeButton->Click();
    activePopUp = nullptr;
}

game::UITransition& GUIManager::UITransition(std::function<void()> callThisAfter,
                                             std::optional<std::string> worldName,
                                             std::optional<std::string> levelNo) {
    // As with the dialog, the template is looked up before the card and its backdrop are made.
    const engine::Template& module = Module("UITransition");
    SceneObject& card = Scene().Instantiate(module);
    auto& transition = ComponentOf<game::UITransition>(card, "transition");
    transition.backdrop = &Backdrop("TransitionBackdrop", 0.0f);
    // Kept so that TransitionCardUp and TransitionCard can find the card; a later card replaces an
    // earlier one here.
    transitionCard = &transition;
    transition.TransitionStart(Node(), 4.0f, std::move(callThisAfter), std::move(worldName),
                               std::move(levelNo));
    return transition;
}

bool GUIManager::TransitionCardUp() const {
    return transitionCard && !transitionCard->Object().Destroyed();
}

std::optional<std::string> GUIManager::IslandOf(int32_t prefabLevel) const {
    // Levels count from 1. A smaller one would make the subtraction below negative, and as size_t
    // that wraps to a huge number.
    if (prefabLevel < 1) return std::nullopt;
    // If LevelCount were 10, levels 1 to 10 would give index 0 and level 11 index 1. An index past
    // the list of names yields none.
    const size_t island = size_t(prefabLevel - 1) / LevelCount;
    if (island >= islandNames.size()) return std::nullopt;
    return islandNames[island];
}

bool GUIManager::ReachesNewIsland(int32_t finishedLevel) const {
    const LevelManager& levels = *levelManager();
    // Compares the templates the two levels play and not the level numbers, which need not run in
    // step. Going from a later island back to an earlier one counts as a new island too.
    const int32_t from = levels.GetPrefabLevelToPlay(finishedLevel);
    const int32_t to = levels.GetPrefabLevelToPlay(finishedLevel + 1);
    // Islands of LevelCount templates each, counted from template 1.
    auto island = [](int32_t prefab) { return prefab >= 1 ? (prefab - 1) / LevelCount : -1; };
    return island(from) != island(to);
}

// ---- the end of a level ---------------------------------------------------------------------------

EndLevelRequest GUIManager::WinRequest(const std::optional<ShopItem>& rewardItem, int32_t progress,
                                       int collectedCoins, float winBonusCoinMultiplier) {
    // The values are listed by position and must follow the order of the fields in
    // EndLevelRequest. The fill is off here and is switched on below when there is an item to
    // fill.
    EndLevelRequest r{EndScreen::Success,
                      collectedCoins,
                      winBonusCoinMultiplier,
                      "SKIP LEVEL?",
                      "RETRY",
                      true,
                      false,
                      0.0f,
                      0.0f,
                      std::nullopt};
    if (rewardItem) {
        // In whole percent, so that a fill reaching 100 % ends at exactly 1, as the screen
        // compares it; past 100 the fill stands full.
        const int64_t start = progress < 100 ? progress : int64_t(progress) - 20;
        // Each win shows a step of 20 points. Progress 40 runs from 0.4 to 0.6, and 90 stops at 1.
        // At 100 the step is taken back first, giving 0.8 to 1, and 120 gives 1 to 1.
        const int64_t end = std::min<int64_t>(100, start + 20);
        r.usingFillObject = true;
        r.fillPercentStart = float(start) / 100.0f;
        r.fillPercentEnd = float(end) / 100.0f;
        // Only the item's uid and kind travel to the screen; its other data is not passed on.
        r.fillObject = ShopItem(rewardItem->uid, rewardItem->itemType);
    }
    return r;
}

void GUIManager::HandleWinInterface() {
    GameplayManager& gm = *gameplayManager();
    BestAdManager& ads = *adManager();
    const EndLevelRequest r = WinRequest(ads.currentUnlockItem, ads.fillProgressFrom, gm.collectedCoins,
                                         gm.GameSettings->winBonusCoinMultiplier);
    // The request is taken apart into arguments here, and SetUIState puts it together again. A new
    // field in EndLevelRequest has to be carried through both places to reach the screen.
    SetUIState(UIState::SuccessLevel, false, r.setLevelCollectedAmount, r.setLevelMultiplierAmount,
               r.optionalRewardedLoseText, r.optionalInterstitialLoseText, r.usingRewardSlider,
               r.usingFillObject, r.fillPercentStart, r.fillPercentEnd, r.fillObject);
}

void GUIManager::HandleLoseInterface() {
    audioManager()->PlaySfx("LevelFail", 1.0f, false, 0.5f);
    // The defaults of SetUIState supply everything else, including the captions of the failure
    // buttons.
    SetUIState(UIState::FailLevel);
}

void GUIManager::EndLevelUI(const EndLevelRequest& request) {
    // The entry counts as finished before the screen is made, so SetUIState accepts requests while
    // the screen is still opening.
    EndEntry(request.screenType == EndScreen::Fail ? UIState::FailLevel : UIState::SuccessLevel);
    if (!endLevelUIPrefab) throw engine::MissingReference("the interface has no end-level screen template");
    SceneObject& screen = Scene().Instantiate(*endLevelUIPrefab, &Object());
    endLevelUi = &ComponentOf<EndLevelUIController>(screen, "end-level screen");
    // The joystick stays hidden as long as the screen is up; KillEndLevelUI shows it again.
    if (_joystick) _joystick->SetActive(false);
    endLevelUi->InitEndLevelUI(request);
}

// Also called when no end-level screen is up, as on the first main menu; then it only makes sure
// the joystick is shown.
void GUIManager::KillEndLevelUI() {
    if (endLevelUi) Scene().Destroy(endLevelUi->Object());
    endLevelUi = nullptr;
    if (_joystick) _joystick->SetActive(true);
}

void GUIManager::RewardedAdCompleted(RewardedContext context, bool isWin) {
    float delay = 0.2f;
    if (context == RewardedContext::MultiplyCoin) {
        // The coins fly from the end-level screen, so that screen must still be up when this
        // context arrives.
        endLevelUi->RunMultiplyCoinAnimation();
        // With coins to fly the level waits 1.8 s, so the flight can be seen before the screen
        // goes. With none there is nothing to watch and 0.2 s is enough.
        delay = gameplayManager()->collectedCoins != 0 ? 1.8f : 0.2f;
    }
    animManager()->CallAfter(
        [self = engine::Ref<GUIManager>(this), context, isWin] {
            if (!self) return;  // the interface has gone (the scene was torn down)
            // A win is tested first, whatever the context. After a loss only LoseBenefit skips the
            // level; any other context counts as a failure.
            if (isWin)
                levelManager()->OnLevelSuccess();
            else if (context == RewardedContext::LoseBenefit)
                levelManager()->OnLevelSkip();  // the failure screen's "SKIP LEVEL?"
            else
                levelManager()->OnLevelFail();
            // Comes after the result is reported, because the way back to the main menu reads the
            // saved level again.
            self->EndCurrentLevel();
        },
        delay);
}

void GUIManager::InterstitialAdCompleted(bool isWin) {
    // The same course as after a rewarded button, but with a fixed delay and no skip: a loss is
    // reported as a failure.
    animManager()->CallAfter(
        [self = engine::Ref<GUIManager>(this), isWin] {
            if (!self) return;  // the interface has gone (the scene was torn down)
            if (isWin)
                levelManager()->OnLevelSuccess();
            else
                levelManager()->OnLevelFail();
            self->EndCurrentLevel();
        },
        0.2f);
}

void GUIManager::EndCurrentLevel() {
    // The screen ends the level itself and comes back through SetUIState, which destroys it, so it
    // is not touched after the call.
    if (endLevelUi) {
        endLevelUi->EndCurrentLevel();
        return;
    }
    // Without an end-level screen the same two steps happen here: the session ends first, then the
    // main menu opens.
    gameplayManager()->EndSession();
    SetUIState(UIState::MainMenu);
}

}  // namespace game
