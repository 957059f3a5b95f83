// The shop on the real main scene: the catalogue and its prices, purchases with coins
// and rewards, wearing, the saved lists, the shop screen's cells and tabs, and the
// reward item making way when it is bought.
#include <gtest/gtest.h>

#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "game/audio/AudioManager.h"
#include "game/character/CharEquipment.h"
#include "game/core/ResourceLoader.h"
#include "game/economy/BestAdManager.h"
#include "game/economy/ItemHolderController.h"
#include "game/economy/ShopManager.h"
#include "game/economy/ShopUIController.h"
#include "game/ui/UiLookup.h"
#include "support/MainGame.h"

using game::ItemQuality;
using game::ItemSource;
using game::ItemType;
using game::ShopItem;
using game::ShopManager;
using testing_support::MainGame;

namespace {

// A uid is unique only within its type: HAT3 and SKIN3 share the uid 3 and are different items,
// which several tests below rely on.
const ShopItem HAT0(0, ItemType::Hat), HAT1(1, ItemType::Hat), HAT2(2, ItemType::Hat), HAT3(3, ItemType::Hat);
const ShopItem HAT7(7, ItemType::Hat), HAT8(8, ItemType::Hat);
const ShopItem SKIN0(0, ItemType::Skin), SKIN3(3, ItemType::Skin);

// The main scene after its first frames, with a level built and the main menu shown.
struct Shop {
    // The save hook is passed to the game so a test can fill the preferences first. The second
    // wait matters because worn() dereferences the player. A constructor cannot use the ASSERT
    // macros, so a failed wait is recorded and the test runs on.
    explicit Shop(const std::function<void(engine::PrefsStore&)>& save = {}) : m(save) {
        EXPECT_TRUE(m.WaitForMainMenu());
        EXPECT_TRUE(m.game.StepUntil([this] { return bool(m.Gameplay().player); }, 60));
    }
    MainGame m;
    ShopManager& shop() { return *game::shopManager(); }
    game::CharEquipment& worn() { return *m.Gameplay().player->equipment; }
    engine::PrefsStore& prefs() { return m.game.Prefs(); }
    // The fallback text tells a key that was never written from a list saved as empty.
    std::string Saved(const char* key) { return prefs().GetText(key, "(none)"); }
    // The fallback of -1 tells a balance that was never saved from a balance of zero.
    int64_t Coins() { return prefs().GetInt("coin", -1); }
    // Goes through the real shop button, then gives the screen two steps. The returned reference
    // is good only while the screen stays open, since closing clears activeUiController.
    game::ShopUIController& Open() {
        shop().shopButton->Click();
        m.game.Step(2);
        EXPECT_TRUE(shop().activeUiController);
        return *shop().activeUiController;
    }
    // Needs an open screen. A missing cell throws with its uid, so the test fails with a readable
    // message instead of following a null pointer; tests that expect no cell call CellOf directly.
    game::ItemHolderController& Cell(const ShopItem& item) {
        game::ItemHolderController* cell = shop().activeUiController->CellOf(item);
        if (!cell) throw std::runtime_error("no cell for uid " + std::to_string(item.uid));
        return *cell;
    }
    // Whether `name` is what its sound source plays now (the last effect started there).
    bool Sounded(const char* name, float pitch = -1.0f) {
        // An unknown sound name throws here, so a misspelt name cannot pass as a sound that did
        // not play.
        const game::SfxClipsClass& e = *game::audioManager()->SfxSources.at(name);
        // A negative pitch means that the pitch is not checked. The Button sound is told apart by
        // it: 0.8 opens the shop, 1.35 changes tab and 0.5 closes.
        return e.mySource->clip == e.audioClip && (pitch < 0 || std::abs(e.mySource->pitch - pitch) < 1e-4f);
    }
};

// One text serves for price and state: it reads "2,000" on a locked cell, and "Owned" or "Using"
// once the item is bought.
std::string Caption(game::ItemHolderController& cell) {
    return cell.priceText->GetText();
}

}  // namespace

TEST(Shop, AFirstRunOwnsAndWearsTheStartingHatAndSkin) {
    Shop s;
    // Entries are uid-type, so this is hat 0 and skin 0. Both lists are written on a first run
    // although nothing was bought.
    EXPECT_EQ(s.Saved("items"), "0-0,0-1");
    EXPECT_EQ(s.Saved("active_items"), "0-0,0-1");
    for (ItemType type : {ItemType::Hat, ItemType::Skin})
        for (const auto& entry : *s.shop().GetAvailableItemsFor(type))
            EXPECT_EQ(entry.itemUnlocked, entry.itemUID == 0) << entry.itemName;
    EXPECT_TRUE(s.worn().IsWearingItem(HAT0));
    EXPECT_TRUE(s.worn().IsWearingItem(SKIN0));
    // A type outside the enum is answered with false, not with an exception.
    EXPECT_FALSE(s.worn().IsWearingItem(ShopItem(0, ItemType(7))));
    // The hat is an instance of the catalogue's model at the hat place.
    engine::SceneObject& place = *s.worn().hatPlace;
    ASSERT_EQ(place.Node().Children().size(), 1u);
    // The equipped record must point at the very object under the hat place, not at a second copy
    // of the model.
    EXPECT_EQ(s.worn().GetEquippedItemFor(ItemType::Hat)->gameObject.Get(),
              &place.Node().Children()[0]->Object());
}

// Changes one hat and one skin in the live catalogue, runs AdjustItems again for each quality, and
// then reads untouched entries and the failing lookups.
TEST(Shop, PricesFollowTheQualityWhateverTheSceneSays) {
    Shop s;
    ShopManager& shop = s.shop();
    struct Case {
        ItemQuality quality;
        int32_t price;
    };
    const Case cases[] = {{ItemQuality::Legendary, 10000},
                          {ItemQuality::Epic, 6000},
                          {ItemQuality::Rare, 4000},
                          {ItemQuality::Common, 2000},
                          {ItemQuality(9), 123}};  // no quality: the scene's price stays
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.quality));
        auto& hat = shop.availableHatItems[4];
        auto& skin = shop.availableSkinItems[4];
        hat.itemQuality = skin.itemQuality = c.quality;
        // 123 is none of the four set prices, so a price left as it was can be told from one that
        // was worked out. The unknown quality 9 is the case that must keep it.
        hat.itemPrice = skin.itemPrice = 123;
        // The skin is deliberately given the wrong type, so the check below proves that
        // AdjustItems sets it again.
        hat.itemType = skin.itemType = ItemType::Hat;
        shop.AdjustItems();
        EXPECT_EQ(hat.itemPrice, c.price);
        EXPECT_EQ(skin.itemPrice, c.price);
        EXPECT_EQ(skin.itemType, ItemType::Skin) << "the type comes from the array";
    }
    // As the scene has them.
    EXPECT_EQ(shop.GetItemInfo(HAT7)->itemPrice, 10000);
    EXPECT_EQ(shop.GetItemInfo(HAT1)->itemPrice, 2000);
    // An item that is asked for but does not exist is an error, for a bad uid and a bad type
    // alike. Asking for no item at all is allowed and gives a null pointer or an empty name.
    EXPECT_THROW(shop.GetItemInfo(ShopItem(99, ItemType::Hat)), std::out_of_range);
    EXPECT_THROW(shop.GetItemInfo(ShopItem(0, ItemType(5))), std::out_of_range);
    EXPECT_EQ(shop.GetItemInfo(std::nullopt), nullptr);
    EXPECT_EQ(shop.GetItemName(std::nullopt), "");
    EXPECT_EQ(shop.GetItemName(HAT7), "Royal Crown");
}

// Tests both sides of the price limit for a hat of 2000: a balance equal to the price is enough,
// and 1999 is not.
TEST(Shop, TheExactPriceBuysAndOneCoinLessShakesTheCellAndSavesNothing) {
    for (int64_t coins : {int64_t(2000), int64_t(1999)}) {
        SCOPED_TRACE(coins);
        // Each balance gets a fresh game, so the purchase in the first pass cannot leak into the
        // second.
        Shop s([coins](engine::PrefsStore& p) { p.SetInt("coin", coins); });
        s.Open();
        s.m.game.Step(3);
        // The reference is taken before the click and read after it, so the click has to redraw
        // this cell in place.
        game::ItemHolderController& cell = s.Cell(HAT1);
        s.shop().ShopItemClicked(HAT1);
        if (coins == 2000) {
            EXPECT_EQ(s.Coins(), 0);
            // The bought hat is added at the end of the owned list. In the worn list it takes the
            // place of hat 0, so "0-0,0-1" becomes "1-0,0-1": buying also puts the item on.
            EXPECT_EQ(s.Saved("items"), "0-0,0-1,1-0");
            EXPECT_EQ(s.Saved("active_items"), "1-0,0-1");
            EXPECT_TRUE(s.shop().GetItemInfo(HAT1)->itemUnlocked);
            EXPECT_TRUE(s.Sounded("ShopBought"));
            EXPECT_EQ(Caption(cell), "Using");
            EXPECT_EQ(Caption(s.Cell(HAT0)), "Owned");
            // The screen's balance counts down to the new one over a second.
            s.m.game.StepSeconds(1.1f);
            // Read only after 1.1 seconds, because the shown balance lags behind the saved one,
            // which is already 0 at the click.
            EXPECT_EQ(s.shop().activeUiController->shopCoinText->GetText(), "0");
        } else {
            EXPECT_EQ(s.Coins(), 1999);
            EXPECT_EQ(s.Saved("items"), "0-0,0-1");
            EXPECT_EQ(s.Saved("active_items"), "0-0,0-1");
            EXPECT_FALSE(s.shop().GetItemInfo(HAT1)->itemUnlocked);
            EXPECT_TRUE(s.Sounded("Error"));
            // The tween is looked up by its id. The same id is used below to show that a cell is
            // not shaking.
            EXPECT_TRUE(s.m.Scene().Tweens().IsTweening("resetError"));
            EXPECT_EQ(cell.bgOutline->color, engine::Color(1, 0, 0, 1)) << "the frame flashes red";
            // The caption is still the price, so the refused click did not turn the cell into an
            // owned one.
            EXPECT_EQ(Caption(cell), "2,000");
        }
    }
}

TEST(Shop, ARewardedItemIsGrantedWithoutCoinsAndGetsNoCell) {
    Shop s([](engine::PrefsStore& p) { p.SetInt("coin", 0); });
    EXPECT_EQ(s.shop().GetItemInfo(HAT8)->itemSource, ItemSource::Rewarded);
    game::ShopUIController& screen = s.Open();
    EXPECT_EQ(screen.CellOf(HAT8), nullptr) << "rewarded offers are never ready";
    // One cell fewer than there are hats: only hat 8 is left out of the grid.
    EXPECT_EQ(screen.itemGridContainer->Node().Children().size(), s.shop().availableHatItems.size() - 1);
    // The click goes to the shop itself and so works for an item without a cell. With a balance of
    // 0, any charge would show in the coins below.
    s.shop().ShopItemClicked(HAT8);
    EXPECT_TRUE(s.shop().GetItemInfo(HAT8)->itemUnlocked);
    EXPECT_TRUE(s.worn().IsWearingItem(HAT8));
    EXPECT_EQ(s.Saved("items"), "0-0,0-1,8-0");
    EXPECT_EQ(s.Coins(), 0);
    EXPECT_TRUE(s.Sounded("ShopBought"));
    // If the request stayed set, a later reward could be taken for this hat.
    EXPECT_FALSE(game::adManager()->currentShopItem) << "the request is cleared";
    EXPECT_EQ(game::adManager()->currentRewardedContext, game::RewardedContext::None);
}

TEST(Shop, AnExternalItemIsBoughtWithCoins) {
    Shop s([](engine::PrefsStore& p) { p.SetInt("coin", 2500); });
    ASSERT_EQ(s.shop().GetItemInfo(HAT3)->itemSource, ItemSource::External);
    // The screen is not open here, so a purchase must also work with no cells to redraw. The hat
    // costs 2000, which leaves 500 of 2500.
    s.shop().ShopItemClicked(HAT3);
    EXPECT_EQ(s.Coins(), 500);
    EXPECT_EQ(s.Saved("items"), "0-0,0-1,3-0");
    EXPECT_TRUE(s.worn().IsWearingItem(HAT3));
}

TEST(Shop, WearingAnOwnedItemRedrawsBothCellsAndSavesNoPurchase) {
    Shop s([](engine::PrefsStore& p) {
        // Hat 2 is owned but not worn, and 100 coins would not pay for a hat at 2000, so the click
        // can succeed only as a change of clothes.
        p.SetText("items", "0-0,0-1,2-0");
        p.SetInt("coin", 100);
    });
    s.Open();
    // Both references are held across the click, so the captions below show that the old and the
    // new cell are updated, not just the clicked one.
    game::ItemHolderController& old = s.Cell(HAT0);
    game::ItemHolderController& now = s.Cell(HAT2);
    EXPECT_EQ(Caption(old), "Using");
    EXPECT_EQ(Caption(now), "Owned");
    s.shop().ShopItemClicked(HAT2);
    EXPECT_EQ(Caption(old), "Owned");
    EXPECT_EQ(Caption(now), "Using");
    EXPECT_FALSE(now.collectibleIcon->Object().ActiveSelf()) << "no coin beside Using";
    EXPECT_EQ(s.Saved("items"), "0-0,0-1,2-0");
    // Only the hat entry changes; the skin keeps its place behind it.
    EXPECT_EQ(s.Saved("active_items"), "2-0,0-1");
    EXPECT_EQ(s.Coins(), 100);
}

TEST(Shop, BuyingTheRewardItemChoosesTheNextAndKeepsTheProgress) {
    Shop s([](engine::PrefsStore& p) {
        p.SetInt("coin", 5000);
        p.SetText("unlock_item_uid", "1-0");  // the first locked shop hat
        p.SetInt("unlock_item_progress", 40);
    });
    game::BestAdManager& ads = *game::adManager();
    // Uid and type are both compared, since a skin with the uid 1 would be a different reward.
    ASSERT_TRUE(ads.currentUnlockItem && ads.currentUnlockItem->uid == HAT1.uid &&
                ads.currentUnlockItem->itemType == HAT1.itemType)
        << "the saved reward item is loaded";
    ASSERT_EQ(ads.currentUnlockProgress, 40);
    // Hat 1 costs 2000 of the 5000 coins. As it is now owned it can no longer be the reward, so
    // the next one is chosen at once and saved.
    s.shop().ShopItemClicked(HAT1);
    ASSERT_TRUE(ads.currentUnlockItem);
    EXPECT_EQ(ads.currentUnlockItem->uid, 2) << "the first locked shop item left";
    EXPECT_EQ(ads.currentUnlockItem->itemType, ItemType::Hat);
    EXPECT_EQ(s.Saved("unlock_item_uid"), "2-0");
    // The progress belongs to the player and not to the item: the 40 moves on to hat 2, both in
    // memory and in the saved value.
    EXPECT_EQ(ads.currentUnlockProgress, 40);
    EXPECT_EQ(s.prefs().GetInt("unlock_item_progress", -1), 40);
    // Buying an item that is not the reward item leaves the reward item alone.
    s.shop().ShopItemClicked(ShopItem(4, ItemType::Hat));
    EXPECT_EQ(ads.currentUnlockItem->uid, 2);
    // Claimed on the end-level screen (unlocked outside the shop): the progress starts over.
    ads.currentRewardedContext = game::RewardedContext::ClaimItem;
    // The context must be set before this call, because it decides what the reward is spent on.
    // Here hat 2 is claimed, the search moves on past hats 3 and 4, and the progress falls from 40
    // to 0, unlike after a purchase.
    ads.RewardedCompleted();
    EXPECT_TRUE(s.shop().GetItemInfo(HAT2)->itemUnlocked);
    EXPECT_EQ(ads.currentUnlockItem->uid, 5) << "hat 3 is bought outside the shop only, hat 4 is owned";
    EXPECT_EQ(s.prefs().GetInt("unlock_item_progress", -1), 0);
}

TEST(Shop, WithTheShopSwitchedOffThereIsNoButtonAndNothingIsMarkedOwned) {
    // The scene as this game loads it, with the shop switched off.
    Shop s([](engine::PrefsStore& p) {
        p.SetText("items", "0-0,0-1,2-0");
        // The flag is set on the loaded template, so it must happen in this hook, before the
        // scene's objects are made from it.
        auto scene = game::ResourceLoader::Store().Load<engine::Template>("Scenes/Main");
        for (const auto& o : scene->Objects())
            if (auto* c = o->GetComponent<ShopManager>()) c->shopActive = false;
    });
    // Stops the test if the change to the template did not reach the running scene; the checks
    // below would then describe a shop that is on.
    ASSERT_FALSE(s.shop().shopActive);
    EXPECT_FALSE(s.shop().shopButton);
    EXPECT_FALSE(s.shop().GetItemInfo(HAT2)->itemUnlocked);
    // Even the starting hat stays unmarked, though the saved list names it. That list is left as
    // it was, so the purchases are not lost.
    EXPECT_FALSE(s.shop().GetItemInfo(HAT0)->itemUnlocked);
    EXPECT_EQ(s.Saved("items"), "0-0,0-1,2-0");
}

TEST(Equipment, AHatReplacesTheOldOneAndKeepsItsPlaceInTheSavedList) {
    Shop s;
    game::CharEquipment& worn = s.worn();
    // This reference turns false once its object is destroyed, which is how the test sees the old
    // hat go.
    engine::Ref<engine::SceneObject> first = worn.GetEquippedItemFor(ItemType::Hat)->gameObject;
    // Hat 3 was never bought. EquipItem does not ask about ownership, so a caller has to check
    // that first.
    worn.EquipItem(HAT3);
    s.m.game.Step();
    EXPECT_FALSE(first) << "the old hat is destroyed";
    // Hat 3 takes the first place that hat 0 had, ahead of the skin, instead of being added at the
    // end.
    EXPECT_EQ(s.Saved("active_items"), "3-0,0-1");
    ASSERT_EQ(worn.hatPlace->Node().Children().size(), 1u) << "exactly one hat";
    EXPECT_EQ(worn.hatPlace->Node().Children()[0]->Object().Name(), "Hat3");
    EXPECT_TRUE(worn.IsWearingItem(HAT3));
    EXPECT_FALSE(worn.IsWearingItem(SKIN3)) << "skin 3 is another item";

    // The same skin twice: the material again, no object made or destroyed.
    worn.EquipItem(SKIN3);
    s.m.game.Step();
    // Counted after the first change to skin 3 has settled, so the comparison covers the repeated
    // call alone.
    const size_t objects = s.m.Scene().ObjectCount();
    worn.EquipItem(SKIN3);
    s.m.game.Step();
    EXPECT_EQ(s.m.Scene().ObjectCount(), objects);
    const auto skin = s.shop().GetItemObj(SKIN3);
    const engine::Material& want =
        skin->Root().GetComponentInChildren<engine::SkinnedMeshRenderer>(true)->SharedMaterial();
    // The drawn material is compared with the one on the skin's own model in two colours, so a
    // skin that is recorded as worn but not shown would fail.
    EXPECT_EQ(worn.playerRenderer->DrawnMaterial().GetColor("_BaseColor"), want.GetColor("_BaseColor"));
    EXPECT_EQ(worn.playerRenderer->DrawnMaterial().GetColor("_ColorDimCurve"),
              want.GetColor("_ColorDimCurve"));
    EXPECT_EQ(s.Saved("active_items"), "3-0,3-1");
}

TEST(Equipment, TheWornItemsComeBackOnTheNextLevel) {
    Shop s([](engine::PrefsStore& p) {
        p.SetText("items", "0-0,0-1,7-0,4-1");
        // The skin stands first on purpose, the reverse of a first run. Restoring in a fixed order
        // of hat then skin would save "7-0,4-1" and fail below.
        p.SetText("active_items", "4-1,7-0");
    });
    EXPECT_TRUE(s.worn().IsWearingItem(HAT7));
    EXPECT_TRUE(s.worn().IsWearingItem(ShopItem(4, ItemType::Skin)));
    EXPECT_EQ(s.Saved("active_items"), "4-1,7-0") << "saved in the order each type was first worn";
}

TEST(Equipment, ACharacterThatIsNotThePlayerNeverWritesTheWornItems) {
    Shop s;
    // This value differs from what the player wears and from what the enemy puts on, so a write
    // from either would be noticed.
    s.prefs().SetText("active_items", "2-0,0-1");
    // An enemy moves with a CharMovement too.
    engine::SceneObject& enemy =
        s.m.Scene().Instantiate(s.m.Gameplay().Prefab("Enemy"), &*s.m.Gameplay().world);
    auto& equipment = enemy.AddComponent<game::CharEquipment>();
    // The hat place is set by hand before the next step, because the component is added to an
    // enemy here and does not come with the place filled in.
    equipment.hatPlace = &game::ui_lookup::Descendant(enemy, "HatPlace");
    s.m.game.Step(2);
    EXPECT_FALSE(equipment.isPlayer);
    // The saved list names hat 2 and skin 0, so an empty record shows that the list was not
    // applied to the enemy.
    EXPECT_TRUE(equipment.equippedItems.empty()) << "nothing restored";
    equipment.EquipItem(HAT3);
    equipment.EquipItem(SKIN3);
    // Wearing still works on the enemy itself; only the saving is kept for the player.
    EXPECT_TRUE(equipment.IsWearingItem(HAT3));
    EXPECT_EQ(s.Saved("active_items"), "2-0,0-1");
}

TEST(ShopScreen, OpensOnHatsWithTheBalanceInGroupedDigits) {
    // Exactly the price of the crown, hat 7, so the same balance tests the grouped digits now and
    // pays for the crown later.
    Shop s([](engine::PrefsStore& p) { p.SetInt("coin", 10000); });
    game::ShopUIController& screen = s.Open();
    EXPECT_FALSE(s.shop().shopButton->Object().ActiveSelf()) << "hidden while the screen is open";
    EXPECT_EQ(screen.activeTab, ItemType::Hat);
    EXPECT_EQ(s.shop().GetActiveShopType(), ItemType::Hat);
    EXPECT_EQ(screen.shopCoinText->GetText(), "10,000");
    // The chosen tab is marked by opacity alone: 1 for the tab on show and 0.5 for the other.
    auto alphaOf = [](engine::ui::Button& b) {
        return b.Object().GetComponent<engine::ui::Graphic>()->color.a;
    };
    EXPECT_EQ(game::ui_lookup::TextIn(screen.addedHatsTab->Object()).GetText(), "HATS");
    EXPECT_EQ(game::ui_lookup::TextIn(screen.addedSkinsTab->Object()).GetText(), "SKINS");
    EXPECT_FLOAT_EQ(alphaOf(*screen.addedHatsTab), 1.0f);
    EXPECT_FLOAT_EQ(alphaOf(*screen.addedSkinsTab), 0.5f);

    // A locked legendary: its price with the coin beside it, "???" and a grey frame.
    game::ItemHolderController& crown = s.Cell(HAT7);
    EXPECT_EQ(Caption(crown), "10,000");
    EXPECT_TRUE(crown.collectibleIcon->Object().ActiveSelf());
    // The text's left edge is its position plus the smaller x of its bounds. With a position of 10
    // and a smallest x of -30 the edge is at -20, and the coin must lie left of that.
    EXPECT_LT(crown.collectibleIcon->Node().LocalPosition().x,
              crown.priceText->Node().LocalPosition().x + crown.priceText->TextBounds().min.x)
        << "the coin stands left of the price";
    EXPECT_EQ(crown.qualityText->GetText(), "???");
    EXPECT_EQ(crown.bgOutline->color, s.shop().lockedItemColor);
    EXPECT_FALSE(crown.legendVfx->ActiveSelf()) << "no shine on a locked legendary";
    EXPECT_TRUE(crown.bgOutline->Object().GetComponent<engine::ui::Shadow>()->Enabled());
    game::ItemHolderController& cap = s.Cell(HAT0);
    EXPECT_EQ(Caption(cap), "Using");
    EXPECT_EQ(cap.qualityText->GetText(), "Basic");
    EXPECT_EQ(cap.priceText->color, s.shop().equippedTextColor);

    // Bought: the shine turns, the quality shows, the frame takes the quality's colour.
    s.shop().ShopItemClicked(HAT7);
    // The crown is still the reference taken before the purchase, so these checks also show that
    // its cell was updated and not replaced.
    EXPECT_TRUE(crown.legendVfx->ActiveSelf());
    EXPECT_EQ(crown.qualityText->GetText(), "Legend");
    EXPECT_EQ(crown.bgOutline->color, s.shop().legendaryColor);
    EXPECT_EQ(Caption(crown), "Using");

    // The tab shown again: nothing rebuilt, but the button sound plays.
    const size_t cells = screen.itemGridContainer->Node().Children().size();
    // The address is kept along with the count, because a rebuilt grid would have the same number
    // of cells and the count alone would not show it.
    engine::SceneObject* firstCell = &screen.itemGridContainer->Node().Children()[0]->Object();
    screen.addedHatsTab->Click();
    EXPECT_TRUE(s.Sounded("Button", 1.35f));
    s.m.game.Step();
    EXPECT_EQ(screen.itemGridContainer->Node().Children().size(), cells);
    EXPECT_EQ(&screen.itemGridContainer->Node().Children()[0]->Object(), firstCell);

    screen.addedSkinsTab->Click();
    s.m.game.Step();
    EXPECT_FLOAT_EQ(alphaOf(*screen.addedHatsTab), 0.5f);
    EXPECT_FLOAT_EQ(alphaOf(*screen.addedSkinsTab), 1.0f);
    // An exact match means that the hats' cells are gone and that no skin is left out.
    EXPECT_EQ(screen.itemGridContainer->Node().Children().size(), s.shop().availableSkinItems.size());
}

TEST(ShopScreen, AHatAndASkinOfTheSameUidKeepTheirOwnCells) {
    Shop s([](engine::PrefsStore& p) { p.SetText("items", "0-0,0-1,3-0"); });
    game::ShopUIController& screen = s.Open();
    // Opens the skins directly, so that a skin with the uid 3 is on screen while the hat with that
    // uid is not.
    screen.OpenShop(ItemType::Skin);
    s.m.game.Step();
    game::ItemHolderController& skin3 = s.Cell(SKIN3);
    EXPECT_EQ(screen.CellOf(HAT3), nullptr) << "the hats' cells went with their tab";
    const std::string caption = Caption(skin3);
    // Putting the hat on makes a mix-up visible: if the skin's cell were redrawn from hat 3, its
    // caption would become "Using".
    s.m.Gameplay().player->equipment->EquipItem(HAT3);
    // Both calls name an item without a cell on this tab. They must do nothing, neither falling
    // back on the uid alone nor failing.
    game::uiManager()->UpdateSingleShopCell(HAT3);
    game::uiManager()->TriggerShopCellNegativity(HAT3);
    EXPECT_EQ(Caption(skin3), caption);
    EXPECT_EQ(skin3.myItemType, ItemType::Skin);
    EXPECT_FALSE(s.m.Scene().Tweens().IsTweening("resetError")) << "the skin's cell does not shake";
}

TEST(ShopScreen, ASecondShakeStartsFromTheSettledCell) {
    // Ten coins are far below the 2000 for hat 1, so both clicks are refused and shake the cell.
    Shop s([](engine::PrefsStore& p) { p.SetInt("coin", 10); });
    s.Open();
    s.m.game.Step(3);
    game::ItemHolderController& cell = s.Cell(HAT1);
    // Taken before the first click, so it is the true resting rotation that the end is measured
    // against.
    const engine::Quat settled = cell.Node().LocalRotation();
    s.shop().ShopItemClicked(HAT1);
    s.m.game.Step(12);
    // The angle in radians between the present rotation and the resting one. It proves that the
    // second click comes during a shake and not after it.
    EXPECT_GT(glm::angle(cell.Node().LocalRotation() * glm::inverse(settled)), 0.01f) << "mid-shake";
    s.shop().ShopItemClicked(HAT1);
    s.m.game.StepSeconds(0.9f);
    // A second shake that took the tilted cell as its resting place would leave it tilted, and the
    // angle would stay above this limit.
    EXPECT_LT(glm::angle(cell.Node().LocalRotation() * glm::inverse(settled)), 1e-3f)
        << "the second shake ends where the cell rests";
    // Compares the four channels with a small tolerance, since a colour that was faded back may
    // miss its target by a rounding error.
    auto near = [](engine::Color a, engine::Color b) {
        return glm::all(
            glm::epsilonEqual(glm::vec4(a.r, a.g, a.b, a.a), glm::vec4(b.r, b.g, b.b, b.a), 1e-4f));
    };
    EXPECT_TRUE(near(cell.bgOutline->color, s.shop().lockedItemColor)) << "the flash is over";
    EXPECT_TRUE(near(cell.priceText->color, s.shop().priceTextColor));
    EXPECT_TRUE(near(s.shop().activeUiController->shopCoinText->color, s.shop().equippedTextColor));
}

TEST(ShopScreen, ItIsModalAndClosingShowsTheShopButtonAgain) {
    Shop s;
    s.Open();
    // The same tap starts play at the end of this test, so here only the open screen can be what
    // holds it back.
    s.m.TapToStart();
    s.m.game.Step(5);
    EXPECT_EQ(s.m.Gameplay().gameState, game::GameState::MainMenu) << "a tap on the open shop starts nothing";
    s.shop().activeUiController->CloseShop();
    EXPECT_TRUE(s.Sounded("Button", 0.5f));
    // The screen is already cleared when CloseShop returns, before another step has run.
    EXPECT_FALSE(s.shop().activeUiController);
    EXPECT_TRUE(s.shop().shopButton->Object().ActiveSelf());
    // Gives the closing two steps to finish before the tap, so the tap meets the menu and not the
    // screen.
    s.m.game.Step(2);
    s.m.TapToStart();
    s.m.game.Step(2);
    EXPECT_EQ(s.m.Gameplay().gameState, game::GameState::InGame);
    EXPECT_FALSE(s.shop().shopButton->Object().ActiveSelf()) << "the shop button leaves with the main menu";
}

TEST(ShopScreen, TheShopButtonOpensOneScreenAndSitsClearOfTheMenu) {
    Shop s;
    engine::ui::Button& button = *s.shop().shopButton;
    const engine::ui::UiRect rect = button.Object().GetComponent<engine::ui::RectTransform>()->ScreenRect();
    // A tap at the button's centre goes through the input path, unlike Click(). If the menu lay
    // over the button or also took the tap, play would start, which the last check rules out.
    s.m.Tap(rect.Center());
    s.m.game.Step(2);
    ASSERT_TRUE(s.shop().activeUiController);
    EXPECT_TRUE(s.Sounded("Button", 0.8f));
    engine::SceneObject* screen = &s.shop().activeUiController->Object();
    // Called directly because the button is hidden while the screen is open. The same address and
    // the single controller below show that no second screen was made or swapped in.
    button.Click();  // a second click while open makes nothing
    s.m.game.Step();
    EXPECT_EQ(&s.shop().activeUiController->Object(), screen);
    EXPECT_EQ(s.m.Scene().FindComponents<game::ShopUIController>().size(), 1u);
    EXPECT_EQ(s.m.Gameplay().gameState, game::GameState::MainMenu) << "opening the shop did not start play";
}

TEST(ShopScreen, ACellOfAnUnknownQualityIsAnError) {
    Shop s;
    game::ShopUIController& screen = s.Open();
    // GetItemInfo gives access to the live catalogue entry, so this write changes what the screen
    // reads next.
    s.shop().GetItemInfo(HAT2)->itemQuality = ItemQuality(9);
    EXPECT_THROW(screen.OpenShop(ItemType::Hat, true), std::out_of_range);
    // Hat 0's cell must still be found after the call above has thrown. It is then given hat 2's
    // entry, so filling a single cell is shown to fail in the same way as opening the tab.
    EXPECT_THROW(s.Cell(HAT0).SetItemButton(*s.shop().GetItemInfo(HAT2)), std::out_of_range);
}
