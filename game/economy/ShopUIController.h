#pragma once
// The shop screen: the catalogue of one item type at a time under the tabs "HATS" and
// "SKINS", as a grid of cells (ItemHolderController), with the coin balance and a close
// control. Made by the shop button (ShopManager), it opens the hats tab in its first
// frame and destroys itself when closed. While it is open it covers the whole screen,
// so taps reach nothing behind it.
//
// Cells are kept by item type and uid together: hat 3 and skin 3 are different items,
// so redrawing or shaking the one never touches the other.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/economy/ShopItem.h"

namespace game {

class ItemHolderController;

class ShopUIController final : public engine::Component {
public:
    // Set in the screen's template.
    engine::Res<engine::Template> itemHolderPrefab;  // one cell
    engine::Res<engine::Template> shopTabButton;     // one tab button
    engine::Ref<engine::SceneObject> itemGridContainer;
    engine::Ref<engine::SceneObject> tabButtonContainer;
    engine::Ref<engine::ui::Text> shopCoinText;

    engine::Ref<engine::ui::Button> addedHatsTab, addedSkinsTab;
    std::optional<ItemType> activeTab;
    // The cells by (type, uid).
    std::map<std::pair<ItemType, int32_t>, engine::Ref<ItemHolderController>> shopButtons;

    // Opens the hats tab.
    void Start() override;
    // Shows a tab: the balance, the tab buttons (made on the first opening) and a cell
    // for every item of the tab (none for a rewarded item while rewarded offers are not
    // ready). The tab already shown is left alone unless isRefresh.
    void OpenShop(std::optional<ItemType> selectedTab, bool isRefresh = false);
    // Plays "Button", shows the shop button again and destroys the screen.
    void CloseShop();
    // Redraws / shakes the cell of `item`; an item without a cell is ignored.
    void UpdateCell(const ShopItem& item);
    void TriggerCellNegativity(const ShopItem& item);
    // The cell of an item, or nullptr.
    ItemHolderController* CellOf(const ShopItem& item) const;

    static void Reflect(engine::Fields<ShopUIController>& f) {
        f.Add("itemHolderPrefab", &ShopUIController::itemHolderPrefab)
            .Add("shopTabButton", &ShopUIController::shopTabButton)
            .Add("itemGridContainer", &ShopUIController::itemGridContainer)
            .Add("tabButtonContainer", &ShopUIController::tabButtonContainer)
            .Add("shopCoinText", &ShopUIController::shopCoinText)
            .Method("CloseShop", &ShopUIController::CloseShop);
    }

private:
    engine::ui::Button& MakeTab(const char* caption, ItemType type);
};

}  // namespace game
