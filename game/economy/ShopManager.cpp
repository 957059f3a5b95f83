#include "game/economy/ShopManager.h"

#include <stdexcept>
#include <string>

#include "game/audio/AudioManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"
#include "game/economy/BestAdManager.h"
#include "game/ui/GUIManager.h"

namespace game {

void ShopManager::Awake() {
    RootManager::shopManager = this;
}

void ShopManager::ItemBought(ShopItem item, bool isUnlockedExternally) {
    auto& entries = item.itemType == ItemType::Skin ? availableSkinItems : availableHatItems;
    GameAvailableItem* info = nullptr;
    for (auto& e : entries)
        if (e.itemUID == item.uid) {
            info = &e;
            break;
        }
    if (!info || (item.itemType != ItemType::Hat && item.itemType != ItemType::Skin))
        throw std::out_of_range("the shop has no item " + std::to_string(item.uid) + " of type " +
                                std::to_string(int(item.itemType)));
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    std::vector<ShopItem> saved = prefs.GetSavedItems();
    saved.push_back(ShopItem(item.uid, item.itemType));
    prefs.SaveItems(saved);
    info->itemUnlocked = true;
    uiManager()->UpdateCoinText(prefs.coins);
    audioManager()->PlaySfx("ShopBought", 1.0f, false, 0.5f);
    BestAdManager& ads = *adManager();
    if (ads.currentUnlockItem && ads.currentUnlockItem->uid == item.uid &&
        ads.currentUnlockItem->itemType == item.itemType)
        ads.IterateCurrentUnlockItem(isUnlockedExternally);
}

}  // namespace game
