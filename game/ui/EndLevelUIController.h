#pragma once
// The end-level screen: the panel that closes every level, made from the template
// "Prefabs/UI/EndLevelUI" when the interface enters SuccessLevel or FailLevel and
// destroyed when it returns to the main menu.
//
// After a win it shows "SUCCESS", the level's coins on the rewarded button, a
// multiplier slider whose arrow swings over red, yellow and green zones (x2, x3, x5 by
// default) and the reward item's fill. After a loss it shows "TRY AGAIN", the rewarded
// button "SKIP LEVEL?" (the saved level moves on, the loss is counted, nothing is won)
// and, scaling in after 3 s, "RETRY" (the same level again) with a decay bar under it
// that empties over 10 s from the opening and then retries: the screen never skips by
// itself. The buttons hand the
// choice to the reward flow (BestAdManager), which grants the reward at once and a
// moment later has GUIManager report the result and call EndCurrentLevel here.
//
// Opening: the backdrop fades in over 0.5 s, then the container shows with its
// tweens. With the fill ending at 100 % the rewarded button waits for the fill (2.5 s)
// and comes back as the claim, with the fill's other button to give the item up.
// Every press locks both buttons for 3 s, longer than the level takes to end.
//
// Every template reference and value is private, filled from the template by its name
// (Reflect); the bot, the --state-out report and the checks read what they need through
// the accessors below, and only the screen changes its pieces.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/ResourceFields.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/economy/ShopItem.h"
#include "game/ui/EndScreen.h"

namespace game {

class EndLevelUIController final : public engine::Component {
public:
    static constexpr const char* SUCCESS_TITLE = "SUCCESS";
    static constexpr const char* FAIL_TITLE = "TRY AGAIN";
    static constexpr float fillDuration = 2.5f;  // seconds

    // ---- what the bot, the state report and the checks read ---------------------------------
    EndScreen Screen() const { return activeScreen; }
    // The rewarded button and the plain one (their variants per screen sit inside them).
    engine::ui::Button* RewardedButton() const { return rewardedButton.Get(); }
    engine::ui::Button* InterstitialButton() const { return interstitialButton.Get(); }
    // The screen's texts: the title, the buttons' amounts and captions, the zone labels
    // and the fill's caption.
    enum class Caption {
        Title,
        WinRewarded,
        WinInterstitial,
        WinMultiplier,
        LoseRewarded,
        LoseInterstitial,
        GreenZone,
        YellowZone1,
        YellowZone2,
        RedZone1,
        RedZone2,
        FillPercent,
    };
    std::string CaptionText(Caption caption) const;
    // The screen's parts by what they are: everything but the backdrop, the footer with
    // the buttons, the fill panel and its completion effect, the slider panel and its
    // arrow, and three button variants.
    enum class Panel {
        Container,
        Footer,
        Fill,
        FillCompleted,
        Slider,
        Arrow,
        WinRewarded,
        FillRewarded,
        FillInterstitial,
    };
    // The part, or none when the template has none.
    const engine::SceneObject* PanelOf(Panel panel) const;
    // The zone image named "Red", "Yellow" or "Green"; none for another name.
    const engine::ui::Image* ZoneImage(std::string_view zone) const;
    // The arrow's swing (a handle: pausing it stands the arrow).
    engine::Tween ArrowSwing() const { return sliderTween; }
    // The reward item's filling picture, and the picture of a kind of item for
    // catalogue entries without an icon.
    const engine::ui::Image* FillPicture() const { return fillWhite.Get(); }
    const engine::Res<engine::ui::Sprite>& IconOfKind(ItemType type) const {
        return type == ItemType::Skin ? skinIcon : hatIcon;
    }
    // The failure screen's decay bar.
    const engine::ui::Slider* DecayBar() const { return loseRewardedButtonDecaySlider.Get(); }
    // The fill ends at 100 %: the rewarded button claims the item.
    bool ClaimsItem() const { return fillItemUnlocked; }
    // The zone multiplier taken with the rewarded button (0 before).
    float TakenMultiplier() const { return extraMultiplierAmount; }

    // Starts the opening: the backdrop fades in from nothing to 0.85 over 0.5 s, then the
    // screen of `request.screenType` shows.
    void InitEndLevelUI(const EndLevelRequest& request);
    // The rewarded button (and the fill's decay bar when it runs out): multiplies the
    // coins by the zone under the arrow, claims the filled item, or (failure) skips the
    // level.
    void RewardedButtonOnClick();
    // The plain button (and the failure screen's decay bar): ends the level without a
    // reward (gives up a completed item; after a loss, retries).
    void InterstitialButtonOnClick();
    // Flies the extra coins of the multiplier reward into the coin counter.
    void RunMultiplyCoinAnimation();
    // Tears the level down and returns the interface to the main menu (which destroys
    // this screen).
    void EndCurrentLevel();

    // The slider's step for an arrow at `value` (the elapsed fraction of its swing):
    // picks the zone, dims it, shows the multiplied amount and beeps on a new zone.
    void SliderUpdate(float value);

    // Whether `value` lies between the bounds, both inclusive, in either order.
    static bool IsBetween(float value, float bound1, float bound2);
    // The fill's caption: "<size=50>% </size>" and the percent, rounded half to even.
    static std::string FillPercentText(float fillAmount);

    // For reports of the screen: the zone under the arrow ("Red", "Yellow", "Green")
    // while the slider shows, the amount on the success screen's rewarded button, and
    // the button variants a player can see ("winRewarded", "fillInterstitial", ...).
    std::optional<std::string> ZoneName() const;
    std::optional<long long> CoinsShown() const;
    std::vector<std::string> ShownButtons() const;

    static void Reflect(engine::Fields<EndLevelUIController>& f);

private:
    void Opening();
    void InitFillingReward(float fillPercentStart, float fillPercentEnd, std::optional<ShopItem> fillObject);
    void FillCompleted();
    void InitRewardSlider();
    void PressFeedback(engine::ui::Button& button);
    void LockButtons();
    void StopDecayBars();
    // Empties `slider` over the decay time, then presses the button `press` handles.
    void StartDecay(engine::ui::Slider& slider, void (EndLevelUIController::*press)());
    // A debug line once the rewarded button has come up on screen (for outside drivers).
    void LogButtonsUp() const;
    void Pulse(engine::SceneObject& o, float from, float to);

    // ---- the screen's own pieces (template references and values) ---------------------------
    engine::Ref<engine::ui::Image> sliderGreen, sliderYellow, sliderRed;
    engine::Ref<engine::ui::Image> sliderArrow;
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Text> winRewardedButtonText, winInterstitialButtonText, winInterstitialMultipText;
    engine::Ref<engine::ui::Text> loseRewardedButtonText, loseInterstitialButtonText;
    engine::Ref<engine::ui::Text> greenMultiplierText, yellowMultiplierText1, yellowMultiplierText2,
        redMultiplierText1, redMultiplierText2;
    engine::Ref<engine::ui::Image> fillWhite;
    engine::Ref<engine::ui::Text> fillPercentageText;
    engine::Ref<engine::SceneObject> fillCompletedFx;
    engine::Ref<engine::SceneObject> fillingRewardParent, multiplierSliderParent;
    engine::Ref<engine::SceneObject> winRewardedButtonParent, fillRewardedButtonParent,
        fillInterstitialButtonParent;
    engine::Ref<engine::SceneObject> footerParent;
    engine::Ref<engine::ui::Slider> loseRewardedButtonDecaySlider;
    engine::Ref<engine::SceneObject> UIContainer;
    engine::Ref<engine::ui::Button> rewardedButton, interstitialButton;
    // The reward item's picture by its kind, for catalogue entries without an icon.
    engine::Res<engine::ui::Sprite> hatIcon;
    engine::Ref<engine::ui::Image> fillBgDark;
    engine::Ref<engine::SceneObject> winFx, loseFx;
    engine::Ref<engine::SceneObject> winInterstitialButtonParent, loseRewardedButtonParent,
        loseInterstitialButtonParent;
    engine::Ref<engine::SceneObject> fxRewardedButton;
    engine::Ref<engine::ui::Slider> fillRewardedButtonDecaySlider;
    engine::Ref<engine::ui::Image> shadowDimBg;
    std::vector<engine::Ref<engine::SceneObject>> rewardedVideoIcon;
    engine::Res<engine::ui::Sprite> skinIcon;
    float redMultiplier = 2.0f;
    float yellowMultiplier = 3.0f;
    float greenMultiplier = 5.0f;
    // Where the arrow is: the elapsed time fraction of its current swing, 0 to 1.
    float sliderValue = 0.0f;
    engine::Tween redTween, yellowTween, greenTween;
    std::optional<ShopItem> myRewardItem;  // the item being filled
    int levelCollectedAmount = 0;
    float levelMultiplierAmount = 0.0f;
    float buttonDecayDuration = 10.0f;  // seconds
    engine::Tween sliderTween;
    // The zone under the arrow (one of the three zone images), none before the first update.
    engine::Ref<engine::ui::Image> rewardSliderActiveArea;
    bool fillItemUnlocked = false;       // the fill ends at 100 %: the rewarded button claims
    float extraMultiplierAmount = 0.0f;  // the zone taken with the rewarded button
    EndScreen activeScreen = EndScreen::Success;

    EndLevelRequest request_;  // what the opening shows
    long long shownAmount_ = 0;
};

}  // namespace game
