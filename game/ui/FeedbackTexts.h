#pragma once
// The interface's short-lived texts: the floating amount ("+N" rising beside a world
// point, text "CollectedAmountText" of the coin counter) and the pop text (a cheer such
// as "Great!" in the middle of the screen, text "PopUpText"). Built by the interface
// manager in its Awake; works on the manager's `_collectedAmountText`, `popupText`,
// `_floatingTextOnGoing`, `_popTextOnGoing`, `_popTextDuration` and `SuccessTexts`, and
// times its exits with the manager's named invocations "FloatingTextComplete" and
// "KillPopText".
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class SceneObject;
}

namespace game {

class GUIManager;

class FeedbackTexts {
public:
    explicit FeedbackTexts(GUIManager& ui) : ui_(ui) {}

    // See GUIManager::AddFloatingText. Without "CollectedAmountText" in the coin
    // counter this throws engine::MissingReference (the rest of the interface works
    // without it).
    void AddFloatingText(float amountToAdd, float textAnimDuration, engine::Vec3 textStartPos);
    void FloatingTextComplete();
    // See GUIManager::PopText.
    void PopText(std::optional<std::string> popText, bool repeatAnim, const std::string& textColor);
    void KillPopText();

private:
    engine::SceneObject& AmountText();
    GUIManager& ui_;
};

}  // namespace game
