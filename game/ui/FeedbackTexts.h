#pragma once
// The interface's short-lived texts: the floating amount ("+N" rising beside a world
// point, text "CollectedAmountText" of the coin counter) and the pop text (a cheer such
// as "Great!" in the middle of the screen, text "PopUpText"). Built by the interface
// manager in its Awake with the two texts it found; holds their state itself, reads the
// manager's camera and coin counter, and times its exits with the manager's named
// invocations "FloatingTextComplete" and "KillPopText".
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace engine {
class SceneObject;
}

namespace game {

class GUIManager;

class FeedbackTexts {
public:
    // `popUpText` is the pop text; `amountText` the floating amount, or none when the
    // coin counter has no "CollectedAmountText" (looked up again at the first use).
    FeedbackTexts(GUIManager& ui, engine::Ref<engine::ui::Text> popUpText,
                  engine::Ref<engine::SceneObject> amountText)
        : ui_(ui), popupText_(std::move(popUpText)), amountText_(std::move(amountText)) {}

    // See GUIManager::AddFloatingText. Without "CollectedAmountText" in the coin
    // counter this throws engine::MissingReference (the rest of the interface works
    // without it).
    void AddFloatingText(float amountToAdd, float textAnimDuration, engine::Vec3 textStartPos);
    void FloatingTextComplete();
    // See GUIManager::PopText.
    void PopText(std::optional<std::string> popText, bool repeatAnim, const std::string& textColor);
    void KillPopText();

    // The cheers a pop text without its own text picks from.
    const std::vector<std::string>& SuccessTexts() const { return successTexts_; }
    // The texts of a failure ("Unlucky", "Failed", "Try Again"); no screen shows them yet.
    const std::vector<std::string>& FailTexts() const { return failTexts_; }
    // Whether the floating amount / the pop text is up (from its entrance to its exit).
    bool FloatingTextOnGoing() const { return floatingTextOnGoing_; }
    bool PopTextOnGoing() const { return popTextOnGoing_; }
    engine::ui::Text& PopUpText() const { return *popupText_; }
    engine::SceneObject* AmountTextObject() const { return amountText_.Get(); }

private:
    engine::SceneObject& AmountText();
    GUIManager& ui_;
    engine::Ref<engine::ui::Text> popupText_;
    engine::Ref<engine::SceneObject> amountText_;
    std::vector<std::string> successTexts_{"Great!", "Awesome!", "Perfect!", "Success!"};
    std::vector<std::string> failTexts_{"Unlucky", "Failed", "Try Again"};
    bool floatingTextOnGoing_ = false;
    bool popTextOnGoing_ = false;
    float popTextDuration_ = 1.0f;  // seconds a pop text stays
};

}  // namespace game
