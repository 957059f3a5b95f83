#pragma once
// The catalogue of everything the character can wear (hats and skins), with prices by
// quality, and the shop button that opens the shop screen. The catalogue and colours
// are scene data; `shopActive` says whether the game has a shop at all.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ResourceFields.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "game/character/ItemCatalog.h"
#include "game/economy/ShopIcons.h"
#include "game/economy/ItemQuality.h"
#include "game/economy/ItemSource.h"
#include "game/economy/ItemType.h"
#include "game/economy/ShopItem.h"

namespace game {

class ShopUIController;

class ShopManager final : public engine::Component, public ItemCatalog {
public:
    static constexpr int32_t LEGENDARY_PRICE = 10000;
    static constexpr int32_t EPIC_PRICE = 6000;
    static constexpr int32_t RARE_PRICE = 4000;
    static constexpr int32_t COMMON_PRICE = 2000;

    // One catalogue entry.
    struct GameAvailableItem {
        int32_t itemUID = 0;
        std::string itemName;
        ItemQuality itemQuality = ItemQuality::Common;
        ItemSource itemSource = ItemSource::Shop;
        // The hat model, or for a skin an object whose first skinned mesh carries the material.
        engine::Res<engine::Template> itemPrefab;
        engine::Res<engine::ui::Sprite> itemIcon;
        int32_t itemPrice = 0;              // set from the quality at start-up
        ItemType itemType = ItemType::Hat;  // set from the array the entry stands in
        bool itemUnlocked = false;

        static void Reflect(engine::Fields<GameAvailableItem>& f) {
            f.Add("itemUID", &GameAvailableItem::itemUID)
                .Add("itemName", &GameAvailableItem::itemName)
                .Add("itemQuality", &GameAvailableItem::itemQuality)
                .Add("itemSource", &GameAvailableItem::itemSource)
                .Add("itemPrefab", &GameAvailableItem::itemPrefab)
                .Add("itemIcon", &GameAvailableItem::itemIcon)
                .Add("itemPrice", &GameAvailableItem::itemPrice)
                .Add("itemType", &GameAvailableItem::itemType)
                .Add("itemUnlocked", &GameAvailableItem::itemUnlocked);
        }
    };

    bool shopActive = true;                      // whether the shop exists in this game
    engine::Res<engine::Template> shopUIPrefab;  // the shop screen
    engine::Res<engine::Template> shopUIButton;  // the button that opens it
    engine::Color equippedTextColor{0.5f, 0.9f, 0.1f, 1.0f};
    engine::Color ownedTextColor{0.1f, 0.65f, 0.9f, 1.0f};
    engine::Color priceTextColor{0.1f, 0.65f, 0.9f, 1.0f};
    engine::Color lockedItemColor{0.8f, 0.8f, 0.8f, 1.0f};
    engine::Color rewardedWatchTextColor{1.0f, 0.45f, 0.55f, 1.0f};
    // Icons of locked items bought with coins / granted by a reward.
    engine::Res<engine::ui::Sprite> lockedItemSprite, rewardedItemSprite;
    std::string legendaryQualityName = "Legend";
    engine::Color legendaryColor{1.0f, 0.625f, 0.0f, 1.0f};
    std::string epicQualityName = "Epic";
    engine::Color epicColor{0.835f, 0.0f, 0.835f, 1.0f};
    std::string rareQualityName = "Rare";
    engine::Color rareColor{0.0f, 0.8f, 0.8f, 1.0f};
    std::string commonQualityName = "Basic";
    engine::Color commonColor{0.65f, 0.65f, 0.65f, 1.0f};
    std::vector<GameAvailableItem> availableHatItems;
    std::vector<GameAvailableItem> availableSkinItems;
    // The open shop screen, or none.
    engine::Ref<ShopUIController> activeUiController;
    // The button that opens the shop, once created.
    engine::Ref<engine::ui::Button> shopButton;

    // Registers in RootManager, then AdjustItems.
    void Awake() override;
    // With the shop active: creates the shop button (once) and loads the owned items.
    void Start() override;
    // Draws one more shop icon while the main menu stands idle, and the first one in the
    // frame a level is built (the one frame allowed to be long: the first drawing
    // through the icons' device compiles its shaders).
    void LateUpdate() override;

    // Sets each entry's type from its array and its price from its quality (an entry
    // of an unknown quality keeps the price it was given).
    void AdjustItems();
    // Marks every saved owned item as unlocked; a first run saves the starting items.
    void LoadSavedItems();
    // Whether the owned items are marked: the first LoadSavedItems has run. The reward
    // flow's first walk needs them and has them loaded first when the shop has not yet
    // had its first frame (the managers start in no fixed order).
    bool SavedItemsLoaded() const { return savedItemsLoaded_; }

    // Catalogue lookups by (uid, type). No item: none (the empty text for the name).
    // A uid missing from its type's array, or a type with no array, throws
    // std::out_of_range naming the item.
    engine::Res<engine::ui::Sprite> GetItemIcon(const std::optional<ShopItem>& item);
    engine::Res<engine::Template> GetItemObj(const std::optional<ShopItem>& item) override;
    std::string GetItemName(const std::optional<ShopItem>& item);
    GameAvailableItem* GetItemInfo(const std::optional<ShopItem>& item);
    // The picture the game shows for an item: its model drawn onto the character (made
    // once a run, on first use, where something is drawn), else the entry's itemIcon.
    // Lookup errors as GetItemInfo.
    std::shared_ptr<const engine::ui::Sprite> IconOf(const ShopItem& item);

    // A tap on a shop cell: buys a locked item with coins, grants a rewarded one, or
    // wears an owned one.
    void ShopItemClicked(const ShopItem& item);
    // Pays the price and buys, or, with too few coins, shakes the item's cell and
    // changes nothing.
    void TryBuyItem(const ShopItem& item);
    // Owns, saves and wears the item; a bought reward item makes way for the next one
    // (its progress is reset only for an item unlocked outside the shop). An item the
    // catalogue does not have throws std::out_of_range naming it, before anything is saved.
    void ItemBought(const ShopItem& item, bool isUnlockedExternally = false);
    // The open shop screen's tab; none without a shop screen.
    std::optional<ItemType> GetActiveShopType() const;
    // The array of a type; nullptr for a value that is no type.
    std::vector<GameAvailableItem>* GetAvailableItemsFor(ItemType type);

    // A coin amount as the shop writes it: digits grouped by "," ("10,000"), whatever
    // the machine's locale.
    static std::string FormatCoins(int64_t amount);
    // The number a coin text shows (its "," removed); 0 for a text that is no number.
    static int64_t ParseCoins(const std::string& text);

    static void Reflect(engine::Fields<ShopManager>& f) {
        f.Add("shopActive", &ShopManager::shopActive)
            .Add("shopUIPrefab", &ShopManager::shopUIPrefab)
            .Add("shopUIButton", &ShopManager::shopUIButton)
            .Add("equippedTextColor", &ShopManager::equippedTextColor)
            .Add("ownedTextColor", &ShopManager::ownedTextColor)
            .Add("priceTextColor", &ShopManager::priceTextColor)
            .Add("lockedItemColor", &ShopManager::lockedItemColor)
            .Add("rewardedWatchTextColor", &ShopManager::rewardedWatchTextColor)
            .Add("lockedItemSprite", &ShopManager::lockedItemSprite)
            .Add("rewardedItemSprite", &ShopManager::rewardedItemSprite)
            .Add("legendaryQualityName", &ShopManager::legendaryQualityName)
            .Add("legendaryColor", &ShopManager::legendaryColor)
            .Add("epicQualityName", &ShopManager::epicQualityName)
            .Add("epicColor", &ShopManager::epicColor)
            .Add("rareQualityName", &ShopManager::rareQualityName)
            .Add("rareColor", &ShopManager::rareColor)
            .Add("commonQualityName", &ShopManager::commonQualityName)
            .Add("commonColor", &ShopManager::commonColor)
            .Add("availableHatItems", &ShopManager::availableHatItems)
            .Add("availableSkinItems", &ShopManager::availableSkinItems);
    }

private:
    // Opens the shop screen (the shop button's click).
    void OpenShopScreen();
    // The item of its type worn before a change (the open tab's type, hats without one).
    std::optional<ShopItem> WornBefore() const;
    void RefreshCells(const ShopItem& item, const std::optional<ShopItem>& previous);
    // Icons drawn this run by (type, uid) (none where the model failed to draw): one per
    // idle main-menu frame, or at once when a screen asks for one not drawn yet.
    std::map<std::pair<int, int>, std::shared_ptr<const engine::ui::Sprite>> icons_;
    std::shared_ptr<ShopIcons> painter_;  // shared: components are copied from templates
    bool painterTried_ = false;
    bool iconsDone_ = false;
    const engine::SceneObject* lastWorld_ = nullptr;  // the level's world seen last frame
    // The painter, made at the first need; none where nothing can be drawn.
    ShopIcons* Painter();
    // Draws the icon of (type, uid) unless it is drawn already.
    void PaintIcon(ItemType type, int uid);
    bool savedItemsLoaded_ = false;
};

}  // namespace game
