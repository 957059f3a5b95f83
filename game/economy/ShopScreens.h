#pragma once
// The interface as the shop manager sees it: where the shop's button and screen are
// made, and the redraws a purchase or a refused one asks for. The interface manager
// (game/ui) implements it and registers it in RootManager::shopScreens.
#include "engine/core/SceneObject.h"
#include "game/economy/ShopItem.h"

namespace game {

class ShopScreens {
public:
    // The interface's root object (its "SafeArea" child, where it has one, keeps
    // controls clear of notches and corners).
    virtual engine::SceneObject& ScreenRoot() = 0;
    // While a shop screen is open: its tab again / the cell of `item` redrawn / shaken.
    virtual void UpdateShop() = 0;
    virtual void UpdateSingleShopCell(const ShopItem& item) = 0;
    virtual void TriggerShopCellNegativity(const ShopItem& item) = 0;
    // The coin counter shows `amount` at once.
    virtual void UpdateCoinText(int amount) = 0;

protected:
    ~ShopScreens() = default;
};

}  // namespace game
