/*
 * Shows, hides and updates a coin counter whose displayed text is itself the running total: adding
 * coins reads the number back from it and counts up from there. Both ways of changing the number
 * first complete the count tween bound to the text, so a half-counted value is never taken as the
 * total. The flying icons are decoration that runs beside the count, and each landing pulses the
 * counter.
 */
#include "game/ui/CoinCounterSection.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/AudioManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UiLookup.h"

namespace game {

using engine::SceneObject;
using engine::ui::Text;
using namespace ui_lookup;

namespace {

// The coin counter's number. Anything but a plain whole number is a format error.
int64_t ParseCount(const std::string& text) {
    size_t used = 0;
    int64_t value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // std::stoll skips leading blanks and stops at the first non-digit, so its success is not
    // enough: "12a" uses 2 of 3 characters, and " 12" uses all 3 and is caught only by the blank
    // test. The zero test comes first, so text[0] is not read from an empty text. A sign is
    // accepted.
    if (used == 0 || used != text.size() || std::isspace(static_cast<unsigned char>(text[0])))
        throw std::invalid_argument("the coin counter shows '" + text + "', not a whole number");
    return value;
}

}  // namespace

void CoinCounterSection::Init() {
    SceneObject& section = *objects_.section;
    if (section.ActiveSelf()) return;
    section.SetActive(true);
    auto& tweens = ui_.Scene().Tweens();
    for (SceneObject* part : {objects_.background.Get(), objects_.icon.Get(), objects_.text.Get()})
        engine::ui::TweenAlpha(tweens, GraphicOf(*part), 1.0f, GUIManager::UiNotSpecificAnimDuration);
}

void CoinCounterSection::Kill() {
    SceneObject& section = *objects_.section;
    if (!section.ActiveSelf()) return;
    auto& tweens = ui_.Scene().Tweens();
    const float fade = GUIManager::UiNotSpecificAnimDuration;
    engine::ui::TweenAlpha(tweens, GraphicOf(*objects_.background), 0.0f, fade);
    engine::ui::TweenAlpha(tweens, GraphicOf(*objects_.icon), 0.0f, fade);
    engine::Ref<SceneObject> sectionRef(section);
    // All three fades last equally long, so the text's completion alone can switch the section
    // off; doing it earlier would cut the fades short.
    engine::ui::TweenAlpha(tweens, GraphicOf(*objects_.text), 0.0f, fade).OnComplete([sectionRef] {
        if (sectionRef) sectionRef->SetActive(false);
    });
}

void CoinCounterSection::UpdateCoinText(int amount) {
    if (!objects_.section->ActiveSelf()) return;
    Text& text = ComponentOf<Text>(*objects_.text, "text");
    ui_.Scene().Tweens().Complete(text);  // a running count jumps to its end first
    text.SetText(std::to_string(amount));
}

void CoinCounterSection::AddCollectibleToUI(int amountToAdd, float iconSpreadFactor,
                                            float animSpeedMultiplier, bool centerPlayer,
                                            engine::Vec3 fromPosition, int floatingIconAmount,
                                            bool skipFirstStep) {
    engine::Scene& scene = ui_.Scene();
    auto& tweens = scene.Tweens();
    SceneObject& templateIcon = *objects_.icon;
    Text& counter = ComponentOf<Text>(*objects_.text, "text");
    // An empty counter has to become "0" here, because ParseCount throws on an empty text.
    if (counter.GetText().empty()) counter.SetText("0");

    const engine::Vec3 playerPos = player_ ? player_->Position() : engine::Vec3(0.0f);
    // Replaces the caller's fromPosition; without a player the world origin is projected instead.
    if (centerPlayer) fromPosition = WorldToScreen(ui_.MainCamera(), playerPos);
    if (floatingIconAmount > 0) audioManager()->PlaySfx("CoinCollect", 1.0f, false);

    // The count: an earlier one still running ends first, so the counter always ends
    // at the sum of every call.
    tweens.Complete(counter);
    // Saved coins stop at the 32-bit limits, and so does the count.
    const int64_t from = ParseCount(counter.GetText());
    // The sum is formed in 64 bits before clamping, so 2147483640 + 100 ends at 2147483647 instead
    // of wrapping.
    const int64_t to = std::clamp<int64_t>(from + amountToAdd, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max());
    // Half the scaled duration serves as both the delay and the counting time, so the two together
    // fill it. The multiplier is a divisor here and must not be zero.
    const float countTime = GUIManager::AddCollectibleAnimDuration / 2.0f / animSpeedMultiplier;
    engine::Ref<Text> counterRef(counter);
    tweens
        .Count(from, to, countTime,
               [counterRef](std::string_view text) {
                   if (counterRef) counterRef->SetText(std::string(text));
               })
        .SetDelay(countTime)
        .SetTarget(counter);

    fromPosition.y += 100.0f;
    const bool several = floatingIconAmount > 1;
    for (int i = 0; i < floatingIconAmount; ++i) {
        SceneObject& icon = scene.Clone(templateIcon, &ui_.Object());
        const engine::Vec3 target = templateIcon.Node().Position();
        engine::SceneNode& node = icon.Node();
        node.SetPosition(fromPosition);
        node.SetLocalScale(node.LocalScale() * 0.1f);
        engine::RandomGenerator& random = scene.Random();
        const float dx = random.Range(-iconSpreadFactor, iconSpreadFactor);
        const float dy = random.Range(-iconSpreadFactor, iconSpreadFactor);
        // Each icon draws its own time, so they land spread out: for a duration of 1 and a
        // multiplier of 2, a flight lasts between 0.1 and about 0.33 seconds.
        const float t = random.Range(GUIManager::AddCollectibleAnimDuration / 5.0f,
                                     GUIManager::AddCollectibleAnimDuration / 1.5f);
        const float flight = t / animSpeedMultiplier;
        const float spreadTime = skipFirstStep ? 0.0f : flight;
        tweens.Scale(node, 0.9f, spreadTime).SetEase(engine::Ease::Linear);
        engine::Ref<SceneObject> iconRef(icon);
        // The first leg scatters the icon around the start and the second, begun on completion,
        // takes it to the counter. A flight of 0.3 gives 0.3 out, a 0.03 pause and 0.3 home;
        // skipFirstStep zeroes the first two.
        tweens.Move(node, {fromPosition.x + dx, fromPosition.y + dy, fromPosition.z}, spreadTime)
            .SetEase(engine::Ease::Linear)
            .OnComplete([this, iconRef, target, flight, skipFirstStep, several] {
                if (!iconRef) return;
                ui_.Scene()
                    .Tweens()
                    .Move(iconRef->Node(), target, flight)
                    .SetEase(engine::Ease::Linear)
                    .SetDelay(skipFirstStep ? 0.0f : flight / 10.0f)
                    .OnComplete([this, iconRef, several] {
                        // A lone icon lands silently, since the sound at the start already covered
                        // it.
                        if (several) audioManager()->PlaySfx("CoinCollect", 1.0f, false);
                        CollectibleUpdatedAnim();
                        if (iconRef) ui_.Scene().Destroy(*iconRef);
                    });
            });
    }
}

void CoinCounterSection::CollectibleUpdatedAnim() {
    auto& tweens = ui_.Scene().Tweens();
    for (SceneObject* part : {objects_.background.Get(), objects_.icon.Get()}) {
        engine::SceneNode& node = part->Node();
        // Ends a running pulse before LocalScale() is read as the resting size. Otherwise a second
        // coin landing mid-pulse would take, say, 1.1 as the size to return to, and the counter
        // would stay enlarged.
        tweens.Complete(node);
        tweens.Scale(node, node.LocalScale(), 0.25f).From(engine::Vec3(1.25f));
    }
}

}  // namespace game
