/*
 * Runs a card's life as a chain of tweens: TransitionStart launches the entrance, the end of a
 * picture's growth runs the caller's action, and TransitionDone launches the exit and schedules
 * the destruction. Awake has to fill the two lists first, because both halves walk them. Two flags
 * keep the chain single: completed_ guards the end of the entrance, isCalledOnce the exit.
 */
#include "game/ui/UITransition.h"

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"

namespace game {

void UITransition::Awake() {
    uiImages.clear();
    uiTexts.clear();
    for (auto* image : Object().GetComponentsInChildren<engine::ui::Image>(true))
        uiImages.emplace_back(image);
    for (auto* text : Object().GetComponentsInChildren<engine::ui::Text>(true)) uiTexts.emplace_back(text);
}

void UITransition::LateUpdate() {
    engine::SceneNode* parent = Node().Parent();
    if (!parent || parent->Children().empty() || parent->Children().back() == &Node()) return;
    // The backdrop moves first, so the card, moved after it, lands directly above it.
    if (backdrop && !backdrop->Destroyed()) backdrop->Node().SetAsLastSibling();
    Node().SetAsLastSibling();
}

void UITransition::OnDestroy() {
    if (backdrop && !backdrop->Destroyed()) Scene().Destroy(*backdrop);
    backdrop = nullptr;
}

void UITransition::TransitionStart(engine::SceneNode& canvas, float duration, std::function<void()> callAfter,
                                   std::optional<std::string> setHeaderText,
                                   std::optional<std::string> setMiddleText) {
    Node().SetParent(&canvas, false);
    Node().SetAsLastSibling();
    const float transDur = duration / 10.0f;
    const float transDelay = transDur * 5.0f;
    if (headerText) headerText->SetText(setHeaderText.value_or(DefaultHeaderText));
    if (middleText) middleText->SetText(setMiddleText.value_or(DefaultMiddleText));

    engine::TweenManager& tweens = Scene().Tweens();
    auto complete = [this, transDur, transDelay, callAfter = std::move(callAfter)] {
        // Every picture's growth ends here; the first one alone goes on.
        if (completed_) return;
        // Set before the action runs, so the other pictures' completions return early even when it
        // throws.
        completed_ = true;
        if (callAfter) {
            try {
                callAfter();
            } catch (...) {
                // The exit is scheduled before the error travels on; completed_ already blocks
                // another attempt, so the card would otherwise stay up.
                TransitionDone(transDur, transDelay);
                throw;
            }
        }
        TransitionDone(transDur, transDelay);
    };
    for (auto& image : uiImages) {
        if (!image) continue;
        tweens.Scale(image->Node(), engine::Vec3(2.0f, 1.2f, 2.0f), transDur)
            .From(engine::Vec3(0.0f))
            .OnComplete(complete);
    }
    for (auto& text : uiTexts)
        if (text) engine::ui::TweenAlpha(tweens, *text, 1.0f, transDur).From(0.0f);
}

void UITransition::TransitionDone(float transDur, float transDelay, const std::function<void()>&) {
    if (isCalledOnce) return;
    engine::TweenManager& tweens = Scene().Tweens();
    for (auto& image : uiImages)
        if (image) tweens.Scale(image->Node(), 0.0f, transDur).SetDelay(transDelay);
    for (auto& text : uiTexts)
        if (text) engine::ui::TweenAlpha(tweens, *text, 0.0f, transDur).SetDelay(transDelay);
    // Counted from this call: a duration of 4 gives 0.4 + 2.0 + 0.1 = 2.5 s, just after the exit
    // tweens end.
    Scene().Destroy(Object(), transDur + transDelay + 0.1f);
    isCalledOnce = true;
}

}  // namespace game
