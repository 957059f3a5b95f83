#pragma once
// The shop's catalogue as the character's equipment sees it: the template a hat or skin
// is made from. The shop manager (game/economy) implements it and registers it in
// RootManager::itemCatalog.
#include <optional>

#include "engine/assets/ResourceFields.h"
#include "engine/core/Template.h"
#include "game/economy/ShopItem.h"

namespace game {

class ItemCatalog {
public:
    // The template of `item` (see ShopManager::GetItemObj).
    virtual engine::Res<engine::Template> GetItemObj(const std::optional<ShopItem>& item) = 0;

protected:
    ~ItemCatalog() = default;
};

}  // namespace game
