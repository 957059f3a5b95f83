#pragma once
// What a character wears from the shop: one hat, a model placed at the character's hat
// place, and one skin, the material of its body. On the player's character (the one
// whose CharMovement is the player's: enemies move with one too) the worn items come
// back from the save when the character is built and are saved again after every
// change ("active_items"); any other character wears what it is told and saves nothing.
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/economy/ShopItem.h"

namespace game {

class CharEquipment final : public engine::Component {
public:
    // The starting items: hat 0, then skin 0.
    static const std::vector<ShopItem>& BASIC_ITEMS();

    // Where each type is attached (Hat: hatPlace); skins need no place.
    std::map<ItemType, engine::Ref<engine::SceneObject>> equipPlaces;
    // The worn item of each type; a hat's entry holds its instance on the character.
    std::map<ItemType, ShopItem> equippedItems;
    // The order in which each type was first worn: the order the worn items are saved in.
    std::vector<ItemType> wornOrder;
    // The character's body.
    engine::Ref<engine::SkinnedMeshRenderer> playerRenderer;
    // Whether this is the player's character (its CharMovement says so).
    bool isPlayer = false;
    // Set in the character's template: where hats go.
    engine::Ref<engine::SceneObject> hatPlace;

    // Finds the places and the body; the player's character restores its worn items.
    void Start() override;
    // Finds the places, the body and whether this is the player; done once (Start, or
    // the first EquipItem before it).
    void SetUp();

    // Wears `item` in place of the worn item of its type, and (player only) saves the
    // worn items. A hat is a new instance of the catalogue's model at the hat place; a
    // skin takes the material of the first skinned mesh of the catalogue's object.
    // Ownership is not checked. A character without a body or a skin object without
    // one throws engine::MissingReference; an item not in the catalogue throws as
    // ShopManager::GetItemObj does.
    void EquipItem(const ShopItem& item);
    // The worn item of a type, none when nothing of it is worn.
    std::optional<ShopItem> GetEquippedItemFor(ItemType type) const;
    // Whether an item of item's type with item's uid is worn.
    bool IsWearingItem(const ShopItem& item) const;

    static void Reflect(engine::Fields<CharEquipment>& f) { f.Add("hatPlace", &CharEquipment::hatPlace); }

private:
    void SaveEquippedItems();
    bool setUp_ = false;
};

}  // namespace game
