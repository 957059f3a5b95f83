/*
 * Anchors a child rectangle to the screen's safe area and watches the screen for changes on behalf
 * of every instance. The instances list themselves in helpers, and the first live one compares the
 * screen with the shared last readings in its Update. A changed safe area makes the listed
 * instances anchor again, while a changed orientation or resolution raises the shared event.
 * Readings are updated before either response, so one change is answered once.
 */
#include "game/ui/UISafeArea.h"

#include <algorithm>

#include "engine/core/Scene.h"

namespace game {

namespace {
void Prune() {
    // References to destroyed instances test as null; left at the front, one would stop every
    // instance from watching.
    std::erase_if(UISafeArea::helpers, [](const engine::Ref<UISafeArea>& h) { return !h; });
}
}  // namespace

engine::Screen& UISafeArea::ScreenOf(UISafeArea& helper) {
    return helper.Scene().Service<engine::Screen>();
}

void UISafeArea::Record(engine::Screen& screen, bool orientation, bool resolution, bool safeArea) {
    if (orientation) lastOrientation = screen.Orientation();
    if (resolution) lastResolution = engine::Vec2(float(screen.Width()), float(screen.Height()));
    if (safeArea) lastSafeArea = screen.SafeArea();
}

void UISafeArea::Awake() {
    Prune();
    // Readings left by instances that are all gone belong to a screen that is gone too
    // (a scene loaded again): the first live instance records afresh.
    if (helpers.empty()) screenChangeVarsInitialized = false;
    const bool known =
        std::any_of(helpers.begin(), helpers.end(), [this](const auto& h) { return h.Get() == this; });
    if (!known) helpers.push_back(this);
    canvas = GetComponent<engine::ui::Canvas>();
    rectTransform = GetComponent<engine::ui::RectTransform>();
    if (engine::SceneObject* child = Object().Find("SafeArea"))
        safeAreaTransform = child->GetComponent<engine::ui::RectTransform>();
    // Real readings taken now keep the first Update from mistaking the defaults for a change.
    if (!screenChangeVarsInitialized) {
        Record(ScreenOf(*this), true, true, true);
        screenChangeVarsInitialized = true;
    }
    ApplySafeArea();
}

void UISafeArea::OnDestroy() {
    std::erase_if(helpers, [this](const engine::Ref<UISafeArea>& h) { return !h || h.Raw() == this; });
}

void UISafeArea::ApplySafeArea() {
    if (!safeAreaTransform || !canvas) return;
    const engine::ScreenRect safe = ScreenOf(*this).SafeArea();
    const engine::ui::UiRect pixels = canvas->PixelRect();
    // On a canvas 2000 pixels wide, a safe area at x 100 and 1800 wide spans 100 to 1900, so the
    // anchors run from 0.05 to 0.95.
    safeAreaTransform->SetAnchorsFromPixelRect(
        {{safe.x, safe.y}, {safe.x + safe.width, safe.y + safe.height}}, pixels.Size());
}

void UISafeArea::Update() {
    Prune();
    if (helpers.empty() || helpers.front().Get() != this) return;
    engine::Screen& screen = ScreenOf(*this);
    // Checked before the resolution: OrientationChanged records both, so a turn that also swaps
    // width and height raises the event once.
    if (watchOrientation && screen.Orientation() != lastOrientation) OrientationChanged();
    if (screen.SafeArea() != lastSafeArea) SafeAreaChanged();
    if (float(screen.Width()) != lastResolution.x || float(screen.Height()) != lastResolution.y)
        ResolutionChanged();
}

void UISafeArea::OrientationChanged() {
    if (helpers.empty()) return;
    Record(ScreenOf(*helpers.front()), true, true, false);
    OnResolutionOrOrientationChanged.Invoke();
}

void UISafeArea::ResolutionChanged() {
    if (helpers.empty()) return;
    Record(ScreenOf(*helpers.front()), false, true, false);
    OnResolutionOrOrientationChanged.Invoke();
}

void UISafeArea::SafeAreaChanged() {
    if (helpers.empty()) return;
    Record(ScreenOf(*helpers.front()), false, false, true);
    // A copy, so the loop stays valid if helpers changes during it.
    const auto all = helpers;
    for (const auto& h : all)
        if (h) h->ApplySafeArea();
}

}  // namespace game
