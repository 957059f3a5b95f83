#pragma once
// One cell of the shop screen: the item's icon in a frame of its quality's colour, its
// quality label and a caption (its price beside a coin, "Owned", "Using" or "Watch").
// A tap hands the item to ShopManager::ShopItemClicked; a purchase without enough
// coins shakes the cell and flashes it red (TriggerNegativity).
#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/ShopManager.h"

namespace game {

class ItemHolderController final : public engine::Component {
public:
    // Set in the cell's template.
    engine::Ref<engine::ui::Image> bgOutline;  // the frame; its drop shadow marks locked items
    engine::Ref<engine::ui::Image> bgColor;    // the background, always white
    engine::Ref<engine::ui::Image> itemIcon;
    engine::Ref<engine::ui::Image> collectibleIcon;  // the coin beside a price
    engine::Ref<engine::SceneObject> legendVfx;      // shown on owned legendary items
    engine::Ref<engine::ui::Text> qualityText;
    engine::Ref<engine::ui::Text> priceText;

    ItemType myItemType = ItemType::Hat;
    int32_t myItemUid = 0;
    engine::Ref<engine::ui::Button> myButton;
    // The catalogue entry last drawn.
    std::optional<ShopManager::GameAvailableItem> shopItemData;

    // Draws the cell for `data`: frame, icon, quality label and caption by whether the
    // item is worn, owned or locked. A quality outside the four throws
    // std::out_of_range. The first call adds the cell's button.
    void SetItemButton(const ShopManager::GameAvailableItem& data);
    void UpdateCellWith(const ShopManager::GameAvailableItem& data) { SetItemButton(data); }
    // Too few coins: "Error", a red flash of frame, caption and the screen's balance,
    // and a 0.75 s shake (a shake still running from an earlier tap completes first).
    void TriggerNegativity();

    static void Reflect(engine::Fields<ItemHolderController>& f) {
        f.Add("bgOutline", &ItemHolderController::bgOutline)
            .Add("bgColor", &ItemHolderController::bgColor)
            .Add("itemIcon", &ItemHolderController::itemIcon)
            .Add("collectibleIcon", &ItemHolderController::collectibleIcon)
            .Add("legendVfx", &ItemHolderController::legendVfx)
            .Add("qualityText", &ItemHolderController::qualityText)
            .Add("priceText", &ItemHolderController::priceText);
    }

private:
    void CentreCaption();
};

}  // namespace game
