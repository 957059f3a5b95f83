// The reward flow on the real main scene: the reward item's choice and progress, the
// rewards of the end-level screen granted at once, and the level ending after them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"
#include "game/economy/BestAdManager.h"
#include "game/economy/ShopManager.h"
#include "support/MainGame.h"
#include "support/TempDir.h"

using game::BestAdManager;
using game::ItemSource;
using game::ItemType;
using game::RewardedContext;
using game::ShopItem;
using game::UIState;
using testing_support::MainGame;
using Panel = game::EndLevelUIController::Panel;

namespace {

// Filled in field order, so {1} is a locked shop item with uid 1, and {0, ItemSource::Shop, true}
// is one already owned.
struct Stock {
    int uid;
    ItemSource source = ItemSource::Shop;
    bool unlocked = false;
};

// An entry wearing one of the real models, so a granted item can be put on.
game::ShopManager::GameAvailableItem Entry(const Stock& s, bool skin) {
    game::ShopManager::GameAvailableItem e;
    // Items of one kind share a single model, so the tests tell them apart by uid and type alone.
    e.itemPrefab =
        game::ResourceLoader::LoadPrefab(skin ? "Prefabs/Shop/Skins/Skin1" : "Prefabs/Shop/Hats/Hat1");
    e.itemType = skin ? ItemType::Skin : ItemType::Hat;
    e.itemUID = s.uid;
    e.itemName = "Item " + std::to_string(s.uid);
    e.itemSource = s.source;
    e.itemUnlocked = s.unlocked;
    return e;
}

// The catalogue, put in after the scene has loaded and before its first frame, when the
// reward flow chooses its item.
void StockShop(MainGame& m, const std::vector<Stock>& hats, const std::vector<Stock>& skins = {}) {
    // Fails once a frame has run, because the reward flow would already have chosen from the
    // scene's own catalogue. The assertion leaves only this helper, and the calling test goes on.
    ASSERT_EQ(m.Frame(), 0);
    game::ShopManager& shop = *game::shopManager();
    // Both lists are emptied first, so a call with no items leaves a shop that has nothing to
    // choose from.
    shop.availableHatItems.clear();
    shop.availableSkinItems.clear();
    for (const Stock& s : hats) shop.availableHatItems.push_back(Entry(s, false));
    for (const Stock& s : skins) shop.availableSkinItems.push_back(Entry(s, true));
}

// Three hats sold in the shop: the reward items a fresh install goes through.
void ThreeHats(MainGame& m) {
    StockShop(m, {{1}, {2}, {3}});
}

// The saved text is the uid, a dash and the kind, 0 for a hat and 1 for a skin: "3-1" is the skin
// with uid 3. The fallback "(none)" means the key was never written, while an empty text is a real
// saved value meaning no reward item.
std::string SavedItem(MainGame& m) {
    return m.game.Prefs().GetText("unlock_item_uid", "(none)");
}
// The fallback of -1 keeps a progress that was never saved apart from a saved 0.
int SavedProgress(MainGame& m) {
    return m.game.Prefs().GetInt("unlock_item_progress", -1);
}

// Looked up on each call, since every MainGame brings its own manager; a game must be alive when
// this is used.
BestAdManager& Ads() {
    return *game::adManager();
}

// Wins the level being played through its success screen's rewarded button and steps
// until the next level is built and the main menu is back.
void WinThroughTheScreen(MainGame& m) {
    m.StartPlaying();
    ASSERT_EQ(m.Gameplay().gameState, game::GameState::InGame);
    // Read before the win, because the wait below compares against the level just played.
    const int level = m.Levels().currentLevel();
    m.Gameplay().Win();
    ASSERT_TRUE(m.TapEndScreenButton());
    // The level number alone is not enough: the old world goes before the next one is built, so
    // both must hold before the test carries on.
    ASSERT_TRUE(
        m.game.StepUntil([&] { return m.Levels().currentLevel() == level + 1 && m.Gameplay().world; }, 300));
    ASSERT_TRUE(m.WaitForMainMenu());
    EXPECT_FALSE(m.Ui().EndLevelScreen());
}

// Opens the success screen and waits until the completed fill has brought up its claim
// and its other button.
game::EndLevelUIController& OpenCompletedFill(MainGame& m) {
    m.StartPlaying();
    m.Gameplay().Win();
    // An EXPECT, since a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(m.game.StepUntil(
        [&] {
            // Fetched anew at every step and checked for null, as the screen need not exist yet
            // when the wait begins.
            auto* s = m.Ui().EndLevelScreen();
            // An active panel may still be animating. Callers tap the centre of a button's
            // rectangle, so the wait also lasts until no tween runs on the second button.
            return s && s->PanelOf(Panel::FillInterstitial)->ActiveInHierarchy() &&
                   !m.Scene().Tweens().IsTweening(s->InterstitialButton()->Object().Node());
        },
        60 * 8));
    return *m.Ui().EndLevelScreen();
}

}  // namespace

TEST(RewardFlow, TheRewardItemIsTheFirstLockedShopItemOtherThanTheCurrentOne) {
    struct Case {
        const char* name;
        std::vector<Stock> hats, skins;
        // Compared by uid and type together: with skin 1 as the current item, hat 1 can still be
        // chosen.
        std::optional<ShopItem> current;
        const char* chosen;  // saved text of the next reward item
    };
    const Case cases[] = {
        {"owned, reward-only and outside items are passed over",
         {{0, ItemSource::Shop, true}, {4, ItemSource::Rewarded}, {5, ItemSource::External}, {6}, {7}},
         {},
         std::nullopt,
         "6-0"},
        {"A, B, C with B current: A", {{1}, {2}, {3}}, {}, ShopItem(2, ItemType::Hat), "1-0"},
        {"A current: B", {{1}, {2}, {3}}, {}, ShopItem(1, ItemType::Hat), "2-0"},
        {"skin 1 is not hat 1", {{1}}, {{1}}, ShopItem(1, ItemType::Skin), "1-0"},
        {"hats before skins", {{0, ItemSource::Shop, true}}, {{3}, {4}}, std::nullopt, "3-1"},
        {"the current item is the only one left",
         {{0, ItemSource::Shop, true}, {2}},
         {},
         ShopItem(2, ItemType::Hat),
         ""},
        {"everything owned", {{0, ItemSource::Shop, true}}, {{0, ItemSource::Shop, true}}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame m([](engine::PrefsStore& p) { p.SetInt("unlock_item_progress", 60); });
        StockShop(m, c.hats, c.skins);
        // The first frame makes the flow choose an item by itself, so the case's current item and
        // progress are put in only after it.
        m.game.Step();
        Ads().currentUnlockItem = c.current;
        Ads().currentUnlockProgress = 60;
        // The argument says whether progress starts over: false changes the item and keeps the 60,
        // true also sets progress to 0 in memory and in the store.
        Ads().IterateCurrentUnlockItem(false);
        EXPECT_EQ(SavedItem(m), c.chosen);
        // An empty expected text stands for no item at all, so the optional must be empty in
        // exactly those cases.
        EXPECT_EQ(Ads().currentUnlockItem.has_value(), std::string(c.chosen) != "");
        EXPECT_EQ(Ads().currentUnlockProgress, 60) << "kept";
        Ads().IterateCurrentUnlockItem(true);
        EXPECT_EQ(Ads().currentUnlockProgress, 0);
        EXPECT_EQ(SavedProgress(m), 0);
    }
}

TEST(RewardFlow, AFreshInstallChoosesItsItemAndAVanishedOneIsReplacedKeepingTheProgress) {
    struct Case {
        const char* name;
        const char* saved;  // nullptr: nothing saved
        int progress;
        const char* item;
        int progressAfter;
    };
    const Case cases[] = {
        {"fresh install", nullptr, 0, "1-0", 0},
        {"a saved item the shop has", "3-0", 40, "3-0", 40},
        {"a saved item the shop no longer has", "9-0", 40, "1-0", 40},
        {"a saved skin where only hats are", "1-1", 60, "1-0", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame m([&](engine::PrefsStore& p) {
            // For a null entry the key is left out altogether, which is what a fresh install looks
            // like; writing an empty text would be a different state.
            if (c.saved) p.SetText("unlock_item_uid", c.saved);
            p.SetInt("unlock_item_progress", c.progress);
        });
        ThreeHats(m);
        m.game.Step();
        EXPECT_EQ(SavedItem(m), c.item);
        EXPECT_EQ(SavedProgress(m), c.progressAfter);
        EXPECT_EQ(Ads().currentUnlockProgress, c.progressAfter);
    }
    // Without a catalogue there is no reward item, saved as the empty text.
    MainGame bare;
    // The empty list still clears the scene's own items, which would otherwise supply a reward
    // item.
    StockShop(bare, {});
    bare.game.Step();
    EXPECT_FALSE(Ads().currentUnlockItem);
    EXPECT_EQ(SavedItem(bare), "");
    EXPECT_FALSE(Ads().IsRewardedReady());
    EXPECT_FALSE(Ads().IsInterstitialReady());
}

// The managers start in no fixed order: with the reward flow's first frame before the
// shop's, a fresh install still chooses the first locked hat, never an owned one.
TEST(RewardFlow, TheFirstRewardItemDoesNotDependOnTheManagersOrder) {
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "reward flow first" : "shop first");
        testing_support::TempDir assets("orbcast-assets");
        // The scene is edited below, so each run works on its own copy and the shared assets stay
        // as they are.
        std::filesystem::copy(testing_support::AssetsDir(), assets.Path(),
                              std::filesystem::copy_options::recursive);
        if (swapped) {
            const std::filesystem::path scene = assets.Path() / "Scenes/Main.prefab.json";
            // Read and written in binary, so line endings survive and the exact text search below
            // can match. The stream is closed before the same file is written again.
            std::ifstream in(scene, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            // Must match the scene's text to the character, indent and line end included. If the
            // scene is laid out differently, the assertion stops the test instead of letting it
            // pass with the order unchanged.
            const std::string ads = "    { \"name\": \"BestAdManager\", \"components\": [ { \"type\": \"BestAdManager\" } ] },\n";
            const size_t at = text.find(ads);
            ASSERT_NE(at, std::string::npos);
            text.erase(at, ads.size());
            // Searched only after the erase, which shifts the offsets of whatever followed the
            // removed line.
            const size_t shop = text.find("    { \"name\": \"ShopManager\"");
            ASSERT_NE(shop, std::string::npos);
            text.insert(shop, ads);
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the game loads it.
            std::ofstream(scene, std::ios::trunc | std::ios::binary) << text;
        }
        // Uses the catalogue that comes with the scene. StockShop would replace the items before
        // the first frame and hide the effect of the managers' order.
        testing_support::TestGame g("Scenes/Main", 1, assets.Path());
        g.Step(3);
        EXPECT_EQ(g.Prefs().GetText("unlock_item_uid", "?"), "1-0") << "the first hat not owned";
        EXPECT_EQ(g.Prefs().GetText("items", "?"), "0-0,0-1") << "the starting items, saved once";
        ASSERT_TRUE(game::adManager()->currentUnlockItem);
        EXPECT_EQ(game::adManager()->currentUnlockItem->uid, 1);
        EXPECT_EQ(g.Log().CountAtLeast(engine::LogLevel::Error), 0) << g.Log().All();
    }
}

TEST(RewardFlow, EachWinAddsTwentyAndTheSavedProgressStopsAt100) {
    MainGame m;
    ThreeHats(m);
    m.game.Step();
    std::vector<int> saved;
    // Five steps of 20 reach 100; the sixth shows the two values parting, with 120 in memory and
    // 100 in the store.
    for (int i = 0; i < 6; ++i) {
        Ads().IncreaseUnlockProgress();
        saved.push_back(SavedProgress(m));
    }
    EXPECT_EQ(saved, (std::vector<int>{20, 40, 60, 80, 100, 100}));
    EXPECT_EQ(Ads().currentUnlockProgress, 120) << "not capped in memory";
    const std::string item = SavedItem(m);
    // A second game started with the first one's saved values stands in for a restart. Its manager
    // must read 100, not the 120 the first still holds in memory.
    MainGame next([&](engine::PrefsStore& p) {
        p.SetText("unlock_item_uid", item);
        p.SetInt("unlock_item_progress", 100);
    });
    ThreeHats(next);
    next.game.Step();
    EXPECT_EQ(Ads().currentUnlockProgress, 100) << "after a restart";
}

TEST(RewardFlow, TheMultipliedCoins) {
    struct Case {
        int collected;
        float winBonus, extra;
        int32_t amount;
    };
    // The amounts fit collected x winBonus x (extra - 1), with neither factor below 1: 7 x 1.5 x 4
    // = 42, and 7 x 0.5 x 3 gives 7 x 1 x 2 = 14. The product is not rounded midway, and a result
    // too large for int32_t stops at its maximum.
    const Case cases[] = {
        {37, 1.0f, 3.0f, 74},
        {37, 1.0f, 2.0f, 37},
        {37, 1.0f, 5.0f, 148},
        {37, 1.0f, 0.0f, 37},
        {0, 1.0f, 5.0f, 0},
        {7, 1.5f, 5.0f, 42},
        {7, 0.5f, 3.0f, 14},
        {100, 1.0f, 5.0f, 400},
        {2000000000, 1.0f, 5.0f, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BestAdManager::MultipliedCoins(c.collected, c.winBonus, c.extra), c.amount)
            << c.collected << " x " << c.winBonus << " x " << c.extra;
}

TEST(RewardFlow, TheRetryAfterALossKeepsTheSavedLevel) {
    MainGame m([](engine::PrefsStore& p) { p.SetInt("level", 3); });
    m.StartPlaying();
    m.Gameplay().Lose();
    ASSERT_TRUE(m.TapEndScreenButton());  // "RETRY": the plain road, no reward
    EXPECT_EQ(Ads().currentInterstitialCounter, 1);
    EXPECT_EQ(Ads().lastRewardedLevel, -1);
    EXPECT_EQ(Ads().currentRewardedContext, RewardedContext::None);
    EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), 1) << "counted at the loss";
    // The reference is taken while the lost level still stands; it turns false once that object is
    // destroyed, even after a new world has taken its place.
    const engine::Ref<engine::SceneObject> lost = m.Gameplay().world;
    // The two waits bracket the delay: at 0.15 s the level must still exist, at 0.25 s it must be
    // gone.
    m.game.StepSeconds(0.15f);
    EXPECT_TRUE(lost) << "the level ends 0.2 s later";
    m.game.StepSeconds(0.1f);
    EXPECT_FALSE(lost);
    EXPECT_EQ(m.game.Prefs().GetInt("lose_count", 0), 1) << "and is not counted twice";
    EXPECT_EQ(m.game.Prefs().GetInt("level", 0), 3);
    EXPECT_EQ(m.game.Prefs().GetInt("unlock_item_progress", 0), 0) << "a loss adds no progress";
    m.game.Step(2);
    EXPECT_EQ(m.Gameplay().world->Name(), "Level3");
}

// Five straight wins from a fresh install fill the reward item; the fifth claims it, and
// every level ends back in the main menu with the next level built.
TEST(RewardFlow, TheRewardItemFillsOverFiveWinsAndIsClaimed) {
    MainGame m;
    ThreeHats(m);
    m.game.Step();
    ASSERT_EQ(SavedItem(m), "1-0");
    for (int win = 1; win <= 4; ++win) {
        SCOPED_TRACE(win);
        WinThroughTheScreen(m);
        EXPECT_EQ(SavedProgress(m), 20 * win);
        EXPECT_EQ(SavedItem(m), "1-0");
    }
    // The fifth win is played by hand, because the grant has to be checked between the tap and the
    // end of the level, and WinThroughTheScreen would run past that moment.
    m.StartPlaying();
    m.Gameplay().Win();
    ASSERT_TRUE(m.TapEndScreenButton()) << "the claim came up";
    EXPECT_TRUE(game::shopManager()->availableHatItems[0].itemUnlocked) << "granted at once";
    EXPECT_NE(m.game.Prefs().GetText("items", "").find("1-0"), std::string::npos) << "saved as owned";
    EXPECT_EQ(SavedItem(m), "2-0") << "the next reward item";
    EXPECT_EQ(SavedProgress(m), 0);
    // Level 1 plus five wins makes 6. The progress is checked again after this wait, since an
    // ordinary win would have added 20 by then.
    ASSERT_TRUE(m.game.StepUntil([&] { return m.Levels().currentLevel() == 6 && m.Gameplay().world; }, 300));
    EXPECT_EQ(SavedProgress(m), 0) << "the claiming win adds no progress";
    EXPECT_EQ(m.game.Prefs().GetInt("win_count", 0), 5);
    ASSERT_TRUE(m.WaitForMainMenu());
    WinThroughTheScreen(m);
    EXPECT_EQ(SavedProgress(m), 20) << "the next item fills from the next win";
}

TEST(RewardFlow, AFullOrOverfullItemIsClaimedAndOneCanBeGivenUp) {
    struct Case {
        const char* name;
        int saved;     // progress in the store
        int inMemory;  // progress in memory at the win
        bool giveUp;   // the fill's other button instead of the claim
        const char* itemAfter;
        int progressAfter;
        bool owned;
    };
    // Giving up at 80 moves on to hat 2 without owning hat 1, and the win's 20 goes to the new
    // item. A claim leaves the new item at 0.
    const Case cases[] = {
        {"saved at 100", 100, 100, false, "2-0", 0, true},
        {"past 100 in memory", 100, 120, false, "2-0", 0, true},
        {"given up at 80", 80, 80, true, "2-0", 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainGame m([&](engine::PrefsStore& p) {
            p.SetText("unlock_item_uid", "1-0");
            p.SetInt("unlock_item_progress", c.saved);
        });
        ThreeHats(m);
        m.game.Step();
        // Set after the first frame, which loads the saved value, and before the win, which reads
        // it; this is how memory can hold 120 while the store holds 100.
        Ads().currentUnlockProgress = c.inMemory;
        game::EndLevelUIController& s = OpenCompletedFill(m);
        EXPECT_TRUE(s.ClaimsItem());
        // The picture stops at full even when the progress in memory is 120.
        EXPECT_EQ(s.FillPicture()->FillAmount(), 1.0f);
        EXPECT_FALSE(s.PanelOf(Panel::Slider)->ActiveSelf());
        const engine::ui::Button& button = c.giveUp ? *s.InterstitialButton() : *s.RewardedButton();
        // A tap at the button's place on screen, not a direct click, so the button must also be
        // reachable where it is drawn.
        m.Tap(button.GetComponent<engine::ui::RectTransform>()->ScreenRect().Center());
        ASSERT_TRUE(
            m.game.StepUntil([&] { return m.Levels().currentLevel() == 2 && m.Gameplay().world; }, 300));
        EXPECT_EQ(SavedItem(m), c.itemAfter);
        EXPECT_EQ(SavedProgress(m), c.progressAfter);
        EXPECT_EQ(game::shopManager()->availableHatItems[0].itemUnlocked, c.owned);
        EXPECT_EQ(m.game.Prefs().GetInt("level", 0), 2);
        EXPECT_TRUE(m.WaitForMainMenu());
    }
}
