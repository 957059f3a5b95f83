/*
 * Ties the game's C++ classes to the names the engine's type registry knows them by. One function
 * does all the work: it runs the engine's own registration, then adds component classes and two
 * record types, one statement each. Nothing is registered by static initialisers here, so the
 * names are missing until that function has been called, and they are added in the order of the
 * lines. The lasting state is the registry behind engine::Types() and a flag that stops a second
 * pass.
 */
#include "game/GameTypes.h"

#include "engine/assets/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/EngineTypes.h"
#include "engine/assets/Resources.h"
#include "game/arena/BladeMotion.h"
#include "game/arena/HexagonController.h"
#include "game/arena/HexagonField.h"
#include "game/arena/Sliceable.h"
#include "game/arena/Slicer.h"
#include "game/audio/AudioManager.h"
#include "game/camera/CameraManager.h"
#include "game/camera/CastingView.h"
#include "game/character/AnimationEventController.h"
#include "game/character/CharAnimator.h"
#include "game/character/CharCaster.h"
#include "game/character/CharEquipment.h"
#include "game/character/CharInputController.h"
#include "game/character/CharInteractor.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/character/KirbySphereController.h"
#include "game/character/NameController.h"
#include "game/character/ProgressController.h"
#include "game/core/AnimationManager.h"
#include "game/core/EnemySO.h"
#include "game/core/EyeBlink.h"
#include "game/core/GameSettings.h"
#include "game/core/GameplayManager.h"
#include "game/core/LevelManager.h"
#include "game/core/LevelRules.h"
#include "game/core/Rotate.h"
#include "game/economy/BestAdManager.h"
#include "game/enemies/DamageZoneController.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyPointer.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/HoverPlatformController.h"
#include "game/economy/ItemHolderController.h"
#include "game/economy/ShopManager.h"
#include "game/economy/ShopUIController.h"
#include "game/ui/CoinAnimationController.h"
#include "game/ui/EndLevelUIController.h"
#include "game/ui/FaceCamera.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LabelSpacing.h"
#include "game/core/HitStop.h"
#include "game/ui/HurtFeedback.h"
#include "game/ui/PointerArrow.h"
#include "game/ui/PointerPanel.h"
#include "game/ui/CoinPositioner.h"
#include "game/ui/FaceCamera.h"
#include "game/ui/GUIManager.h"
#include "game/ui/PauseController.h"
#include "game/ui/PopUpController.h"
#include "game/ui/StartControl.h"
#include "game/ui/TapTapController.h"
#include "game/ui/UISafeArea.h"
#include "game/ui/UITransition.h"

namespace game {

// Call this before anything that needs a game type by name. It takes no scene or object, only
// classes and strings, so it can run before either exists.
void RegisterGameTypes() {
    static bool done = false;
    // The flag is a plain bool without a lock, so first calls must not overlap on different
    // threads.
    if (done) return;
    // Set before the work, not after it: a call made from inside one of the registrations returns
    // at once instead of starting the list again. If a registration throws, later calls do not
    // retry it.
    done = true;
    // Comes under the same guard, so a caller gets the engine's types and the game's from one
    // call, the engine's first.
    engine::RegisterEngineTypes();
    // Each subsystem adds its component types here.
    engine::Types().Register<AnimationManager>("AnimationManager");
    // The string is written out separately from the class and the compiler does not compare them.
    // Renaming the class leaves the registered name as it was; changing the string changes the
    // name that lookups must use.
    engine::Types().Register<CameraManager>("CameraManager");
    engine::Types().Register<CastingView>("CastingView");
    engine::Types().Register<AudioManager>("AudioManager");
    // Records go through RegisterRecordType, not Types().Register as the components do; keep a new
    // type with its own kind.
    engine::RegisterRecordType<GameSettings>("GameSettings");
    engine::RegisterRecordType<EnemySO>("EnemySO");
    engine::Types().Register<CharAnimator>("CharAnimator");
    engine::Types().Register<AnimationEventController>("AnimationEventController");
    engine::Types().Register<GameplayManager>("GameplayManager");
    engine::Types().Register<LevelManager>("LevelManager");
    engine::Types().Register<LevelRules>("LevelRules");
    engine::Types().Register<GUIManager>("GUIManager");
    engine::Types().Register<ShopManager>("ShopManager");
    engine::Types().Register<BestAdManager>("BestAdManager");
    engine::Types().Register<UISafeArea>("UISafeArea");
    engine::Types().Register<CharMovement>("CharMovement");
    engine::Types().Register<CharInteractor>("CharInteractor");
    engine::Types().Register<CharCaster>("CharCaster");
    engine::Types().Register<CharInputController>("CharInputController");
    engine::Types().Register<KirbySphereController>("KirbySphereController");
    engine::Types().Register<ProgressController>("ProgressController");
    engine::Types().Register<HPBarController>("HPBarController");
    engine::Types().Register<NameController>("NameController");
    engine::Types().Register<Rotate>("Rotate");
    engine::Types().Register<EyeBlink>("EyeBlink");
    engine::Types().Register<FaceCamera>("FaceCamera");
    engine::Types().Register<LabelSpacing>("LabelSpacing");
    engine::Types().Register<HitStop>("HitStop");
    engine::Types().Register<HurtFeedback>("HurtFeedback");
    engine::Types().Register<CoinAnimationController>("CoinAnimationController");
    engine::Types().Register<TapTapController>("TapTapController");
    engine::Types().Register<HexagonField>("HexagonField");
    // Its Reflect leaves out restingY and the two material pointers, which SetHexagon fills in at
    // run time.
    engine::Types().Register<HexagonController>("HexagonController");
    engine::Types().Register<Slicer>("Slicer");
    // Derives from engine::SliceableObject rather than directly from engine::Component, and is
    // registered under its own most derived type.
    engine::Types().Register<Sliceable>("Sliceable");
    // Reflect lists only the six tuning fields; the rest pose and start time are taken afresh in
    // Start.
    engine::Types().Register<BladeMotion>("BladeMotion");
    engine::Types().Register<Enemy>("Enemy");
    engine::Types().Register<EnemyPointer>("EnemyPointer");
    engine::Types().Register<EnemySpawner>("EnemySpawner");
    engine::Types().Register<DamageZoneController>("DamageZoneController");
    engine::Types().Register<HoverPlatformController>("HoverPlatformController");
    // No header in the include list bears this name; the declaration arrives through another one,
    // so check this line when removing includes.
    engine::Types().Register<HoverTween>("HoverTween");
    engine::Types().Register<PointerPanel>("PointerPanel");
    engine::Types().Register<PointerArrow>("PointerArrow");
    engine::Types().Register<EndLevelUIController>("EndLevelUIController");
    engine::Types().Register<CharEquipment>("CharEquipment");
    engine::Types().Register<ShopUIController>("ShopUIController");
    engine::Types().Register<ItemHolderController>("ItemHolderController");
    engine::Types().Register<CoinPositioner>("CoinPositioner");
    engine::Types().Register<PopUpController>("PopUpController");
    engine::Types().Register<UITransition>("UITransition");
    engine::Types().Register<PauseController>("PauseController");
    // A further component needs its header included above and a line inside this function, after
    // the guard.
    engine::Types().Register<StartControl>("StartControl");
}

}  // namespace game
