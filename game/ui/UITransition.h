#pragma once
// A card shown between two screens: its pictures grow in, its header and middle line
// fade in ("LEVEL COMPLETED" / "Traveling to Next Island..." unless the caller gives
// others), the caller's action runs once the pictures have grown, and after a hold the
// card shrinks and fades away and removes itself. GUIManager::UITransition creates it
// from the module "UITransition" with a duration of 4 s: 0.4 in, 2.0 held, 0.4 out,
// gone 0.1 later.
//
// The card needs at least one picture: the end of the pictures' entrance drives the
// rest of its life. A caller's action that throws still lets the card leave (the error
// goes on to the engine's report). While it is up it takes every press (through its
// backdrop) and stays the last thing the interface draws.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class UITransition final : public engine::Component {
public:
    static constexpr const char* DefaultHeaderText = "LEVEL COMPLETED";
    static constexpr const char* DefaultMiddleText = "Traveling to Next Island...";

    // Every picture and text of the card, its own object's included, collected at creation.
    std::vector<engine::Ref<engine::ui::Image>> uiImages;
    std::vector<engine::Ref<engine::ui::Text>> uiTexts;
    // The exit has started.
    bool isCalledOnce = false;
    engine::Ref<engine::ui::Text> headerText;
    engine::Ref<engine::ui::Text> middleText;
    // The transparent backdrop under the card that takes every press while it is up
    // (made by GUIManager::UITransition); destroyed with the card.
    engine::Ref<engine::SceneObject> backdrop;
    // The island the card takes the player to, when it shows one (for reports of the run).
    std::optional<std::string> island;

    void Awake() override;
    // Keeps the card over everything the interface adds while it is up (coins still
    // flying to the counter, the next menu's sections).
    void LateUpdate() override;
    void OnDestroy() override;
    // Puts the card under `canvas` (keeping its local layout) and runs it: over
    // duration / 10 the pictures grow from nothing to (2, 1.2, 2) and the texts fade in;
    // the first growth to end calls `callAfter` (if any), then TransitionDone.
    void TransitionStart(engine::SceneNode& canvas, float duration, std::function<void()> callAfter,
                         std::optional<std::string> setHeaderText = std::nullopt,
                         std::optional<std::string> setMiddleText = std::nullopt);
    // The exit, once per card: after `transDelay` the pictures shrink to nothing and the
    // texts fade out over `transDur`; the card is destroyed 0.1 s after that.
    void TransitionDone(float transDur, float transDelay, const std::function<void()>& callAfter = nullptr);

    static void Reflect(engine::Fields<UITransition>& f) {
        f.Add("headerText", &UITransition::headerText).Add("middleText", &UITransition::middleText);
    }

private:
    bool completed_ = false;  // the completion step has run
};

}  // namespace game
