/*
 * Runs the end-level screen for a win or a fail, from the dimming of the background to the return
 * to the main menu. InitEndLevelUI stores the request and fades in the dim; Opening then fills the
 * texts, shows the matching buttons and starts the reward fill, the multiplier slider or a decay
 * bar. The two click handlers read what those steps left behind (activeScreen, fillItemUnlocked,
 * the slider's active zone) to choose an ad or finish the level. A decay bar that runs out calls
 * the same handlers as a press. The last methods only report what is on screen.
 */
#include "game/ui/EndLevelUIController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/AudioManager.h"
#include "game/core/AnimationManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/TransformExtensions.h"
#include "game/economy/BestAdManager.h"
#include "game/economy/ShopManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UITransition.h"
#include "game/ui/UiLookup.h"

namespace game {

using engine::Ease;
using engine::LoopType;
using engine::SceneObject;
using engine::Vec3;
using engine::ui::Text;

namespace {

void Sfx(const char* name, float pitch = 1.0f) {
    audioManager()->PlaySfx(name, pitch, false, 0.5f);
}

// "n0": whole number with digit grouping ("1,234").
std::string N0(long long value) {
    const bool negative = value < 0;
    // Adding 1 before negating keeps the smallest long long from overflowing: -1234 becomes 1233,
    // then 1234 as unsigned.
    std::string digits = std::to_string(negative ? -(value + 1) + 1ULL : (unsigned long long)value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: in "1234" that is at i
        // = 1, with three left, giving "1,234". The test on i prevents a leading comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

// Drops the fraction towards zero, so 52.5 gives 52. NaN becomes 0, and the clamp to the 32-bit
// range comes before the cast, because casting a double that does not fit is undefined. It also
// means callers can narrow the result to int.
long long Truncated(double value) {
    if (std::isnan(value)) return 0;
    return (long long)std::clamp(value, double(std::numeric_limits<int32_t>::min()),
                                 double(std::numeric_limits<int32_t>::max()));
}

// An unset reference throws with a message about the template instead of being skipped.
void Show(const engine::Ref<SceneObject>& o, bool on) {
    if (!o) throw engine::MissingReference("the end-level screen's template misses an object");
    o->SetActive(on);
}

SceneObject& ParentOf(const SceneObject& o) {
    SceneObject* parent = o.Parent();
    if (!parent) throw engine::MissingReference("the end-level screen's '" + o.Name() + "' has no parent");
    return *parent;
}

// Looks the item up by uid in the list of its type. A type other than Skin searches the hats, but
// the type test in the loop then rejects every entry, so such an item ends in the exception as an
// unknown uid does. The result refers into the shop's own list and should not be kept.
const ShopManager::GameAvailableItem& EntryOf(const ShopItem& item) {
    const ShopManager& shop = *shopManager();
    const auto& entries = item.itemType == ItemType::Skin ? shop.availableSkinItems : shop.availableHatItems;
    for (const auto& e : entries)
        if (e.itemUID == item.uid && (item.itemType == ItemType::Hat || item.itemType == ItemType::Skin))
            return e;
    throw std::out_of_range("the shop has no item " + std::to_string(item.uid) + " of type " +
                            std::to_string(int(item.itemType)));
}

}  // namespace

void EndLevelUIController::Reflect(engine::Fields<EndLevelUIController>& f) {
    using C = EndLevelUIController;
    // Each string is paired by hand with its member, and the compiler does not compare the two, so
    // a renamed member needs its string looked at too.
    f.Add("sliderGreen", &C::sliderGreen)
        .Add("sliderYellow", &C::sliderYellow)
        .Add("sliderRed", &C::sliderRed)
        .Add("sliderArrow", &C::sliderArrow)
        .Add("titleText", &C::titleText)
        .Add("winRewardedButtonText", &C::winRewardedButtonText)
        .Add("winInterstitialButtonText", &C::winInterstitialButtonText)
        .Add("winInterstitialMultipText", &C::winInterstitialMultipText)
        .Add("loseRewardedButtonText", &C::loseRewardedButtonText)
        .Add("loseInterstitialButtonText", &C::loseInterstitialButtonText)
        .Add("greenMultiplierText", &C::greenMultiplierText)
        .Add("yellowMultiplierText1", &C::yellowMultiplierText1)
        .Add("yellowMultiplierText2", &C::yellowMultiplierText2)
        .Add("redMultiplierText1", &C::redMultiplierText1)
        .Add("redMultiplierText2", &C::redMultiplierText2)
        .Add("fillBgDark", &C::fillBgDark)
        .Add("fillWhite", &C::fillWhite)
        .Add("fillPercentageText", &C::fillPercentageText)
        .Add("fillCompletedFx", &C::fillCompletedFx)
        .Add("winFx", &C::winFx)
        .Add("loseFx", &C::loseFx)
        .Add("fillingRewardParent", &C::fillingRewardParent)
        .Add("multiplierSliderParent", &C::multiplierSliderParent)
        .Add("winRewardedButtonParent", &C::winRewardedButtonParent)
        .Add("winInterstitialButtonParent", &C::winInterstitialButtonParent)
        .Add("loseRewardedButtonParent", &C::loseRewardedButtonParent)
        .Add("loseInterstitialButtonParent", &C::loseInterstitialButtonParent)
        .Add("fillRewardedButtonParent", &C::fillRewardedButtonParent)
        .Add("fillInterstitialButtonParent", &C::fillInterstitialButtonParent)
        .Add("footerParent", &C::footerParent)
        .Add("fxRewardedButton", &C::fxRewardedButton)
        .Add("loseRewardedButtonDecaySlider", &C::loseRewardedButtonDecaySlider)
        .Add("fillRewardedButtonDecaySlider", &C::fillRewardedButtonDecaySlider)
        .Add("shadowDimBg", &C::shadowDimBg)
        .Add("UIContainer", &C::UIContainer)
        .Add("rewardedVideoIcon", &C::rewardedVideoIcon)
        .Add("rewardedButton", &C::rewardedButton)
        .Add("interstitialButton", &C::interstitialButton)
        .Add("hatIcon", &C::hatIcon)
        .Add("skinIcon", &C::skinIcon)
        .Add("redMultiplier", &C::redMultiplier)
        .Add("yellowMultiplier", &C::yellowMultiplier)
        .Add("greenMultiplier", &C::greenMultiplier)
        .Method("RewardedButtonOnClick", &C::RewardedButtonOnClick)
        .Method("InterstitialButtonOnClick", &C::InterstitialButtonOnClick);
}

// Both ends count as inside, and the bounds may come in either order. Neighbouring slider zones
// therefore share their border value; SliderUpdate settles which one wins.
bool EndLevelUIController::IsBetween(float value, float bound1, float bound2) {
    return value >= std::min(bound1, bound2) && value <= std::max(bound1, bound2);
}

std::string EndLevelUIController::FillPercentText(float fillAmount) {
    // nearbyint rounds in the default mode: to nearest, halves to the even neighbour.
    const double percent = std::nearbyint(double(fillAmount * 100.0f));
    // The small percent sign stands before the number: a fill of 0.5 gives "<size=50>% </size>50".
    return "<size=50>% </size>" + std::to_string((long long)percent);
}

// ---- opening --------------------------------------------------------------------------------

void EndLevelUIController::InitEndLevelUI(const EndLevelRequest& request) {
    // The request is copied because Opening reads it only after the 0.5 s dim has finished, when
    // the caller's object may be gone.
    activeScreen = request.screenType;
    request_ = request;
    // Through the layout rectangles: the container is still hidden, and its elements take
    // their anchored positions when they are first laid out.
    ui_lookup::ComponentOf<engine::ui::RectTransform>(*winRewardedButtonParent, "layout rectangle")
        .SetAnchoredPosition({-65.0f, 0.0f});
    for (const auto* parent : {&loseRewardedButtonParent, &fillRewardedButtonParent})
        if (Text* t = (*parent)->GetComponentInChildren<Text>(true))
            ui_lookup::ComponentOf<engine::ui::RectTransform>(t->Object(), "layout rectangle")
                .SetAnchoredPosition({0.0f, 0.0f});
    // Hidden for the time of the dim; Opening turns it on again for a fail.
    interstitialButton->Object().SetActive(false);
    for (auto& icon : rewardedVideoIcon)
        if (icon) icon->SetActive(false);
    engine::ui::TweenAlpha(Scene().Tweens(), *shadowDimBg, 0.85f, 0.5f).From(0.0f).OnComplete([this] {
        Opening();
    });
}

// Scales back and forth without end, one second each way. Another scale animation on the same node
// has to kill this one first, as FillCompleted does, or the two would fight over the scale.
void EndLevelUIController::Pulse(SceneObject& o, float from, float to) {
    Scene()
        .Tweens()
        .Scale(o.Node(), to, 1.0f)
        .From(from)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
}

// Builds the screen once the background is dark. The order matters: texts first, then all optional
// parts off, then the win or fail variants, and last the fill, slider or decay bar, which turn
// their own parts back on.
void EndLevelUIController::Opening() {
    auto& tweens = Scene().Tweens();
    const EndLevelRequest& r = request_;
    Show(UIContainer, true);
    const bool success = activeScreen == EndScreen::Success;
    levelCollectedAmount = r.setLevelCollectedAmount;
    // Only a win sets the multiplier; on a fail the field keeps its former value, and the fail
    // path does not use it.
    if (success) levelMultiplierAmount = r.setLevelMultiplierAmount;
    titleText->SetText(success ? SUCCESS_TITLE : FAIL_TITLE);
    // The footer bounces in later on a win (1.25 s) than on a fail (0.25 s). The log call follows
    // when the one-second scale is over, so 2.25 s or 1.25 s after this point.
    tweens.Scale(footerParent->Node(), 1.0f, 1.0f)
        .From(0.0f)
        .SetDelay(success ? 1.25f : 0.25f)
        .SetEase(Ease::OutBounce)
        .OnComplete([this] { LogButtonsUp(); });
    tweens.Scale(interstitialButton->Object().Node(), 1.0f, 1.0f)
        .From(0.0f)
        .SetDelay(3.0f)
        .SetEase(Ease::OutBounce);
    engine::ui::TweenAlpha(tweens, *titleText, 1.0f, 1.0f).From(0.0f);
    if (success) {
        // With 35 coins and a level multiplier of 1.5, the rewarded button starts at "35" and the
        // other shows "52", from 52.5 cut down. If the slider runs, SliderUpdate rewrites the
        // rewarded text at each step.
        shownAmount_ = levelCollectedAmount;
        winRewardedButtonText->SetText(N0(levelCollectedAmount));
        winInterstitialButtonText->SetText(
            N0(Truncated(double(float(levelCollectedAmount) * levelMultiplierAmount))));
        winInterstitialMultipText->SetText("x" +
                                           TransformExtensions::FormattedText(levelMultiplierAmount, 1));
    } else {
        const Vec3 at = footerParent->Node().LocalPosition();
        footerParent->Node().SetLocalPosition(at + Vec3(0.0f, 100.0f, 0.0f));
        loseRewardedButtonText->SetText(r.optionalRewardedLoseText);
        loseInterstitialButtonText->SetText(r.optionalInterstitialLoseText);
        // The retry scales in with its 3 s step beside the skip.
        interstitialButton->Object().SetActive(true);
    }
    // These four have to go off before the win branch below, because InitFillingReward,
    // FillCompleted and InitRewardSlider switch on the ones they need.
    Show(fillRewardedButtonParent, false);
    Show(fillInterstitialButtonParent, false);
    Show(fillingRewardParent, false);
    Show(multiplierSliderParent, false);
    Pulse(ParentOf(*loseRewardedButtonParent), 0.9f, 1.0f);
    tweens.Scale(fxRewardedButton->Node(), Vec3(2.25f, 1.15f, 1.0f), 1.0f)
        .From(Vec3(1.5f, 0.75f, 1.0f))
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
    // From here six objects are switched in opposite pairs, so the win set and the fail set are
    // not up together.
    Show(loseFx, !success);
    Show(loseRewardedButtonParent, !success);
    Show(loseInterstitialButtonParent, !success);
    Show(winFx, success);
    Show(winRewardedButtonParent, success);
    Show(winInterstitialButtonParent, success);
    if (success) {
        if (r.usingFillObject) {
            // An exact comparison: only a request that ends at precisely 1 unlocks the item. At
            // 0.99 the bar just fills that far and the normal win buttons stay.
            if (r.fillPercentEnd != 1.0f) {
                InitFillingReward(r.fillPercentStart, r.fillPercentEnd, r.fillObject);
            } else {
                const Vec3 at = footerParent->Node().LocalPosition();
                footerParent->Node().SetLocalPosition(at + Vec3(0.0f, 100.0f, 0.0f));
                // Both click handlers test this flag later: the rewarded button then claims the
                // item, the other one gives it up.
                fillItemUnlocked = true;
                fxRewardedButton->SetActive(false);
                Show(winRewardedButtonParent, false);
                Show(winInterstitialButtonParent, false);
                // The parents go off as well, so no button is visible while the item fills.
                // FillCompleted turns on the parents of the claim and give-up buttons once the bar
                // is full.
                ParentOf(*winRewardedButtonParent).SetActive(false);
                ParentOf(*winInterstitialButtonParent).SetActive(false);
                InitFillingReward(r.fillPercentStart, r.fillPercentEnd, r.fillObject);
            }
        }
        // A completed fill gets no slider, since its rewarded button is for claiming the item and
        // not for multiplying coins. The limit applies even when the request uses no fill object.
        if (r.usingRewardSlider && r.fillPercentEnd < 1.0f) InitRewardSlider();
    } else {
        // A player who does nothing retries: the bar never skips a level by itself.
        StartDecay(*loseRewardedButtonDecaySlider, &EndLevelUIController::InterstitialButtonOnClick);
    }
}

// Empties the bar evenly from its present value to 0 over buttonDecayDuration, then calls the
// given handler as if the button had been pressed. The handlers call StopDecayBars, so a press by
// the player ends the countdown before it can press a second time.
void EndLevelUIController::StartDecay(engine::ui::Slider& slider, void (EndLevelUIController::*press)()) {
    engine::ui::TweenSliderValue(Scene().Tweens(), slider, 0.0f, buttonDecayDuration)
        .SetEase(Ease::Linear)
        .OnComplete([this, press] { (this->*press)(); });
}

void EndLevelUIController::LogButtonsUp() const {
    // Only logs, and only when the button and all its parents are active; it changes nothing on
    // the screen.
    if (!rewardedButton->Object().ActiveInHierarchy()) return;
    engine::Log::Debug("end-level screen {}: its rewarded button is up", engine::EnumName(activeScreen));
}

// ---- the reward item's fill -----------------------------------------------------------------------

void EndLevelUIController::InitFillingReward(float fillPercentStart, float fillPercentEnd,
                                             std::optional<ShopItem> fillObject) {
    Show(fillingRewardParent, true);
    fillCompletedFx->SetActive(false);
    // Kept for later steps: FillCompleted takes the item's name from it, and RewardedButtonOnClick
    // hands it to the ad manager to claim. Without an item it is empty and both pictures get an
    // empty icon.
    myRewardItem = fillObject;
    engine::Res<engine::ui::Sprite> icon;
    if (fillObject) {
        // The shop's own icon of the item (drawn from its model where the game draws),
        // else the entry's picture, else a picture of the item's kind.
        const auto& entry = EntryOf(*fillObject);
        if (std::shared_ptr<const engine::ui::Sprite> drawn = shopManager()->IconOf(*fillObject))
            icon = engine::Res<engine::ui::Sprite>(std::move(drawn), "shop icon");
        else
            icon = entry.itemIcon ? entry.itemIcon : fillObject->itemType == ItemType::Skin ? skinIcon : hatIcon;
    }
    fillWhite->SetSprite(icon);
    fillBgDark->SetSprite(icon);
    Sfx(fillPercentEnd == 1.0f ? "DrumRoll" : "GoingUp");
    // The start amount is set first because the animation below runs from the current fill to
    // fillPercentEnd.
    fillWhite->SetFillAmount(fillPercentStart);
    engine::Ref<engine::ui::Image> white(*fillWhite);
    // The percent text follows the picture's actual fill, so number and bar agree at each step.
    // The picture is held by reference and checked, in case it goes away while the animation runs.
    // Ending below 1 does nothing more.
    engine::ui::TweenFillAmount(Scene().Tweens(), *fillWhite, fillPercentEnd, fillDuration)
        .OnUpdate([this, white] {
            if (white) fillPercentageText->SetText(FillPercentText(white->FillAmount()));
        })
        .OnComplete([this, fillPercentEnd] {
            if (fillPercentEnd == 1.0f) FillCompleted();
        });
}

// Celebrates a full bar and swaps in the claim and give-up buttons. Runs when the fill animation
// completes, and relies on Opening having hidden the normal win buttons and set fillItemUnlocked.
void EndLevelUIController::FillCompleted() {
    auto& tweens = Scene().Tweens();
    fillWhite->ClearMaterial();
    engine::ui::TweenAlpha(tweens, *fillPercentageText, 0.5f, 0.5f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
    if (winFx) tweens.Scale(winFx->Node(), 0.0f, 3.0f).SetEase(Ease::OutBounce);
    tweens.Scale(fillWhite->Object().Node(), 1.0f, 3.0f).From(0.85f).SetEase(Ease::OutBounce);
    // Read before the animation below starts the object from 0; read afterwards, the target would
    // be 0 times 1.25. A scale of 2 ends at 2.5.
    const Vec3 fxScale = fillCompletedFx->Node().LocalScale();
    tweens.Scale(fillCompletedFx->Node(), fxScale * 1.25f, 1.5f).From(0.0f).SetEase(Ease::OutBounce);
    fillCompletedFx->SetActive(true);
    const std::string name = myRewardItem ? EntryOf(*myRewardItem).itemName : std::string();
    // Adds the name on a second line under the last percent text. This holds because the fill has
    // ended and its update no longer rewrites the text. Without an item the second line is empty.
    fillPercentageText->SetText(fillPercentageText->GetText() + "\n" + name);

    Show(fillRewardedButtonParent, true);
    SceneObject& claim = ParentOf(*fillRewardedButtonParent);
    // Ends any scaling already running on the claim's parent, which would pull against the
    // entrance below.
    tweens.Kill(claim.Node());
    engine::Ref<SceneObject> claimRef(claim);
    // The entrance stops at 0.9, exactly where the pulse begins, so the change from one to the
    // other shows no jump.
    tweens.Scale(claim.Node(), 0.9f, 1.0f).From(0.0f).SetEase(Ease::InOutSine).OnComplete([this, claimRef] {
        if (claimRef) Pulse(*claimRef, 0.9f, 1.0f);
        LogButtonsUp();
    });
    claim.SetActive(true);

    // The fill's other button gives the item up; it shows a second after the claim.
    Show(fillInterstitialButtonParent, true);
    SceneObject& giveUp = ParentOf(*fillInterstitialButtonParent);
    tweens.Kill(giveUp.Node());
    tweens.Scale(giveUp.Node(), 1.0f, 1.0f).From(0.0f).SetEase(Ease::InOutSine).SetDelay(1.0f);
    giveUp.SetActive(true);

    Sfx("FillComplete");
    // When this bar runs out, the item is claimed through the rewarded button's handler, whereas
    // on a fail the bar presses the other button.
    StartDecay(*fillRewardedButtonDecaySlider, &EndLevelUIController::RewardedButtonOnClick);
}

// ---- the multiplier slider ---------------------------------------------------------------------------

void EndLevelUIController::InitRewardSlider() {
    // Sets the arrow swinging over the coloured zones; each step of the swing goes to
    // SliderUpdate, which turns it into coins. Needs levelCollectedAmount and
    // levelMultiplierAmount, which Opening has set by then.
    auto& tweens = Scene().Tweens();
    Show(multiplierSliderParent, true);
    engine::SceneNode& arrow = sliderArrow->Object().Node();
    const Vec3 path[] = {Vec3(0.0f, -45.0f, 0.0f), Vec3(-168.0f, -68.0f, 0.0f)};
    sliderTween = tweens.LocalPath(arrow, path, 0.65f, {engine::PathType::CatmullRom, 10})
                      .SetEase(Ease::InOutSine)
                      .SetLoops(-1, LoopType::Yoyo);
    // The update callback needs the animation's own progress, so it captures a copy of the handle.
    // It is set in a separate step because the handle exists only after the animation is created.
    const engine::Tween swing = sliderTween;
    sliderTween.OnUpdate([this, swing] { SliderUpdate(swing.ElapsedPercentage()); });
    tweens.LocalRotate(arrow, Vec3(0.0f, 0.0f, 15.0f), 0.65f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
    tweens.Scale(arrow, 1.0f, 0.325f).From(0.85f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    // The labels show the whole factor, zone times level: a zone of 2 on a level multiplier of 1.5
    // stands for 3.
    auto label = [this](float multiplier) {
        return "x" + TransformExtensions::FormattedText(levelMultiplierAmount * multiplier, 1);
    };
    greenMultiplierText->SetText(label(greenMultiplier));
    yellowMultiplierText1->SetText(label(yellowMultiplier));
    yellowMultiplierText2->SetText(label(yellowMultiplier));
    redMultiplierText1->SetText(label(redMultiplier));
    redMultiplierText2->SetText(label(redMultiplier));
    shownAmount_ = levelCollectedAmount;
}

// Turns the arrow's progress, 0 to 1, into a zone and an amount. The zones mirror each other
// around the middle: red up to 0.25 and from 0.75, yellow up to 0.45 and from 0.55, green between.
// On a shared border two tests match and the later one wins, so 0.25 counts as yellow and 0.45 as
// green.
void EndLevelUIController::SliderUpdate(float value) {
    // Remembered before the tests overwrite the zone; the comparison at the end needs the old one.
    const engine::ui::Image* previous = rewardSliderActiveArea.Get();
    sliderValue = value;
    // Each zone: dimmed at once while the arrow is over it, full otherwise; the amount
    // follows the zone.
    auto test = [&](bool inside, float multiplier, engine::Ref<engine::ui::Image>& image,
                    engine::Tween& fade) {
        if (inside) {
            // Starts from the collected coins and not from the amount shown, so when two zones
            // match on a border their multipliers do not pile up.
            shownAmount_ = Truncated(double(multiplier * float(levelCollectedAmount)));
            rewardSliderActiveArea = image;
        }
        fade.Kill();
        image->SetAlpha(inside ? 0.65f : 1.0f);
    };
    test(IsBetween(value, 0.0f, 0.25f) || IsBetween(value, 0.75f, 1.0f), redMultiplier, sliderRed, redTween);
    test(IsBetween(value, 0.25f, 0.45f) || IsBetween(value, 0.55f, 0.75f), yellowMultiplier, sliderYellow,
         yellowTween);
    test(IsBetween(value, 0.45f, 0.55f), greenMultiplier, sliderGreen, greenTween);
    // Applies the level multiplier to the amount a zone test has just set: 100 coins in a zone of
    // 2 give 200, and with a level multiplier of 1.5 then 300. It relies on one test having
    // matched; the ranges leave no gap between 0 and 1.
    shownAmount_ = Truncated(double(float(shownAmount_) * levelMultiplierAmount));
    winRewardedButtonText->SetText(N0(shownAmount_));
    // Sounds when the arrow enters another zone, and on the first step, when there was no zone
    // yet; not on every step.
    if (rewardSliderActiveArea.Get() != previous || !previous) Sfx("Bip");
}

// ---- the buttons --------------------------------------------------------------------------------------

void EndLevelUIController::PressFeedback(engine::ui::Button& button) {
    auto& tweens = Scene().Tweens();
    engine::SceneNode& node = button.Object().Node();
    // Stops the node's other animations first, so the scale read next is no longer moving. From a
    // scale of 1 the button shrinks to 0.85.
    tweens.Kill(node);
    const float now = node.LocalScale().x;
    tweens.Scale(node, now * 0.85f, 0.35f).From(now).SetEase(Ease::OutBounce);
}

// Blocks both buttons for 3 s, so one press cannot be followed by a second while its ad or level
// change gets going. The delayed call captures references to the buttons instead of this object,
// and unlocks them only if both still exist.
void EndLevelUIController::LockButtons() {
    rewardedButton->SetInteractable(false);
    interstitialButton->SetInteractable(false);
    engine::Ref<engine::ui::Button> a = rewardedButton, b = interstitialButton;
    animManager()->CallAfter(
        [a, b] {
            if (a && b) {
                a->SetInteractable(true);
                b->SetInteractable(true);
            }
        },
        3.0f);
}

// Stops both bars without asking which one runs. A bar left running would later call its handler
// on top of the button already pressed.
void EndLevelUIController::StopDecayBars() {
    Scene().Tweens().Kill(*loseRewardedButtonDecaySlider);
    Scene().Tweens().Kill(*fillRewardedButtonDecaySlider);
}

// Asks for the rewarded ad that fits the screen: a benefit after a fail, a coin multiplier while
// the slider is up, or the claim of a filled item. No coins are added here;
// RunMultiplyCoinAnimation does that from the multiplier stored below.
void EndLevelUIController::RewardedButtonOnClick() {
    Sfx("Button");
    PressFeedback(*rewardedButton);
    LockButtons();
    StopDecayBars();
    BestAdManager& ads = *adManager();
    switch (activeScreen) {
        case EndScreen::Fail:
            ads.ShowRewardedWith(RewardedContext::LoseBenefit, false);
            return;
        case EndScreen::Success:
            if (multiplierSliderParent->ActiveSelf()) {
                auto& tweens = Scene().Tweens();
                // The zone is unset until the slider's first step. In that case
                // extraMultiplierAmount keeps its former value and the manager is not told of a
                // multiplier.
                if (rewardSliderActiveArea) {
                    engine::ui::TweenAlpha(tweens, *rewardSliderActiveArea, 1.0f, 0.35f)
                        .From(0.5f)
                        .SetEase(Ease::InOutSine)
                        .SetLoops(-1, LoopType::Yoyo);
                    // The zone is known by its picture, compared by address; whatever is neither
                    // red nor yellow counts as green.
                    extraMultiplierAmount = rewardSliderActiveArea.Get() == sliderRed.Get() ? redMultiplier
                                            : rewardSliderActiveArea.Get() == sliderYellow.Get()
                                                ? yellowMultiplier
                                                : greenMultiplier;
                    uiManager()->MultiplierTaken(extraMultiplierAmount);
                }
                // Stops the swing, turn and scaling, which all run on this node. With the swing
                // gone SliderUpdate is no longer called, so zone and amount stay as they were when
                // pressed.
                tweens.Kill(sliderArrow->Object().Node());
                ads.ShowRewardedWith(RewardedContext::MultiplyCoin, true);
            }
            if (fillItemUnlocked) {
                // The item and its progress are set before the ad is requested, so they are in
                // place when the claim is handled.
                ads.currentUnlockItem = myRewardItem;
                ads.currentUnlockProgress = 0;
                ads.ShowRewardedWith(RewardedContext::ClaimItem, true);
            }
            return;
    }
    // Both cases return, so only a value outside the enum gets here.
    ui_lookup::OutOfRange("activeScreen", int(activeScreen));
}

// Goes on without the rewarded ad. A fail just ends the level as lost; this is also what the fail
// screen's decay bar calls. A win pays the level multiplier's extra coins, settles a given-up item
// and ends the level as won.
void EndLevelUIController::InterstitialButtonOnClick() {
    Sfx("Button", 0.5f);
    PressFeedback(*interstitialButton);
    LockButtons();
    StopDecayBars();
    BestAdManager& ads = *adManager();
    switch (activeScreen) {
        case EndScreen::Fail:
            ads.LevelCompleted(false);
            return;
        case EndScreen::Success: {
            if (multiplierSliderParent->ActiveSelf()) multiplierSliderParent->SetActive(false);
            // Only what the multiplier adds to the collected coins: 100 coins at 1.5 give 100 *
            // 0.5 = 50, and a multiplier of 1 gives 0.
            const int amount =
                int(Truncated(double(float(levelCollectedAmount) * (levelMultiplierAmount - 1.0f))));
            // One icon per coin up to 15: an amount of 7 sends 7 icons, 50 sends 15. The clamp
            // also turns a negative amount into 0 icons.
            uiManager()->AddCollectibleToUI(amount, -175.0f, 1.25f, true, true, Vec3(0.0f),
                                            std::clamp(amount, 0, 15), false);
            if (fillItemUnlocked) {
                // The win's progress, saved on the item given up, goes to the next one.
                ads.LoseCurrentUnlockItem();
                ads.IncreaseUnlockProgress();
            }
            ads.LevelCompleted(true);
            return;
        }
    }
    ui_lookup::OutOfRange("activeScreen", int(activeScreen));
}

void EndLevelUIController::RunMultiplyCoinAnimation() {
    // The exact comparison of floats works because RewardedButtonOnClick copies the zone's
    // multiplier unchanged.
    if (extraMultiplierAmount == greenMultiplier) Sfx("GreenWin");
    // The extra over the collected coins again, now with the zone: 100 coins, zone 2 and level 1.5
    // give 100 * (3 - 1) = 200. Up to 40 icons fly here, against 15 without the rewarded ad.
    const int amount = int(Truncated(
        double(float(levelCollectedAmount) * (extraMultiplierAmount * levelMultiplierAmount - 1.0f))));
    uiManager()->AddCollectibleToUI(amount, -175.0f, 1.25f, true, true, Vec3(0.0f), std::clamp(amount, 0, 40),
                                    false);
}

void EndLevelUIController::EndCurrentLevel() {
    // Read before the session ends and the menu state is set, so the choice below rests on the
    // screen that was just closed.
    const bool won = activeScreen == EndScreen::Success;
    gameplayManager()->EndSession();
    GUIManager& ui = *uiManager();
    ui.SetUIState(UIState::MainMenu);
    // A win whose next level is built on another island than the one just won passes
    // under the transition card ("LEVEL COMPLETED" / "Traveling to Dunes..."); while it
    // is up it takes every press and play cannot start under it.
    const int32_t next = PlayerPreferences::Instance().GetLevel();
    // The saved level is taken as the next one to play, which makes next - 1 the level just won;
    // the test next > 1 keeps that at 1 or more. The module is checked before the card is asked
    // for.
    if (won && next > 1 && ui.ReachesNewIsland(next - 1) && ui.HasModule("UITransition")) {
        // Without a known island the card gets no "Traveling to" line, and its island stays empty.
        const std::optional<std::string> island = ui.IslandOf(levelManager()->GetPrefabLevelToPlay(next));
        UITransition& card =
            ui.UITransition(nullptr, std::nullopt,
                            island ? std::optional<std::string>("Traveling to " + *island + "...") : std::nullopt);
        card.island = island;
    }
}

// ---- reports ---------------------------------------------------------------------------------------------

std::optional<std::string> EndLevelUIController::ZoneName() const {
    // No name while the slider is hidden, by itself or through a parent, or before its first step
    // has set a zone.
    if (!multiplierSliderParent || !multiplierSliderParent->ActiveInHierarchy() || !rewardSliderActiveArea)
        return std::nullopt;
    const auto* a = rewardSliderActiveArea.Get();
    if (a == sliderRed.Get()) return "Red";
    if (a == sliderYellow.Get()) return "Yellow";
    return "Green";
}

std::optional<long long> EndLevelUIController::CoinsShown() const {
    // An empty result means that no win screen is up, which callers can tell apart from a win
    // showing 0 coins.
    if (activeScreen != EndScreen::Success || !UIContainer || !UIContainer->ActiveSelf()) return std::nullopt;
    return shownAmount_;
}

std::string EndLevelUIController::CaptionText(Caption caption) const {
    using C = EndLevelUIController;
    // In the order of Caption.
    static constexpr engine::Ref<Text> C::*texts[] = {
        &C::titleText,
        &C::winRewardedButtonText,
        &C::winInterstitialButtonText,
        &C::winInterstitialMultipText,
        &C::loseRewardedButtonText,
        &C::loseInterstitialButtonText,
        &C::greenMultiplierText,
        &C::yellowMultiplierText1,
        &C::yellowMultiplierText2,
        &C::redMultiplierText1,
        &C::redMultiplierText2,
        &C::fillPercentageText,
    };
    // The enum value is the index into the table, so a new Caption needs its entry at the same
    // position. A value past the end or an unset text throws.
    const size_t at = size_t(caption);
    if (at >= std::size(texts) || !(this->*texts[at]))
        throw engine::MissingReference("the end-level screen's template misses a text");
    return (this->*texts[at])->GetText();
}

const SceneObject* EndLevelUIController::PanelOf(Panel panel) const {
    // Answered first because the arrow is an image and does not fit the table. Its place there is
    // a null entry, which keeps the later panels lined up with their enum values.
    if (panel == Panel::Arrow) return sliderArrow ? &sliderArrow->Object() : nullptr;
    using C = EndLevelUIController;
    // In the order of Panel, the arrow (an image) aside.
    static constexpr engine::Ref<SceneObject> C::*objects[] = {
        &C::UIContainer,
        &C::footerParent,
        &C::fillingRewardParent,
        &C::fillCompletedFx,
        &C::multiplierSliderParent,
        nullptr,
        &C::winRewardedButtonParent,
        &C::fillRewardedButtonParent,
        &C::fillInterstitialButtonParent,
    };
    const size_t at = size_t(panel);
    // Unlike CaptionText, a value past the end, an empty entry or an unset object gives null and
    // no exception.
    return at < std::size(objects) && objects[at] ? (this->*objects[at]).Get() : nullptr;
}

// Takes the same names that ZoneName returns, with the same capitals; any other text gives null.
const engine::ui::Image* EndLevelUIController::ZoneImage(std::string_view zone) const {
    if (zone == "Red") return sliderRed.Get();
    if (zone == "Yellow") return sliderYellow.Get();
    if (zone == "Green") return sliderGreen.Get();
    return nullptr;
}

std::vector<std::string> EndLevelUIController::ShownButtons() const {
    std::vector<std::string> out;
    if (!UIContainer || !UIContainer->ActiveSelf()) return out;
    const std::pair<const char*, const engine::Ref<SceneObject>*> variants[] = {
        {"winRewarded", &winRewardedButtonParent},   {"winInterstitial", &winInterstitialButtonParent},
        {"loseRewarded", &loseRewardedButtonParent}, {"loseInterstitial", &loseInterstitialButtonParent},
        {"fillRewarded", &fillRewardedButtonParent}, {"fillInterstitial", &fillInterstitialButtonParent},
    };
    // Checks the whole hierarchy and not just the object's own flag, because Opening also hides
    // buttons through their parents. The names come out in the order of the table, and unset
    // objects are passed over.
    for (const auto& [name, o] : variants)
        if (*o && (*o)->ActiveInHierarchy()) out.push_back(name);
    return out;
}

}  // namespace game
