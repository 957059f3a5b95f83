#pragma once
// Keeps an interface canvas's child "SafeArea" inside the screen's safe area (clear of
// notches, rounded corners and gesture bars), so that every section placed under it
// stays visible and reachable. All instances share one watcher (the first live one)
// that notices changes of orientation, resolution and safe area while the game runs.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/input/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"
#include "game/core/Platform.h"

namespace game {

class UISafeArea final : public engine::Component {
public:
    // Every live instance, in creation order.
    static inline std::vector<engine::Ref<UISafeArea>> helpers;
    // Raised when the orientation or the resolution changes.
    static inline engine::ui::UiEvent<> OnResolutionOrOrientationChanged;
    // The last readings; real once `screenChangeVarsInitialized` is set.
    static inline bool screenChangeVarsInitialized = false;
    static inline engine::ScreenOrientation lastOrientation = engine::ScreenOrientation::LandscapeLeft;
    static inline engine::Vec2 lastResolution{0.0f};
    static inline engine::ScreenRect lastSafeArea{};
    // Whether the watcher follows the orientation: on phones and tablets only; a desktop
    // window reports its new shape through the resolution instead.
    static inline bool watchOrientation = IsMobilePlatform();

    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::RectTransform> rectTransform;
    // The child "SafeArea", or none.
    engine::Ref<engine::ui::RectTransform> safeAreaTransform;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Anchors "SafeArea" to the safe area as a share of the canvas; offsets stay as the
    // template has them (zero offsets make it exactly the safe area).
    void ApplySafeArea();
    static void OrientationChanged();
    static void ResolutionChanged();
    static void SafeAreaChanged();

    static void Reflect(engine::Fields<UISafeArea>&) {}

private:
    static engine::Screen& ScreenOf(UISafeArea& helper);
    static void Record(engine::Screen& screen, bool orientation, bool resolution, bool safeArea);
};

}  // namespace game
