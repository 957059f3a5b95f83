/*
 * Runs two short-lived texts on the scene's tweens: an amount that sums up while it stays on
 * screen, and a pop text that fades in, holds and fades out. A first call plays the entrance and
 * raises an on-going flag; later calls while the flag is up change the text and push the exit
 * back. The exit comes through a named invocation on the manager and lets the flag fall. A pop
 * text asked to repeat runs instead as one sequence that restarts on each call.
 */
#include "game/ui/FeedbackTexts.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/ui/CoinCounterSection.h"
#include "game/ui/GUIManager.h"
#include "game/ui/HtmlColor.h"
#include "game/ui/UiLookup.h"

namespace game {

using engine::SceneObject;
using engine::ui::Text;
using namespace ui_lookup;

namespace {

// The floating amount's number: "+12", "12" or "-3".
float ParseShownAmount(const std::string& text) {
    // The whole text must be a number: "+12" gives 12, while "12 coins" stops after two characters
    // and throws, as an empty text does.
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

SceneObject& FeedbackTexts::AmountText() {
    if (!amountText_) amountText_ = &Child(*ui_.CoinCounter().Shown().section, "CollectedAmountText");
    return *amountText_;
}

void FeedbackTexts::AddFloatingText(float amountToAdd, float textAnimDuration, engine::Vec3 textStartPos) {
    auto& tweens = ui_.Scene().Tweens();
    SceneObject& amount = AmountText();
    Text& text = ComponentOf<Text>(amount, "text");
    engine::SceneNode& node = amount.Node();
    float total = amountToAdd;
    // The label itself holds the running sum: with "+3" on screen, an amount of 2 makes 5.
    if (floatingTextOnGoing_) total += ParseShownAmount(text.GetText());
    ui_.CancelInvoke("FloatingTextComplete");
    ui_.Invoke("FloatingTextComplete", 1.75f);
    // Finishes the previous pop first, because the scale read next becomes the new tween's target;
    // read halfway, it would leave the text too large.
    tweens.Complete(node);
    tweens.Scale(node, node.LocalScale(), 0.25f).From(engine::Vec3(1.35f));
    if (!floatingTextOnGoing_) {
        const engine::Vec3 screen = WorldToScreen(ui_.MainCamera(), textStartPos);
        node.SetPosition({screen.x + 50.0f, screen.y, screen.z});
        tweens.NewSequence()
            .Append(tweens.MoveY(node, screen.y + 50.0f, textAnimDuration))
            .Join(engine::ui::TweenAlpha(tweens, text, 1.0f, textAnimDuration))
            .SetId("FloatIntro");
        floatingTextOnGoing_ = true;
    }
    // Zero shows as "+0", and a negative number brings its own sign.
    const long whole = std::lround(total);
    text.SetText(whole >= 0 ? "+" + std::to_string(whole) : std::to_string(whole));
}

void FeedbackTexts::FloatingTextComplete() {
    auto& tweens = ui_.Scene().Tweens();
    SceneObject& amount = AmountText();
    Text& text = ComponentOf<Text>(amount, "text");
    engine::SceneNode& node = amount.Node();
    tweens.NewSequence()
        .Append(engine::ui::TweenAlpha(tweens, text, 0.0f, 0.35f))
        .Join(tweens.MoveY(node, node.Position().y + 50.0f, 0.35f))
        .SetId("FloatOutro")
        .OnComplete([this] { floatingTextOnGoing_ = false; });
}

void FeedbackTexts::PopText(std::optional<std::string> popText, bool repeatAnim,
                            const std::string& textColor) {
    // With repeatAnim the entrance plays again on every call; without it a text already up only
    // changes its words and colour and stays longer.
    auto& tweens = ui_.Scene().Tweens();
    Text& text = *popupText_;
    engine::SceneNode& node = text.Node();
    if (!popText) {
        const auto& texts = successTexts_;
        if (texts.empty()) throw std::out_of_range("SuccessTexts: no text to pick");
        popText = texts[size_t(ui_.Scene().Random().Range(0, int(texts.size()) - 1))];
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
        // Stops the previous run before a new one, so that its fade-out cannot hide the new text.
        tweens.Kill("popTextSeq");
        auto [scale, fade] = entrance();
        engine::Ref<Text> textRef(text);
        tweens.NewSequence()
            .Append(scale)
            .Join(fade)
            .Append(engine::ui::TweenAlpha(tweens, text, color.a, 1.0f))
            .SetId("popTextSeq")
            .OnComplete([this, textRef] {
                // The text may have been destroyed while the sequence ran.
                if (!textRef) return;
                auto& t = ui_.Scene().Tweens();
                engine::ui::TweenAlpha(t, *textRef, 0.0f, 0.5f);
                t.Scale(textRef->Node(), 0.0f, 0.5f);
            });
        return;
    }
    // The exit is timed anew on every call, so calls less than popTextDuration_ apart keep one
    // text up without a second entrance.
    if (!popTextOnGoing_) {
        entrance();
        popTextOnGoing_ = true;
    }
    ui_.CancelInvoke("KillPopText");
    ui_.Invoke("KillPopText", popTextDuration_);
}

void FeedbackTexts::KillPopText() {
    auto& tweens = ui_.Scene().Tweens();
    engine::ui::TweenAlpha(tweens, *popupText_, 0.0f, 0.5f);
    tweens.Scale(popupText_->Node(), 0.0f, 0.5f);
    popTextOnGoing_ = false;
}

}  // namespace game
