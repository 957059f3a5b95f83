#pragma once
// The catalogue of everything the character can wear (hats and skins), with prices by
// quality, and the shop button that opens the shop screen. The catalogue and colours
// are scene data; `shopActive` says whether the game has a shop at all.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/ResourceFields.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "game/economy/ItemQuality.h"
#include "game/economy/ItemSource.h"
#include "game/economy/ItemType.h"
#include "game/economy/ShopItem.h"

namespace game {

class ShopUIController;

class ShopManager final : public engine::Component {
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

    // Registers in RootManager.
    void Awake() override;

    // A bought or granted item: appended to the saved owned items, marked owned in the
    // catalogue, the coin counter shows the balance and "ShopBought" plays. When it is
    // the reward item, the next reward item is chosen (its progress reset only for an
    // item unlocked outside the shop). An item the catalogue does not have throws
    // std::out_of_range naming it, before anything is saved.
    void ItemBought(ShopItem item, bool isUnlockedExternally = false);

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
};

}  // namespace game
