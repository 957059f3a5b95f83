#include "game/ui/GUIManager.h"

#include <cmath>
#include <stdexcept>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/AudioManager.h"
#include "game/core/AnimationManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"
#include "game/economy/BestAdManager.h"
#include "game/economy/ShopManager.h"
#include "game/ui/HtmlColor.h"

namespace game {

using engine::SceneObject;
using engine::ui::Graphic;
using engine::ui::Image;
using engine::ui::Text;

namespace {

// A child (or a path of children) that the interface's layout must have.
SceneObject& Child(const SceneObject& parent, std::string_view path) {
    if (SceneObject* o = parent.Find(path)) return *o;
    throw engine::MissingReference("the interface has no object '" + std::string(path) + "' under '" +
                                   parent.Name() + "'");
}

SceneObject* FindDescendant(const SceneObject& root, std::string_view name) {
    for (engine::SceneNode* child : root.Node().Children()) {
        SceneObject& o = child->Object();
        if (o.Name() == name) return &o;
        if (SceneObject* deeper = FindDescendant(o, name)) return deeper;
    }
    return nullptr;
}

// A descendant by name, at any depth.
SceneObject& Descendant(const SceneObject& root, std::string_view name) {
    if (SceneObject* o = FindDescendant(root, name)) return *o;
    throw engine::MissingReference("the interface has no object '" + std::string(name) + "' in '" +
                                   root.Name() + "'");
}

template <class T>
T& ComponentOf(const SceneObject& o, const char* what) {
    if (T* c = o.GetComponent<T>()) return *c;
    throw engine::MissingReference("the interface object '" + o.Name() + "' has no " + what);
}

// The text among an element's descendants (its own first).
Text& TextIn(const SceneObject& o) {
    if (Text* t = o.GetComponentInChildren<Text>(true)) return *t;
    throw engine::MissingReference("the interface object '" + o.Name() + "' has no text");
}

Graphic& GraphicOf(const SceneObject& o) {
    return ComponentOf<Graphic>(o, "picture or text");
}
Image& ImageOf(const SceneObject& o) {
    return ComponentOf<Image>(o, "picture");
}

[[noreturn]] void OutOfRange(const char* argument, int value) {
    throw std::out_of_range(std::string(argument) + ": " + std::to_string(value) + " is out of range");
}

}  // namespace

// ---- creation and first frame -------------------------------------------------------------

void GUIManager::Awake() {
    RootManager::uiManager = this;
    auto& screen = Scene().Service<engine::Screen>();
    const int height = screen.Height();
    const int width = screen.Width();
    screen.SetVSyncCount(0);
    screen.SetTargetFrameRate(60);
    screen.SetResolution(720, int(float(height) / float(width) * 720.0f), true);

    SceneObject& safeArea = Child(Object(), "SafeArea");
    _mainCamera = Scene().FindWithTag("MainCamera");
    _levelCompletedSprite = ResourceLoader::Load<engine::ui::Sprite>("Canvas/levelCompleted");
    _levelNextSprite = ResourceLoader::Load<engine::ui::Sprite>("Canvas/levelNext");
    _levelCurrentSprite = ResourceLoader::Load<engine::ui::Sprite>("Canvas/levelCurrent");
    _dimBgPanel = &Child(safeArea, DimObjBgName);
    _controllerUi = &Child(safeArea, ControllerUiObjName);
    _levelsSectionUi = &Child(safeArea, LevelsSectionObjName);
    popupText = &ComponentOf<Text>(Child(Object(), "PopUpText"), "text");
    _levelProgressSectionUi = &Child(safeArea, LevelProgressSectionObjName);
    _levelProgressBar = _levelProgressSectionUi->GetComponentInChildren<engine::ui::Slider>(true);
    _collectibleUi = &Child(safeArea, CollectibleUiObjName);
    _collectibleUiBg = &Child(*_collectibleUi, "CollectibleBG");
    _collectibleUiText = &Child(*_collectibleUi, "CollectibleText");
    _collectibleUiIcon = &Child(*_collectibleUi, "CollectibleIcon");
    _collectedAmountText = &Child(*_collectibleUi, "CollectedAmountText");
}

void GUIManager::Start() {
    LoadModules();
    SetUIState(UIState::MainMenu);
    UpdateCoinText(PlayerPreferences::Instance().coins);
}

void GUIManager::LoadModules() {
    const GameSettings& s = *gameplayManager()->GameSettings;
    struct Row {
        const char* key;
        const char* path;
        bool on;
    };
    const Row rows[] = {
        {"MuteButton", "Prefabs/UI/MuteButton", s.UsingMute},
        {"HapticButton", "Prefabs/UI/HapticButton", s.UsingHaptic},
        {"EnterPlayerName", "Prefabs/UI/EnterName", s.UsingPlayerNames},
        {"TapTap", "Prefabs/UI/TapTap", true},
    };
    for (const Row& row : rows)
        if (row.on) UIModules[row.key] = ResourceLoader::LoadPrefab(row.path);
}

// ---- the state machine ----------------------------------------------------------------------

void GUIManager::SetUIState(UIState uiState, bool delayBeforeTransition, int collectedCoinAmount,
                            float multiplierAmount, const std::string& rewardedLoseText,
                            const std::string& interstitialLoseText, bool usingRewardSlider,
                            bool usingFillObject, float fillPercentStart, float fillPercentEnd,
                            std::optional<ShopItem> fillObject) {
    if (_isTransition) return;
    _currentLevel = PlayerPreferences::Instance().GetLevel();
    std::function<void()> followUp;
    switch (uiState) {
        case UIState::MainMenu:
            audioManager()->OnMainMenu();
            KillLevelProgressSection();
            KillEndLevelUI();
            followUp = [this] {
                MainMenuModules(true);
                InitLevelsSection();
                InitControlsSection();
                InitCollectibleSection();
            };
            break;
        case UIState::InGame:
            MainMenuModules(false);
            KillLevelsSection();
            KillControlsSection();
            KillEndLevelUI();
            followUp = [this] {
                InitCollectibleSection();
                InitLevelProgressSection();
            };
            break;
        case UIState::FailLevel:
            KillLevelProgressSection();
            EndLevelUI(EndScreen::Fail, collectedCoinAmount, multiplierAmount, rewardedLoseText,
                       interstitialLoseText, usingRewardSlider, usingFillObject, fillPercentStart,
                       fillPercentEnd, fillObject);
            break;
        case UIState::SuccessLevel:
            KillLevelProgressSection();
            EndLevelUI(EndScreen::Success, collectedCoinAmount, multiplierAmount, rewardedLoseText,
                       interstitialLoseText, usingRewardSlider, usingFillObject, fillPercentStart,
                       fillPercentEnd, fillObject);
            break;
        default:
            OutOfRange("uiState", int(uiState));
    }
    if (!followUp) return;
    if (delayBeforeTransition)
        animManager()->CallAfter(followUp, 0.25f);
    else
        followUp();
}

void GUIManager::UIStateOverride(UIState uistate, GameState gamestate) {
    gameplayManager()->gameState = gamestate;
    guiActiveState = uistate;
}

void GUIManager::SetPlayerName(const std::string& name) {
    ComponentOf<engine::ui::InputField>(*enterPlayerName, "input field").SetText(name);
}

// ---- modules and switches -------------------------------------------------------------------

engine::ui::Button& GUIManager::CreateSwitch(const char* module, void (GUIManager::*onClick)()) {
    SceneObject& o = Scene().Instantiate(*UIModules.at(module), &Object());
    auto& button = ComponentOf<engine::ui::Button>(o, "button");
    button.onClick.AddListener([this, onClick] { (this->*onClick)(); });
    return button;
}

void GUIManager::MainMenuModules(bool init) {
    const GameSettings& s = *gameplayManager()->GameSettings;
    if (s.UsingHaptic) {
        if (!hapticButton) hapticButton = &CreateSwitch("HapticButton", &GUIManager::HapticToggle);
        hapticButton->Object().SetActive(init);
        UpdateHapticStateFromSave();
    }
    if (s.UsingMute) {
        if (!muteButton) muteButton = &CreateSwitch("MuteButton", &GUIManager::MuteToggle);
        muteButton->Object().SetActive(init);
        UpdateAudioStateFromSave();
    }
    if (s.UsingPlayerNames) {
        if (!enterPlayerName) {
            SceneObject& o = Scene().Instantiate(*UIModules.at("EnterPlayerName"), &Object());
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
    ShopManager& shop = *shopManager();
    if (shop.shopActive && shop.shopButton) shop.shopButton->Object().SetActive(init);
}

void GUIManager::ShowOnOff(engine::ui::Button& button, bool on) {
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

void GUIManager::UpdateHapticState(bool isActive) {
    if (hapticButton) ShowOnOff(*hapticButton, isActive);
    isHapticOn = isActive;
    gameplayManager()->isHapticsEnabled = isActive;
    PlayerPreferences::Instance().SaveHapticState(!isActive);
}

void GUIManager::UpdateAudioState(bool isActive) {
    if (muteButton) ShowOnOff(*muteButton, isActive);
    isAudioOn = isActive;
    Scene().Audio().SetListenerVolume(isActive ? 1.0f : 0.0f);
    PlayerPreferences::Instance().SaveSoundState(!isActive);
}

void GUIManager::UpdateHapticStateFromSave() {
    UpdateHapticState(!PlayerPreferences::Instance().IsHapticMuted());
}

void GUIManager::UpdateAudioStateFromSave() {
    UpdateAudioState(!PlayerPreferences::Instance().IsSoundMuted());
}

// ---- the level row and the level progress section ---------------------------------------------

void GUIManager::InitLevelsSection() {
    SceneObject& row = *_levelsSectionUi;
    if (row.ActiveSelf()) return;
    auto& tweens = Scene().Tweens();
    const int level = _currentLevel;
    const int place = level % LevelCount == 0 ? LevelCount : level % LevelCount;
    // Levels 1-5 show the first group, 6-10 the second, ... (floor division, also below 1).
    const int group = (level - 1) >= 0 ? (level - 1) / LevelCount : -((LevelCount - level) / LevelCount);
    const int base = LevelCount * group;
    int completed = 0;
    SceneObject& skull = Descendant(row, "Level5SkullIcon");
    for (int i = 1; i <= LevelCount; ++i) {
        SceneObject& box = Descendant(row, "LevelBox" + std::to_string(i));
        Image& picture = ImageOf(box);
        Text& number = TextIn(box);
        const int n = base + i;
        number.SetText(std::to_string(n));
        engine::ui::TweenAlpha(tweens, picture, 1.0f, LevelsAnimDuration);
        engine::ui::TweenAlpha(tweens, number, 1.0f, LevelsAnimDuration);
        tweens.Rewind(box.Node());
        tweens.Kill(box.Node());
        box.Node().SetLocalScale(engine::Vec3(1.0f));
        if (n < level) {
            picture.SetSprite(_levelCompletedSprite);
            box.Node().SetLocalScale(engine::Vec3(0.85f));
            ++completed;
        } else if (n > level) {
            picture.SetSprite(_levelNextSprite);
        } else {
            picture.SetSprite(_levelCurrentSprite);
            tweens.Scale(box.Node(), 1.15f, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
        }
        // Keys show on the second and fourth box while the player has not passed them.
        if (KeysLevelsActive && i % KeyLevelsDivider == 0 && i >= place && i % LevelCount != 0)
            engine::ui::TweenAlpha(tweens,
                                   GraphicOf(Descendant(row, "Level" + std::to_string(i) + "KeyIcon")), 1.0f,
                                   LevelsAnimDuration);
    }
    if (BossLevelActive && level % LevelCount == 0)
        tweens.Scale(skull.Node(), 0.85f, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
    row.SetActive(true);
    engine::ui::TweenAlpha(tweens, GraphicOf(skull), 1.0f, LevelsAnimDuration);
    SceneObject& progress = Descendant(row, "LevelProgress");
    ComponentOf<engine::ui::Slider>(progress, "slider").SetValue(20.0f * float(completed));
    SceneObject& shine = Descendant(row, "ShineEffect");
    tweens
        .LocalRotate(shine.Node(), engine::Vec3(0.0f, 0.0f, -360.0f), 5.0f, engine::RotateMode::FastBeyond360)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
    _isTransition = true;
    engine::ui::TweenAlpha(tweens, GraphicOf(shine), 1.0f, LevelsAnimDuration).OnComplete([this] {
        _isTransition = false;
        guiActiveState = UIState::MainMenu;
    });
    engine::Ref<SceneObject> progressRef(progress);
    engine::ui::TweenAlpha(tweens, GraphicOf(Descendant(row, "ChestIcon")), 1.0f, LevelsAnimDuration / 2.0f)
        .OnComplete([this, progressRef] {
            if (progressRef) Scene().Tweens().Scale(progressRef->Node(), 1.0f, LevelsAnimDuration / 2.0f);
        });
}

void GUIManager::KillLevelsSection() {
    SceneObject& row = *_levelsSectionUi;
    if (!row.ActiveSelf()) return;
    auto& tweens = Scene().Tweens();
    const float fade = LevelsAnimDuration / 2.0f;
    engine::Ref<SceneObject> skull(Descendant(row, "Level5SkullIcon"));
    engine::ui::TweenAlpha(tweens, GraphicOf(*skull), 0.0f, fade).OnComplete([this, skull] {
        if (skull) {
            Scene().Tweens().Rewind(skull->Node());
            Scene().Tweens().Kill(skull->Node());
        }
        if (_controllerUi) _controllerUi->SetActive(false);
    });
    engine::Ref<SceneObject> shine(Descendant(row, "ShineEffect"));
    engine::ui::TweenAlpha(tweens, GraphicOf(*shine), 0.0f, fade).OnComplete([this, shine] {
        if (shine) Scene().Tweens().Kill(shine->Node());
    });
    for (int i = 1; i <= LevelCount; ++i) {
        if (i != LevelCount)
            engine::ui::TweenAlpha(
                tweens, GraphicOf(Descendant(row, "Level" + std::to_string(i) + "KeyIcon")), 0.0f, fade);
        SceneObject& box = Descendant(row, "LevelBox" + std::to_string(i));
        engine::ui::TweenAlpha(tweens, ImageOf(box), 0.0f, fade);
        engine::ui::TweenAlpha(tweens, TextIn(box), 0.0f, fade);
    }
    tweens.Scale(Descendant(row, "LevelProgress").Node(), 0.0f, LevelsAnimDuration / 4.0f);
    engine::Ref<SceneObject> rowRef(row);
    engine::ui::TweenAlpha(tweens, GraphicOf(Descendant(row, "ChestIcon")), 0.0f, fade).OnComplete([rowRef] {
        if (rowRef) rowRef->SetActive(false);
    });
}

void GUIManager::InitLevelProgressSection() {
    SceneObject& section = *_levelProgressSectionUi;
    if (section.ActiveSelf()) return;
    section.SetActive(true);
    auto& tweens = Scene().Tweens();
    auto recordInGame = [this] {
        _isTransition = false;
        guiActiveState = UIState::InGame;
    };
    switch (GameType) {
        case game::GameType::None:
            recordInGame();
            break;
        case game::GameType::Race:
            engine::ui::TweenAlpha(tweens, GraphicOf(Descendant(section, "RaceTypeLevelText")), 1.0f, 0.55f)
                .OnComplete(recordInGame);
            break;
        case game::GameType::Normal: {
            if (_levelProgressBar) _levelProgressBar->SetValue(_levelProgressBar->minValue);
            Text& levelText = TextIn(Descendant(section, "CurrentLevelBox"));
            levelText.SetText(std::to_string(_currentLevel));
            _isTransition = true;
            engine::ui::TweenAlpha(tweens, levelText, 1.0f, 0.55f).OnComplete(recordInGame);
            for (Image* picture : section.GetComponentsInChildren<Image>(true))
                engine::ui::TweenAlpha(tweens, *picture, 1.0f, 0.5f);
            break;
        }
        default:
            OutOfRange("GameType", int(GameType));
    }
}

void GUIManager::KillLevelProgressSection() {
    SceneObject& section = *_levelProgressSectionUi;
    if (!section.ActiveSelf()) return;
    auto& tweens = Scene().Tweens();
    engine::Ref<SceneObject> sectionRef(section);
    for (Text* text : section.GetComponentsInChildren<Text>(true))
        engine::ui::TweenAlpha(tweens, *text, 0.0f, 0.5f).OnComplete([sectionRef] {
            if (sectionRef) sectionRef->SetActive(false);
        });
    for (Image* picture : section.GetComponentsInChildren<Image>(true))
        engine::ui::TweenAlpha(tweens, *picture, 0.0f, 0.5f);
}

void GUIManager::UpdateRacingPos(int playerPos) {
    SceneObject& section = *_levelProgressSectionUi;
    if (!section.ActiveSelf() || GameType != game::GameType::Race) return;
    const char* suffix = playerPos == 1 ? "st" : playerPos == 2 ? "nd" : playerPos == 3 ? "rd" : "th";
    const std::string text = "<size=55>" + std::to_string(playerPos) + "</size><size=9> </size>" + suffix;
    SceneObject& race = Descendant(section, "RaceTypeLevelText");
    Text& label = ComponentOf<Text>(race, "text");
    if (label.GetText() == text) return;
    auto& tweens = Scene().Tweens();
    tweens.Complete(race.Node());
    tweens.Scale(race.Node(), race.Node().LocalScale(), 0.35f).From(engine::Vec3(1.5f));
    label.SetText(text);
}

void GUIManager::DoDimBg(std::function<void()> doOnComplete) {
    SceneObject& panel = *_dimBgPanel;
    if (panel.ActiveSelf()) return;
    panel.SetActive(true);
    engine::ui::TweenAlpha(Scene().Tweens(), GraphicOf(panel), DimAmount, DimDuration)
        .OnComplete([doOnComplete = std::move(doOnComplete)] {
            if (doOnComplete) doOnComplete();
        });
}

void GUIManager::KillDimBg() {
    SceneObject& panel = *_dimBgPanel;
    if (!panel.ActiveSelf()) return;
    engine::Ref<SceneObject> panelRef(panel);
    engine::ui::TweenAlpha(Scene().Tweens(), GraphicOf(panel), 0.0f, DimDuration).OnComplete([panelRef] {
        if (panelRef) panelRef->SetActive(false);
    });
}

// ---- the controls hint ------------------------------------------------------------------------

void GUIManager::InitControlsSection() {
    SceneObject& section = *_controllerUi;
    if (section.ActiveSelf()) return;
    section.SetActive(true);
    SceneObject& arrow = Child(section, "Arrow");
    SceneObject& finger = Child(section, "Finger");
    SceneObject& text = Child(section, "Text");
    SceneObject& area = Child(section, "Area");
    auto& tweens = Scene().Tweens();
    const float fadeIn = ControlSectionFadeInDuration;
    switch (ControllerType) {
        case game::ControllerType::DragSideWays:
            tweens.LocalMoveX(finger.Node(), -85.0f, ControllerUiFingerSpeed)
                .SetEase(engine::Ease::InOutSine)
                .SetLoops(-1, engine::LoopType::Yoyo)
                .SetId("fingerObjMove");
            tweens.NewSequence()
                .Append(engine::ui::TweenAlpha(tweens, GraphicOf(arrow), 1.0f, fadeIn))
                .Append(engine::ui::TweenAlpha(tweens, GraphicOf(finger), 1.0f, fadeIn));
            break;
        case game::ControllerType::DragFourWays: {
            engine::SceneNode& node = finger.Node();
            const float z = node.LocalPosition().z;
            node.SetLocalPosition(engine::Vec3(140.0f, -90.0f, z));
            node.SetLocalScale(engine::Vec3(1.25f));
            const engine::Vec3 path[] = {{-10, 5, z}, {-50, -40, z}, {-10, -90, z},
                                         {140, 5, z}, {185, -40, z}, {140, -90, z}};
            tweens.LocalPath(node, path, 2.0f, {engine::PathType::CatmullRom, 10})
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Restart)
                .SetId("DragFourWaysAnimSeq");
            engine::ui::TweenAlpha(tweens, GraphicOf(finger), 1.0f, fadeIn);
            engine::ui::TweenAlpha(tweens, GraphicOf(Child(section, "Infinity")), 1.0f, fadeIn);
            break;
        }
        case game::ControllerType::TapToStart:
            break;
        case game::ControllerType::HoldToPlay: {
            Text& title = ComponentOf<Text>(text, "text");
            title.SetText(ControllerUiTitle);
            engine::SceneNode& node = finger.Node();
            engine::Vec3 p = node.LocalPosition();
            node.SetLocalPosition(engine::Vec3(35.0f, p.y, p.z));
            node.SetLocalScale(engine::Vec3(1.25f));
            const auto sine = engine::Ease::InOutSine;
            Graphic& areaPicture = GraphicOf(area);
            _fingerSeq =
                tweens.NewSequence()
                    .Insert(0.5f, tweens.LocalMoveY(node, -60.0f, 0.5f).SetEase(sine))
                    .Insert(0.5f, tweens.LocalRotate(node, engine::Vec3(-30, 0, 10), 0.5f).SetEase(sine))
                    .Insert(0.5f, tweens.Scale(node, 1.15f, 0.5f).SetEase(sine))
                    .Insert(0.5f, tweens.Scale(area.Node(), 1.0f, 1.5f).SetEase(sine))
                    .Insert(0.5f, engine::ui::TweenAlpha(tweens, areaPicture, 0.75f, 1.5f).SetEase(sine))
                    .Insert(2.375f, tweens.LocalRotate(node, engine::Vec3(0.0f), 0.5f).SetEase(sine))
                    .Insert(2.375f, engine::ui::TweenAlpha(tweens, areaPicture, 0.0f, 0.75f).SetEase(sine))
                    .Insert(2.375f, tweens.Scale(area.Node(), 1.25f, 0.75f).SetEase(sine))
                    .Insert(2.375f, tweens.LocalMoveY(node, -40.0f, 0.5f).SetEase(sine))
                    .Insert(2.375f, tweens.Scale(node, 1.25f, 0.5f).SetEase(sine))
                    .SetLoops(-1, engine::LoopType::Restart)
                    .SetId("HoldToPlayAnimSeq");
            engine::Ref<Text> titleRef(title);
            engine::ui::TweenAlpha(tweens, title, 1.0f, fadeIn).OnComplete([this, titleRef] {
                if (!titleRef) return;
                auto& t = Scene().Tweens();
                engine::ui::TweenAlpha(t, *titleRef, 0.5f, 0.5f)
                    .SetEase(engine::Ease::InOutSine)
                    .SetLoops(-1, engine::LoopType::Yoyo)
                    .SetId("TextAnimFade");
                t.Scale(titleRef->Node(), 0.9f, 0.5f)
                    .SetEase(engine::Ease::InOutSine)
                    .SetLoops(-1, engine::LoopType::Yoyo)
                    .SetId("TextAnimScale");
            });
            engine::ui::TweenAlpha(tweens, GraphicOf(finger), 1.0f, fadeIn);
            break;
        }
        default:
            OutOfRange("ControllerType", int(ControllerType));
    }
}

void GUIManager::KillControlsSection() {
    SceneObject& section = *_controllerUi;
    if (!section.ActiveSelf()) return;
    auto& tweens = Scene().Tweens();
    const float fade = 0.25f;
    for (const char* name : {"Infinity", "Text", "Area", "Arrow"})
        engine::ui::TweenAlpha(tweens, GraphicOf(Child(section, name)), 0.0f, fade);
    engine::Ref<SceneObject> sectionRef(section);
    engine::ui::TweenAlpha(tweens, GraphicOf(Child(section, "Finger")), 0.0f, fade)
        .OnComplete([this, sectionRef] {
            switch (ControllerType) {
                case game::ControllerType::DragSideWays:
                    KillObjAnimLoop("fingerObjMove");
                    break;
                case game::ControllerType::DragFourWays:
                    KillObjAnimLoop("DragFourWaysAnimSeq");
                    break;
                case game::ControllerType::HoldToPlay:
                    KillObjAnimLoop("HoldToPlayAnimSeq");
                    KillObjAnimLoop("TextAnimScale");
                    KillObjAnimLoop("TextAnimFade");
                    break;
                case game::ControllerType::TapToStart:
                    break;
                default:
                    OutOfRange("ControllerType", int(ControllerType));
            }
            if (sectionRef) sectionRef->SetActive(false);
        });
}

void GUIManager::KillObjAnimLoop(const std::string& animName) {
    auto& tweens = Scene().Tweens();
    tweens.Rewind(animName);
    tweens.Kill(animName);
}

// ---- the coin counter ---------------------------------------------------------------------------

void GUIManager::InitCollectibleSection() {
    SceneObject& section = *_collectibleUi;
    if (section.ActiveSelf()) return;
    section.SetActive(true);
    auto& tweens = Scene().Tweens();
    for (SceneObject* part : {_collectibleUiBg.Get(), _collectibleUiIcon.Get(), _collectibleUiText.Get()})
        engine::ui::TweenAlpha(tweens, GraphicOf(*part), 1.0f, UiNotSpecificAnimDuration);
}

void GUIManager::KillCollectibleSection() {
    SceneObject& section = *_collectibleUi;
    if (!section.ActiveSelf()) return;
    auto& tweens = Scene().Tweens();
    engine::ui::TweenAlpha(tweens, GraphicOf(*_collectibleUiBg), 0.0f, UiNotSpecificAnimDuration);
    engine::ui::TweenAlpha(tweens, GraphicOf(*_collectibleUiIcon), 0.0f, UiNotSpecificAnimDuration);
    engine::Ref<SceneObject> sectionRef(section);
    engine::ui::TweenAlpha(tweens, GraphicOf(*_collectibleUiText), 0.0f, UiNotSpecificAnimDuration)
        .OnComplete([sectionRef] {
            if (sectionRef) sectionRef->SetActive(false);
        });
}

void GUIManager::UpdateCoinText(int amount) {
    if (!_collectibleUi->ActiveSelf()) return;
    Text& text = ComponentOf<Text>(*_collectibleUiText, "text");
    Scene().Tweens().Complete(text);  // a running count jumps to its end first
    text.SetText(std::to_string(amount));
}

namespace {

// The coin counter's number. Anything but a plain whole number is a format error.
int ParseCount(const std::string& text) {
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || std::isspace(static_cast<unsigned char>(text[0])))
        throw std::invalid_argument("the coin counter shows '" + text + "', not a whole number");
    return value;
}

// The floating amount's number: "+12", "12" or "-3".
float ParseShownAmount(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    size_t used = 0;
    float value = 0.0f;
    try {
        value = std::stof(std::string(digits), &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != digits.size())
        throw std::invalid_argument("the floating amount shows '" + text + "', not a number");
    return value;
}

}  // namespace

engine::Vec3 GUIManager::WorldToScreen(engine::Vec3 world) const {
    if (!_mainCamera) throw engine::MissingReference("the interface has no main camera");
    return ComponentOf<engine::Camera>(*_mainCamera, "camera").WorldToScreenPoint(world);
}

void GUIManager::AddCollectibleToUI(int amountToAdd, float iconSpreadFactor, float animSpeedMultiplier,
                                    bool /*textActive*/, bool centerPlayer, engine::Vec3 fromPosition,
                                    int floatingIconAmount, bool skipFirstStep) {
    auto& tweens = Scene().Tweens();
    SceneObject& templateIcon = *_collectibleUiIcon;
    Text& counter = ComponentOf<Text>(*_collectibleUiText, "text");
    if (counter.GetText().empty()) counter.SetText("0");

    const engine::Vec3 playerPos = _playerTransform ? _playerTransform->Position() : engine::Vec3(0.0f);
    if (centerPlayer) fromPosition = WorldToScreen(playerPos);
    if (floatingIconAmount > 0) audioManager()->PlaySfx("CoinCollect", 1.0f, false);

    // The count: an earlier one still running ends first, so the counter always ends
    // at the sum of every call.
    tweens.Complete(counter);
    const int from = ParseCount(counter.GetText());
    const float countTime = AddCollectibleAnimDuration / 2.0f / animSpeedMultiplier;
    engine::Ref<Text> counterRef(counter);
    tweens
        .Count(from, int64_t(from) + amountToAdd, countTime,
               [counterRef](std::string_view text) {
                   if (counterRef) counterRef->SetText(std::string(text));
               })
        .SetDelay(countTime)
        .SetTarget(counter);

    fromPosition.y += 100.0f;
    const bool several = floatingIconAmount > 1;
    for (int i = 0; i < floatingIconAmount; ++i) {
        SceneObject& icon = Scene().Clone(templateIcon, &Object());
        const engine::Vec3 target = templateIcon.Node().Position();
        engine::SceneNode& node = icon.Node();
        node.SetPosition(fromPosition);
        node.SetLocalScale(node.LocalScale() * 0.1f);
        engine::RandomGenerator& random = Scene().Random();
        const float dx = random.Range(-iconSpreadFactor, iconSpreadFactor);
        const float dy = random.Range(-iconSpreadFactor, iconSpreadFactor);
        const float t = random.Range(AddCollectibleAnimDuration / 5.0f, AddCollectibleAnimDuration / 1.5f);
        const float flight = t / animSpeedMultiplier;
        const float spreadTime = skipFirstStep ? 0.0f : flight;
        tweens.Scale(node, 0.9f, spreadTime).SetEase(engine::Ease::Linear);
        engine::Ref<SceneObject> iconRef(icon);
        tweens.Move(node, {fromPosition.x + dx, fromPosition.y + dy, fromPosition.z}, spreadTime)
            .SetEase(engine::Ease::Linear)
            .OnComplete([this, iconRef, target, flight, skipFirstStep, several] {
                if (!iconRef) return;
                Scene()
                    .Tweens()
                    .Move(iconRef->Node(), target, flight)
                    .SetEase(engine::Ease::Linear)
                    .SetDelay(skipFirstStep ? 0.0f : flight / 10.0f)
                    .OnComplete([this, iconRef, several] {
                        if (several) audioManager()->PlaySfx("CoinCollect", 1.0f, false);
                        CollectibleUpdatedAnim();
                        if (iconRef) Scene().Destroy(*iconRef);
                    });
            });
    }
}

void GUIManager::CollectibleUpdatedAnim() {
    auto& tweens = Scene().Tweens();
    for (SceneObject* part : {_collectibleUiBg.Get(), _collectibleUiIcon.Get()}) {
        engine::SceneNode& node = part->Node();
        tweens.Complete(node);
        tweens.Scale(node, node.LocalScale(), 0.25f).From(engine::Vec3(1.25f));
    }
}

void GUIManager::AddFloatingText(float amountToAdd, float textAnimDuration, engine::Vec3 textStartPos) {
    auto& tweens = Scene().Tweens();
    Text& text = ComponentOf<Text>(*_collectedAmountText, "text");
    engine::SceneNode& node = _collectedAmountText->Node();
    float total = amountToAdd;
    if (_floatingTextOnGoing) total += ParseShownAmount(text.GetText());
    CancelInvoke("FloatingTextComplete");
    Invoke("FloatingTextComplete", 1.75f);
    tweens.Complete(node);
    tweens.Scale(node, node.LocalScale(), 0.25f).From(engine::Vec3(1.35f));
    if (!_floatingTextOnGoing) {
        const engine::Vec3 screen = WorldToScreen(textStartPos);
        node.SetPosition({screen.x + 50.0f, screen.y, screen.z});
        tweens.NewSequence()
            .Append(tweens.MoveY(node, screen.y + 50.0f, textAnimDuration))
            .Join(engine::ui::TweenAlpha(tweens, text, 1.0f, textAnimDuration))
            .SetId("FloatIntro");
        _floatingTextOnGoing = true;
    }
    const long whole = std::lround(total);
    text.SetText(whole >= 0 ? "+" + std::to_string(whole) : std::to_string(whole));
}

void GUIManager::FloatingTextComplete() {
    auto& tweens = Scene().Tweens();
    Text& text = ComponentOf<Text>(*_collectedAmountText, "text");
    engine::SceneNode& node = _collectedAmountText->Node();
    tweens.NewSequence()
        .Append(engine::ui::TweenAlpha(tweens, text, 0.0f, 0.35f))
        .Join(tweens.MoveY(node, node.Position().y + 50.0f, 0.35f))
        .SetId("FloatOutro")
        .OnComplete([this] { _floatingTextOnGoing = false; });
}

void GUIManager::PopText(std::optional<std::string> popText, bool repeatAnim, const std::string& textColor) {
    auto& tweens = Scene().Tweens();
    Text& text = *popupText;
    engine::SceneNode& node = text.Node();
    if (!popText) {
        if (SuccessTexts.empty()) throw std::out_of_range("SuccessTexts: no text to pick");
        popText = SuccessTexts[size_t(Scene().Random().Range(0, int(SuccessTexts.size()) - 1))];
    }
    // A colour that does not parse is fully transparent; the entrance fades up to the
    // colour's own alpha, so such a text stays unseen.
    const engine::Color color = ParseHtmlColor(textColor).value_or(engine::Color(0, 0, 0, 0));
    text.SetColor(color);
    text.SetText(*popText);
    auto entrance = [&] {
        auto scale = tweens.Scale(node, 1.0f, 0.5f).From(1.5f).SetEase(engine::Ease::InOutCubic);
        auto fade =
            engine::ui::TweenAlpha(tweens, text, color.a, 0.5f).From(0.0f).SetEase(engine::Ease::InOutCubic);
        return std::pair{scale, fade};
    };
    if (repeatAnim) {
        tweens.Kill("popTextSeq");
        auto [scale, fade] = entrance();
        engine::Ref<Text> textRef(text);
        tweens.NewSequence()
            .Append(scale)
            .Join(fade)
            .Append(engine::ui::TweenAlpha(tweens, text, color.a, 1.0f))
            .SetId("popTextSeq")
            .OnComplete([this, textRef] {
                if (!textRef) return;
                auto& t = Scene().Tweens();
                engine::ui::TweenAlpha(t, *textRef, 0.0f, 0.5f);
                t.Scale(textRef->Node(), 0.0f, 0.5f);
            });
        return;
    }
    if (!_popTextOnGoing) {
        entrance();
        _popTextOnGoing = true;
    }
    CancelInvoke("KillPopText");
    Invoke("KillPopText", _popTextDuration);
}

void GUIManager::KillPopText() {
    auto& tweens = Scene().Tweens();
    engine::ui::TweenAlpha(tweens, *popupText, 0.0f, 0.5f);
    tweens.Scale(popupText->Node(), 0.0f, 0.5f);
    _popTextOnGoing = false;
}

void GUIManager::InitTapTap() {
    if (tapTapObj) return;
    tapTapObj = &Scene().Instantiate(*UIModules.at("TapTap"), &Object());
}

void GUIManager::KillTapTap() {
    if (!tapTapObj) return;
    Scene().Destroy(*tapTapObj);
    tapTapObj = nullptr;
}

// ---- the end of a level ---------------------------------------------------------------------------

void GUIManager::HandleWinInterface() {
    GameplayManager& gm = *gameplayManager();
    BestAdManager& ads = *adManager();
    float start = 0.0f, end = 0.0f;
    if (ads.currentUnlockItem) {
        const float p = float(ads.currentUnlockProgress) / 100.0f;
        start = p < 1.0f ? p : p - 0.2f;
        end = std::min(1.0f, start + 0.2f);
    }
    SetUIState(UIState::SuccessLevel, false, gm.collectedCoins, gm.GameSettings->winBonusCoinMultiplier,
               "SKIP LEVEL?", "RETRY", true, false, start, end, std::nullopt);
}

void GUIManager::HandleLoseInterface() {
    audioManager()->PlaySfx("LevelFail", 1.0f, false, 0.5f);
    SetUIState(UIState::FailLevel);
}

void GUIManager::EndLevelUI(EndScreen screenType, int, float, const std::string&, const std::string&, bool,
                            bool, float, float, const std::optional<ShopItem>&) {
    guiActiveState = screenType == EndScreen::Fail ? UIState::FailLevel : UIState::SuccessLevel;
    // No end-level screen is made yet: the level ends at once through the plain road of
    // the reward flow, as the screen's non-rewarded button would end it.
    adManager()->LevelCompleted(screenType == EndScreen::Success);
}

void GUIManager::KillEndLevelUI() {
    // Nothing to close while levels end without a screen.
}

void GUIManager::InterstitialAdCompleted(bool isWin) {
    animManager()->CallAfter(
        [this, isWin] {
            if (isWin)
                levelManager()->OnLevelSuccess(true);
            else
                levelManager()->OnLevelFail();
            EndCurrentLevel();
        },
        0.2f);
}

void GUIManager::EndCurrentLevel() {
    gameplayManager()->EndSession();
    SetUIState(UIState::MainMenu);
}

}  // namespace game
