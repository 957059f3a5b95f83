/*
 * Fills the shop's grid and keeps track of its cells. Start and the tab buttons both lead to
 * OpenShop, which records the tab, tints the buttons and builds new cells from the ShopManager
 * catalogue, noting them in shopButtons. UpdateCell and TriggerCellNegativity look in that map, so
 * one item can be redrawn or shaken without rebuilding the grid. OpenShop hides the shop button
 * and CloseShop brings it back.
 */
#include "game/economy/ShopUIController.h"

#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "game/audio/AudioManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"
#include "game/economy/BestAdManager.h"
#include "game/economy/ItemHolderController.h"
#include "game/economy/ShopManager.h"
#include "game/ui/UiLookup.h"

namespace game {

void ShopUIController::Start() {
    OpenShop(ItemType::Hat, false);
}

engine::ui::Button& ShopUIController::MakeTab(const char* caption, ItemType type) {
    if (!shopTabButton) throw engine::MissingReference("the shop screen has no shopTabButton template");
    if (!tabButtonContainer) throw engine::MissingReference("the shop screen has no tabButtonContainer");
    engine::SceneObject& o = Scene().Instantiate(*shopTabButton, &*tabButtonContainer);
    ui_lookup::TextIn(o).SetText(caption);
    auto& button = ui_lookup::ComponentOf<engine::ui::Button>(o, "button");
    // The listener holds a Ref instead of a bare pointer, so a tap that arrives after the screen
    // is gone does nothing. A tap on the tab already shown still plays the sound, though OpenShop
    // returns early.
    engine::Ref<ShopUIController> self(this);
    button.onClick.AddListener([self, type] {
        if (!self) return;
        self->OpenShop(type, false);
        audioManager()->PlaySfx("Button", 1.35f);
    });
    return button;
}

void ShopUIController::OpenShop(std::optional<ItemType> selectedTab, bool isRefresh) {
    // activeTab starts empty, so the first call from Start gets past this check.
    if (selectedTab == activeTab && !isRefresh) return;
    ShopManager& shop = *shopManager();
    if (shop.shopButton) shop.shopButton->Object().SetActive(false);
    if (shopCoinText) shopCoinText->SetText(ShopManager::FormatCoins(PlayerPreferences::Instance().coins));
    // Must come before the tinting, which reads activeTab: the chosen tab gets alpha 1, the other
    // 0.5. With no tab selected both are at 0.5 and the grid stays empty.
    activeTab = selectedTab;
    if (!addedHatsTab) addedHatsTab = &MakeTab("HATS", ItemType::Hat);
    if (!addedSkinsTab) addedSkinsTab = &MakeTab("SKINS", ItemType::Skin);
    auto tint = [this](engine::ui::Button& tab, ItemType type) {
        engine::ui::Graphic* g = tab.Object().GetComponent<engine::ui::Graphic>();
        if (g) g->color = engine::Color(1.0f, 1.0f, 1.0f, activeTab == type ? 1.0f : 0.5f);
    };
    tint(*addedHatsTab, ItemType::Hat);
    tint(*addedSkinsTab, ItemType::Skin);

    if (!itemGridContainer) throw engine::MissingReference("the shop screen has no itemGridContainer");
    if (!itemHolderPrefab) throw engine::MissingReference("the shop screen has no itemHolderPrefab template");
    // Gone from the grid at once (the layout counts active children), destroyed at the frame's end.
    for (engine::SceneNode* child : std::vector<engine::SceneNode*>(itemGridContainer->Node().Children())) {
        child->Object().SetActive(false);
        Scene().Destroy(child->Object());
    }
    // Asked once, so that one answer holds for the whole grid even if an ad becomes ready
    // meanwhile.
    const bool rewardedReady = adManager()->IsRewardedReady();
    for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
        for (const ShopManager::GameAvailableItem& entry : *shop.GetAvailableItemsFor(type)) {
            if (!activeTab || entry.itemType != *activeTab) continue;
            if (entry.itemSource == ItemSource::Rewarded && !rewardedReady) continue;
            engine::SceneObject& cell = Scene().Instantiate(*itemHolderPrefab, &*itemGridContainer);
            auto* holder = cell.GetComponent<ItemHolderController>();
            if (!holder) throw engine::MissingReference("the shop cell template has no ItemHolderController");
            // The map is not cleared on a tab change; showing a tab again overwrites the entries
            // of its items with the new cells.
            shopButtons[{entry.itemType, entry.itemUID}] = holder;
            holder->SetItemButton(entry);
        }
    }
}

void ShopUIController::CloseShop() {
    audioManager()->PlaySfx("Button", 0.5f);
    ShopManager& shop = *shopManager();
    shop.activeUiController = nullptr;
    if (shop.shopButton) shop.shopButton->Object().SetActive(true);
    Scene().Destroy(Object());
}

ItemHolderController* ShopUIController::CellOf(const ShopItem& item) const {
    auto found = shopButtons.find({item.itemType, item.uid});
    return found == shopButtons.end() ? nullptr : found->second.Get();
}

void ShopUIController::UpdateCell(const ShopItem& item) {
    // The item is looked up only once a cell is found. The result is dereferenced unchecked, so an
    // item with a cell must still be known to ShopManager.
    if (ItemHolderController* cell = CellOf(item)) cell->SetItemButton(*shopManager()->GetItemInfo(item));
}

void ShopUIController::TriggerCellNegativity(const ShopItem& item) {
    if (ItemHolderController* cell = CellOf(item)) cell->TriggerNegativity();
}

}  // namespace game
