// The end-level screen on the real main scene: what the success and failure screens
// show, the multiplier slider's zones, the reward item's fill, the buttons and where
// they lead.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/economy/BestAdManager.h"
#include "game/economy/ShopManager.h"
#include "game/ui/CoinCounterSection.h"
#include "support/MainGame.h"

using engine::SceneObject;
using game::EndLevelUIController;
using game::EndScreen;
using game::ItemType;
using game::ShopItem;
using game::UIState;
using testing_support::MainGame;
using Caption = game::EndLevelUIController::Caption;
using Panel = game::EndLevelUIController::Panel;

namespace {

// Sets uid, name and source and leaves the item's other fields at their defaults. StockShop gives
// no source, so its items count as sold in the shop.
game::ShopManager::GameAvailableItem Entry(int uid, const char* name,
                                           game::ItemSource source = game::ItemSource::Shop) {
    game::ShopManager::GameAvailableItem e;
    e.itemUID = uid;
    e.itemName = name;
    e.itemSource = source;
    return e;
}

// Three locked hats sold in the shop and one skin, put in before the first frame (the
// reward flow chooses its item then). The first reward item is hat 1, "Wizard Hat".
void StockShop(MainGame& m) {
    (void)m;  // the scene is loaded: its shop is registered
    game::ShopManager& shop = *game::shopManager();
    // Both lists are replaced, not extended, so the choice of a reward item does not depend on
    // what the scene had in stock. Hat 1 and skin 1 share a uid: a uid names an item only together
    // with its kind.
    shop.availableHatItems = {Entry(1, "Wizard Hat"), Entry(2, "Crown"), Entry(3, "Cap")};
    shop.availableSkinItems = {Entry(1, "Lava")};
}

// The name of the effect the shared effect source played last (effects without a pitch
// rule share it), and how many it has started.
std::string LastSharedSfx() {
    // The name is worked out backwards: the entry must play through the shared source and own the
    // clip that source holds now. If two entries had the same clip, the first one met would be
    // returned. An empty string means that no entry matched.
    const auto& audio = *game::audioManager();
    for (const auto& [name, entry] : audio.SfxSources)
        if (entry->mySource.Get() == audio._mainSfxSource.Get() &&
            entry->audioClip == audio._mainSfxSource->clip)
            return name;
    return "";
}
// A running total of starts, so a test reads it before an action and compares the difference, not
// the number itself.
uint64_t SharedSfxCount() {
    return game::audioManager()->_mainSfxSource->StartedCount();
}
// For effects with a source of their own, which the shared count does not include. A misspelled
// name makes at() throw instead of reading as zero starts.
uint64_t OwnSfxCount(const char* name) {
    return game::audioManager()->SfxSources.at(name)->mySource->StartedCount();
}

// The icons are looked for only among the direct children of the interface object. Destroyed ones
// are skipped, since an icon may still be listed as a child after its destruction was requested.
int FlyingIcons(MainGame& m) {
    int n = 0;
    for (engine::SceneNode* child : m.Ui().Object().Node().Children())
        if (child->Object().Name() == "CollectibleIcon" && !child->Object().Destroyed()) ++n;
    return n;
}

// Reads the caption the player sees, not the saved coins. Callers pass it to std::stoi, so it has
// to start with a plain number.
std::string Counter(MainGame& m) {
    return m.Ui().CoinCounter().Shown().text->GetComponent<engine::ui::Text>()->GetText();
}

// Plays until the end-level screen has dimmed in and shown its container.
EndLevelUIController& OpenScreen(MainGame& m, bool win, int coins) {
    m.StartPlaying();
    EXPECT_EQ(m.Gameplay().gameState, game::GameState::InGame);
    // The coins are set after play has started and before the result is declared, because the
    // screen works out its amounts from them as it opens.
    m.Gameplay().collectedCoins = coins;
    win ? m.Gameplay().Win() : m.Gameplay().Lose();
    // The screen reference is tested first, as it is empty until the screen exists; only then may
    // its container be asked for. The wait is bounded at 180 steps. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    EXPECT_TRUE(m.game.StepUntil(
        [&] {
            return m.Ui().EndLevelScreen() &&
                   m.Ui().EndLevelScreen()->PanelOf(Panel::Container)->ActiveSelf();
        },
        60 * 3));
    return *m.Ui().EndLevelScreen();
}

// The point is in screen coordinates, the ones Tap takes, and is read anew for each tap, so it
// follows a button that has moved.
engine::Vec2 CenterOf(const engine::ui::Button& b) {
    return b.GetComponent<engine::ui::RectTransform>()->ScreenRect().Center();
}

}  // namespace

TEST(EndLevelScreen, TheSuccessScreenGetsTheRewardItemsFillByItsProgress) {
    struct Case {
        const char* name;
        bool item;
        int progress;
        bool usingFill;
        float start, end;
    };
    // A win is worth a fifth of the fill: progress 0 runs from 0 to 0.2 and progress 80 from 0.8
    // to 1. At 100 the last fifth is played again, so an unclaimed item completes once more, while
    // 120 starts and ends at 1. Without an item both ends stay 0, even with a progress of 60.
    const Case cases[] = {
        {"a fresh item", true, 0, true, 0.0f, 0.2f},
        {"the fifth win: the fill completes", true, 80, true, 0.8f, 1.0f},
        {"completed but not claimed", true, 100, true, 0.8f, 1.0f},
        {"past 100 in memory", true, 120, true, 1.0f, 1.0f},
        {"no reward item", false, 60, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ShopItem> item =
            c.item ? std::optional<ShopItem>(ShopItem(2, ItemType::Hat)) : std::nullopt;
        // WinRequest is static and gets what it needs as arguments, so these cases run without
        // building a scene.
        const game::EndLevelRequest r = game::GUIManager::WinRequest(item, c.progress, 12, 1.5f);
        EXPECT_EQ(r.screenType, EndScreen::Success);
        EXPECT_EQ(r.setLevelCollectedAmount, 12);
        EXPECT_EQ(r.setLevelMultiplierAmount, 1.5f);
        EXPECT_TRUE(r.usingRewardSlider);
        EXPECT_EQ(r.usingFillObject, c.usingFill);
        // The floats are compared exactly on purpose. An end a hair below 1 would look full but
        // would fail an equality test for a completed fill.
        EXPECT_EQ(r.fillPercentStart, c.start);
        EXPECT_EQ(r.fillPercentEnd, c.end) << "compared for equality by the screen";
        // This has to be an ASSERT: the checks below read through the optional, which is only
        // allowed when it holds an item.
        ASSERT_EQ(r.fillObject.has_value(), c.item);
        if (c.item) {
            EXPECT_EQ(r.fillObject->uid, 2);
            EXPECT_EQ(r.fillObject->itemType, ItemType::Hat);
        }
    }
}

TEST(EndLevelScreen, TheFillOrTheSliderShowsAsTheProgressSays) {
    struct Case {
        const char* name;
        bool stocked;
        int progress;
        bool fill, slider, claim;
        std::string text;  // the fill's caption when it has run
    };
    // An unfinished fill and the slider show together. Only a fill that reaches 100 takes the
    // slider away and offers the claim instead, and its caption then gains a second line with the
    // item's name.
    const Case cases[] = {
        {"progress 0: the slider and the fill to 20", true, 0, true, true, false, "<size=50>% </size>20"},
        {"progress 40: to 60", true, 40, true, true, false, "<size=50>% </size>60"},
        {"progress 80: the fill completes, the claim", true, 80, true, false, true,
         "<size=50>% </size>100\nWizard Hat"},
        {"a saved item the shop no longer has: the slider alone", false, 40, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is filled before the scene starts, so the saved item and progress are found as
        // if left by an earlier run.
        MainGame m([&](engine::PrefsStore& p) {
            p.SetText("unlock_item_uid", "1-0");
            p.SetInt("unlock_item_progress", c.progress);
        });
        if (c.stocked) {
            StockShop(m);
        } else {
            // With both lists empty the saved uid matches nothing, so no fill may show although a
            // progress of 40 is saved.
            game::shopManager()->availableHatItems.clear();
            game::shopManager()->availableSkinItems.clear();
        }
        EndLevelUIController& s = OpenScreen(m, true, 4);
        EXPECT_EQ(m.Ui().ActiveUIState(), UIState::SuccessLevel);
        EXPECT_EQ(s.CaptionText(Caption::Title), "SUCCESS");
        EXPECT_EQ(s.PanelOf(Panel::WinRewarded)->Node().LocalPosition(), engine::Vec3(-65.0f, 0.0f, 0.0f));
        EXPECT_EQ(s.PanelOf(Panel::Fill)->ActiveSelf(), c.fill);
        EXPECT_EQ(s.PanelOf(Panel::Slider)->ActiveSelf(), c.slider);
        EXPECT_EQ(s.ClaimsItem(), c.claim);
        // Checked right after the opening, before the fill has run. The same button must be active
        // further down, once the fill has completed.
        if (c.claim) {
            EXPECT_FALSE(s.RewardedButton()->Object().ActiveSelf()) << "the claim waits for the fill";
            EXPECT_EQ(s.FillPicture()->sprite, s.IconOfKind(ItemType::Hat)) << "the item's kind";
        }
        // The fill's own duration plus 1.2 s, so that the final caption and the panels that follow
        // a completed fill are in place before they are checked.
        m.game.StepSeconds(EndLevelUIController::fillDuration + 1.2f);
        if (c.fill) {
            EXPECT_EQ(s.CaptionText(Caption::FillPercent), c.text);
        }
        EXPECT_EQ(s.PanelOf(Panel::FillCompleted)->ActiveSelf(), c.claim);
        // Every state has a button to go on with.
        EXPECT_TRUE(s.RewardedButton()->Object().ActiveInHierarchy());
        // The claim has a button to take the item and another to give it up. The list is compared
        // whole and in order, so an extra button would fail the test as well as a missing one.
        if (c.claim) {
            EXPECT_TRUE(s.PanelOf(Panel::FillRewarded)->ActiveInHierarchy());
            EXPECT_TRUE(s.PanelOf(Panel::FillInterstitial)->ActiveInHierarchy())
                << "the item can be given up";
            EXPECT_EQ(s.ShownButtons(), (std::vector<std::string>{"fillRewarded", "fillInterstitial"}));
        } else {
            EXPECT_EQ(s.ShownButtons(), (std::vector<std::string>{"winRewarded"}));
        }
    }
}

TEST(EndLevelScreen, TheZoneUnderTheArrowSetsTheAmountAndBeepsWhenItChanges) {
    MainGame m;
    // 37 coins give a different amount in each zone: 74 at x2, 111 at x3 and 185 at x5.
    EndLevelUIController& s = OpenScreen(m, true, 37);
    s.ArrowSwing().Pause();  // the arrow stands; the test moves it
    struct Case {
        float at;
        const char* zone;
        const char* amount;
        bool beep;
        const char* dimmed;  // zone images dimmed: the zone's own, and both at a shared bound
    };
    // The order of the rows matters, since a beep is expected only when the zone differs from the
    // one the row before left. At a shared bound the zone nearer the middle wins: 0.25 is Yellow,
    // not Red, and 0.45 and 0.55 are Green. Both zones' images are dimmed there, because the
    // bounds belong to both.
    const Case cases[] = {
        {0.0f, "Red", "74", true, "R"},       {0.2f, "Red", "74", false, "R"},
        {0.25f, "Yellow", "111", true, "RY"}, {0.45f, "Green", "185", true, "YG"},
        {0.5f, "Green", "185", false, "G"},   {0.55f, "Green", "185", false, "YG"},
        {0.75f, "Yellow", "111", true, "RY"}, {1.0f, "Red", "74", true, "R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // Read anew for each row, so that a row accounts for its own beep alone.
        const uint64_t before = SharedSfxCount();
        s.SliderUpdate(c.at);
        EXPECT_EQ(s.ZoneName(), std::optional<std::string>(c.zone));
        EXPECT_EQ(s.CaptionText(Caption::WinRewarded), c.amount);
        const std::string dimmed = c.dimmed;
        // 0.65 is the alpha of a zone under the arrow and 1 that of the others. Checking all three
        // images in each row also shows that a zone left behind returns to full alpha.
        EXPECT_EQ(s.ZoneImage("Red")->Alpha(), dimmed.find('R') != std::string::npos ? 0.65f : 1.0f);
        EXPECT_EQ(s.ZoneImage("Yellow")->Alpha(), dimmed.find('Y') != std::string::npos ? 0.65f : 1.0f);
        EXPECT_EQ(s.ZoneImage("Green")->Alpha(), dimmed.find('G') != std::string::npos ? 0.65f : 1.0f);
        EXPECT_EQ(SharedSfxCount(), before + (c.beep ? 1 : 0));
        if (c.beep) {
            EXPECT_EQ(LastSharedSfx(), "Bip");
        }
    }
    EXPECT_EQ(s.CaptionText(Caption::RedZone1), "x2");
    EXPECT_EQ(s.CaptionText(Caption::YellowZone2), "x3");
    EXPECT_EQ(s.CaptionText(Caption::GreenZone), "x5");
    // The value comes first and the bounds follow. 0.3 lies between 0.25 and 0.45 although the
    // larger bound is given first; 0.2 lies below both.
    EXPECT_TRUE(EndLevelUIController::IsBetween(0.3f, 0.45f, 0.25f)) << "bounds in either order";
    EXPECT_FALSE(EndLevelUIController::IsBetween(0.2f, 0.45f, 0.25f));
}

TEST(EndLevelScreen, TheArrowSwingsOverEveryZone) {
    MainGame m;
    EndLevelUIController& s = OpenScreen(m, true, 5);
    std::set<std::string> seen;
    // The arrow is left swinging here, unlike in the tests that pause it, so the zones come from
    // its real movement.
    const engine::Vec3 start = s.PanelOf(Panel::Arrow)->Node().LocalPosition();
    float leftmost = start.x;
    for (int f = 0; f < 80; ++f) {
        m.game.Step();
        if (auto z = s.ZoneName()) seen.insert(*z);
        // The smallest x is kept while stepping because the arrow turns back at the end. A step
        // may fall just beside the turning point, hence the tolerance of 1 around -168.
        leftmost = std::min(leftmost, s.PanelOf(Panel::Arrow)->Node().LocalPosition().x);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Red", "Yellow", "Green"}));
    EXPECT_NEAR(leftmost, -168.0f, 1.0f) << "from one end of the slider to the other";
}

TEST(EndLevelScreen, TappingTheMultiplierPaysAndFliesTheExtraCoinsIntoTheCounter) {
    struct Case {
        const char* name;
        int coins;
        float at;
        const char* shown;
        int paid;  // added to the store by the reward
        int counted;
        int icons;
        bool greenWin;
    };
    // The shown amount is the coins times the zone's factor, and the reward pays that less the
    // level's own coins: 100 on green shows 500 and pays 400, 37 on yellow shows 111 and pays 74.
    // One icon flies for each coin paid up to a limit of 40, so 10 coins send 10 icons but 74 send
    // 40.
    const Case cases[] = {
        {"100 coins on green", 100, 0.5f, "500", 400, 400, 40, true},
        {"10 coins on red", 10, 0.0f, "20", 10, 10, 10, false},
        {"37 coins on yellow", 37, 0.3f, "111", 74, 74, 40, false},
        {"no coins", 0, 0.5f, "0", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame m;
        EndLevelUIController& s = OpenScreen(m, true, c.coins);
        m.game.StepSeconds(2.5f);  // the footer is in
        // The arrow is paused before the zone is set. If it kept swinging, the frames run by the
        // tap could carry it into another zone and change the amount.
        s.ArrowSwing().Pause();
        s.SliderUpdate(c.at);
        EXPECT_EQ(s.CaptionText(Caption::WinRewarded), c.shown);
        // These readings are taken after the screen has opened and just before the tap, so the
        // differences below contain only what the tap caused.
        const int coinsBefore = m.game.Prefs().GetInt("coin", 0);
        const int counterBefore = std::stoi(Counter(m));
        const uint64_t coinSounds = OwnSfxCount("CoinCollect");
        const uint64_t shared = SharedSfxCount();
        m.Tap(CenterOf(*s.RewardedButton()));
        // Checked before any icon has landed: the money must not depend on the animation running
        // to its end.
        EXPECT_EQ(m.game.Prefs().GetInt("coin", 0), coinsBefore + c.paid) << "saved at once";
        EXPECT_EQ(FlyingIcons(m), c.icons);
        // One start of the sound serves the whole flight, whether 10 or 40 icons are sent; with no
        // icons it stays silent.
        EXPECT_EQ(OwnSfxCount("CoinCollect"), coinSounds + (c.icons > 0 ? 1 : 0));
        EXPECT_EQ(m.Ui().TakenMultiplier(), s.TakenMultiplier());
        // At least one more start, not exactly one, because several effects play through the
        // shared source. The fanfare belongs to the zone, so it is due even with no coins.
        if (c.greenWin) {
            EXPECT_GE(SharedSfxCount(), shared + 1);
        }
        // The zone is an optional that is read in the next check, so the test has to stop here if
        // it is empty.
        ASSERT_TRUE(s.ZoneName());
        EXPECT_TRUE(m.game.Scene().Tweens().IsTweening(*s.ZoneImage(*s.ZoneName()))) << "the taken zone blinks";
        // The result is reported 1.8 s after the tap (0.2 s with no coins).
        const float delay = c.coins != 0 ? 1.8f : 0.2f;
        // The reference is kept apart from Gameplay().world, which will hold the next level. It
        // turns false when this level's object is destroyed, which is how the test sees the moment
        // the level is left.
        const engine::Ref<engine::SceneObject> won = m.Gameplay().world;
        // The two steps bracket the report: 0.1 s before it the old level must still stand, and
        // 0.05 s after it the level must be gone.
        m.game.StepSeconds(delay - 0.1f);
        EXPECT_TRUE(won) << "the level is still there";
        // The counter has to reach its final value before the result is reported, or the change of
        // level would cut the count short.
        EXPECT_EQ(std::stoi(Counter(m)), counterBefore + c.counted) << "the count has ended";
        m.game.StepSeconds(0.15f);
        EXPECT_FALSE(won);
        EXPECT_EQ(m.game.Prefs().GetInt("win_count", 0), 1) << "saved at the win, counted once";
        EXPECT_EQ(m.game.Prefs().GetInt("level", 0), 2);
        EXPECT_EQ(m.Gameplay().gameState, game::GameState::MainMenu);
        // Closing the screen and building the next level take effect in the following frames, so
        // they are not checked at once.
        m.game.Step(2);
        EXPECT_FALSE(m.Ui().EndLevelScreen()) << "the screen is closed";
        EXPECT_TRUE(m.Gameplay().world) << "the next level is built";
        EXPECT_TRUE(m.WaitForMainMenu());
    }
}

TEST(EndLevelScreen, GreenPlaysItsFanfareAndALevelMultiplierScalesEveryAmount) {
    MainGame m;
    // The settings are copied and the copy is changed, so the loaded asset keeps its values. The
    // new object is put in before the screen opens, because the captions are filled from it then.
    auto settings = std::make_shared<game::GameSettings>(*m.Gameplay().GameSettings);
    settings->winBonusCoinMultiplier = 1.5f;
    m.Gameplay().GameSettings = engine::Res<game::GameSettings>(settings, "Settings/GameSettings");
    EndLevelUIController& s = OpenScreen(m, true, 7);
    EXPECT_EQ(s.CaptionText(Caption::WinInterstitial), "10") << "7 x 1.5, truncated";
    EXPECT_EQ(s.CaptionText(Caption::WinMultiplier), "x1.5");
    EXPECT_EQ(s.CaptionText(Caption::GreenZone), "x7.5");
    EXPECT_EQ(s.CaptionText(Caption::YellowZone1), "x4.5");
    EXPECT_EQ(s.CaptionText(Caption::RedZone2), "x3");
    s.ArrowSwing().Pause();
    s.SliderUpdate(0.5f);
    EXPECT_EQ(s.CaptionText(Caption::WinRewarded), "52") << "7 x 5 x 1.5";
    m.game.StepSeconds(2.5f);
    // Read after the win, so the part of the bonus that was paid with the win is already in this
    // number.
    const int before = m.game.Prefs().GetInt("coin", 0);
    const int counter = std::stoi(Counter(m));
    m.Tap(CenterOf(*s.RewardedButton()));
    EXPECT_EQ(LastSharedSfx(), "GreenWin");
    // The saved coins and the counter are expected to differ. The store gains 1.5 x 7 x 4 = 42
    // from the tap, while the counter climbs by 7 x 6.5 = 45.5, cut to 45, since it has yet to
    // show the bonus that came with the win.
    EXPECT_EQ(m.game.Prefs().GetInt("coin", 0), before + 42) << "1.5 x 7 x (5 - 1)";
    ASSERT_TRUE(m.game.StepUntil([&] { return !m.Gameplay().world; }, 200));
    EXPECT_EQ(m.game.Prefs().GetInt("coin", 0), before + 42)
        << "the level's bonus, 7 x 0.5, came with the win";
    EXPECT_EQ(std::stoi(Counter(m)), counter + 45) << "7 x (5 x 1.5 - 1) counted up";
}

TEST(EndLevelScreen, ASecondTapMeetsButtonsThatTakeNoClicks) {
    MainGame m;
    EndLevelUIController& s = OpenScreen(m, true, 10);
    m.game.StepSeconds(2.5f);
    s.ArrowSwing().Pause();
    // Red doubles the 10 coins, so a single payment adds 10 and a second one would show as 20.
    s.SliderUpdate(0.0f);
    const int before = m.game.Prefs().GetInt("coin", 0);
    m.Tap(CenterOf(*s.RewardedButton()));
    EXPECT_FALSE(s.RewardedButton()->Interactable());
    EXPECT_FALSE(s.InterstitialButton()->Interactable());
    // Counted after the first tap, so that its own press sound is not taken for one from the
    // second.
    const uint64_t presses = OwnSfxCount("Button");
    m.Tap(CenterOf(*s.RewardedButton()));
    EXPECT_EQ(OwnSfxCount("Button"), presses) << "the second tap does nothing";
    EXPECT_EQ(m.game.Prefs().GetInt("coin", 0), before + 10) << "paid once";
    ASSERT_TRUE(m.game.StepUntil([&] { return !m.Gameplay().world; }, 200));
    // Stepping on well past the first report gives a second, delayed one time to arrive; it would
    // show as two wins or as level 3.
    m.game.StepSeconds(3.0f);
    EXPECT_EQ(m.game.Prefs().GetInt("win_count", 0), 1);
    EXPECT_EQ(m.game.Prefs().GetInt("level", 0), 2) << "one level was won, not two";
    EXPECT_EQ(m.game.Log().CountAtLeast(engine::LogLevel::Error), 0) << m.game.Log().All();
}

TEST(EndLevelScreen, TheFailureScreenRetriesByItselfWhenItsDecayBarRunsOut) {
    // Level 4 is saved so that a retry, a skip to 5 and a return to the start would each end on a
    // different number.
    MainGame m([](engine::PrefsStore& p) { p.SetInt("level", 4); });
    EndLevelUIController& s = OpenScreen(m, false, 3);
    EXPECT_EQ(m.Ui().ActiveUIState(), UIState::FailLevel);
    EXPECT_EQ(s.CaptionText(Caption::Title), "TRY AGAIN");
    EXPECT_EQ(s.CaptionText(Caption::LoseRewarded), "SKIP LEVEL?");
    EXPECT_EQ(s.CaptionText(Caption::LoseInterstitial), "RETRY");
    EXPECT_EQ(s.ShownButtons(), (std::vector<std::string>{"loseRewarded", "loseInterstitial"}));
    EXPECT_FALSE(s.PanelOf(Panel::Slider)->ActiveSelf());
    // A lost level offers no multiplier and shows no coins, although 3 were collected.
    EXPECT_FALSE(s.CoinsShown());
    // The bar started with the opening: it empties 10 s later and presses the button.
    EXPECT_EQ(s.DecayBar()->Value(), 1.0f) << "full at the opening";
    // The readings add up to 5 s at half, 9.8 s not yet empty and 10.05 s empty, which pins both
    // the even pace and the length of 10 s.
    m.game.StepSeconds(5.0f);
    EXPECT_NEAR(s.DecayBar()->Value(), 0.5f, 0.01f) << "emptying at an even pace";
    m.game.StepSeconds(4.8f);
    EXPECT_GT(s.DecayBar()->Value(), 0.0f);
    EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), 1) << "counted at the loss";
    // Taken before the bar runs out. Afterwards Gameplay().world may already be the rebuilt level,
    // which has the same name.
    const engine::Ref<engine::SceneObject> lost = m.Gameplay().world;
    m.game.StepSeconds(0.25f);
    EXPECT_EQ(s.DecayBar()->Value(), 0.0f);
    // The press disables the button at once, while the level is left a moment later; hence the
    // second short step before the reference is checked.
    EXPECT_FALSE(s.RewardedButton()->Interactable()) << "pressed by the bar";
    m.game.StepSeconds(0.25f);
    EXPECT_FALSE(lost) << "the level was left";
    EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), 1) << "not counted twice";
    EXPECT_EQ(m.game.Prefs().GetInt("level", 0), 4) << "the same level again, never a skip";
    m.game.Step(2);
    ASSERT_TRUE(m.Gameplay().world);
    EXPECT_EQ(m.Gameplay().world->Name(), "Level4");
}

// The failure screen's two buttons do what they say: "SKIP LEVEL?" moves on at once
// (a loss, nothing won, no reward progress, no coins), "RETRY" scales in 3 s after the
// opening and plays the same level again.
TEST(EndLevelScreen, TheFailureScreenSkipsOrRetriesAsItsButtonsSay) {
    struct Case {
        const char* name;
        bool skip;
        int levelAfter;
    };
    for (const Case c : {Case{"skip", true, 5}, Case{"retry", false, 4}}) {
        SCOPED_TRACE(c.name);
        // The coins and the reward progress are given values other than zero, so that both a gain
        // and a reset would be noticed.
        MainGame m([](engine::PrefsStore& p) {
            p.SetInt("level", 4);
            p.SetInt("coin", 50);
            p.SetText("unlock_item_uid", "3-1");
            p.SetInt("unlock_item_progress", 40);
        });
        EndLevelUIController& s = OpenScreen(m, false, 3);
        EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), 1) << "counted at the loss";
        const engine::Ref<engine::SceneObject> lost = m.Gameplay().world;
        engine::SceneNode& retry = s.InterstitialButton()->Object().Node();
        // The button is active from the start and hidden only by its scale of 0, so being active
        // does not mean the player can see it.
        EXPECT_TRUE(s.InterstitialButton()->Object().ActiveInHierarchy());
        EXPECT_EQ(retry.LocalScale().x, 0.0f) << "the retry waits for its 3 s step";
        if (c.skip) {
            m.game.StepSeconds(1.5f);  // the footer is up, the retry not yet
            m.Tap(CenterOf(*s.RewardedButton()));
        } else {
            // 2.9 s is just short of the retry's step, so the scale must still be close to 0; at
            // 4.1 s the growth has to be finished before the button is tapped.
            m.game.StepSeconds(2.9f);
            EXPECT_LT(retry.LocalScale().x, 0.1f);
            m.game.StepSeconds(1.2f);
            EXPECT_EQ(retry.LocalScale().x, 1.0f) << "scaled in";
            m.Tap(CenterOf(*s.InterstitialButton()));
        }
        // Either button disables both, so a skip cannot be followed by a retry of the same level,
        // nor the other way round.
        EXPECT_FALSE(s.RewardedButton()->Interactable());
        EXPECT_FALSE(s.InterstitialButton()->Interactable());
        // 30 steps are enough because no coins have to fly after a loss. The wins above are given
        // up to 200.
        ASSERT_TRUE(m.game.StepUntil([&] { return !lost; }, 30)) << "the level was left";
        EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), 1) << "and its loss not counted again";
        EXPECT_EQ(m.game.Prefs().GetInt("level", 0), c.levelAfter);
        EXPECT_EQ(m.game.Prefs().GetInt("win_count", 0), 0);
        EXPECT_EQ(m.game.Prefs().GetInt("coin", 0), 50) << "no coins for a lost level";
        EXPECT_EQ(m.game.Prefs().GetInt("unlock_item_progress", 0), 40) << "no reward progress";
        m.game.Step(2);
        ASSERT_TRUE(m.Gameplay().world);
        EXPECT_EQ(m.Gameplay().world->Name(), "Level" + std::to_string(c.levelAfter));
        EXPECT_EQ(m.game.Log().CountAtLeast(engine::LogLevel::Error), 0) << m.game.Log().All();
    }
}

TEST(EndLevelScreen, TheFillTextRoundsHalvesToEven) {
    // The test rests on both products being exact halves in float. These two checks stop it if
    // they are not, since any rounding rule would otherwise give the same text.
    ASSERT_EQ(0.425f * 100.0f, 42.5f);
    ASSERT_EQ(0.435f * 100.0f, 43.5f);
    // 42.5 goes down to 42 and 43.5 goes up to 44, each to the even neighbour. Rounding halves
    // upwards would give 43 for the first.
    EXPECT_EQ(EndLevelUIController::FillPercentText(0.425f), "<size=50>% </size>42");
    EXPECT_EQ(EndLevelUIController::FillPercentText(0.435f), "<size=50>% </size>44");
    EXPECT_EQ(EndLevelUIController::FillPercentText(0.0f), "<size=50>% </size>0");
    EXPECT_EQ(EndLevelUIController::FillPercentText(1.0f), "<size=50>% </size>100");
}

// The joystick shows in play and is hidden while either end-level screen is open; the
// next main menu has it back.
TEST(EndLevelScreen, TheJoystickIsHiddenUnderBothScreens) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "success" : "failure");
        MainGame m;
        // The object is looked up once and the same pointer is asked at each stage, so the
        // joystick has to be switched off and on, not destroyed and made again.
        SceneObject* stick = m.Scene().FindWithTag("Joystick");
        ASSERT_NE(stick, nullptr);
        m.StartPlaying();
        EXPECT_TRUE(stick->ActiveInHierarchy()) << "in play";
        win ? m.Gameplay().Win() : m.Gameplay().Lose();
        // It is enough that the screen exists: the joystick must be hidden from the opening on,
        // not only once the panels have appeared.
        ASSERT_TRUE(m.game.StepUntil([&] { return bool(m.Ui().EndLevelScreen()); }, 60 * 3));
        EXPECT_FALSE(stick->ActiveInHierarchy()) << "under the screen";
        ASSERT_TRUE(m.TapEndScreenButton());
        ASSERT_TRUE(m.WaitForMainMenu(60 * 3));
        EXPECT_TRUE(stick->ActiveInHierarchy()) << "back on the main menu";
    }
}
