#pragma once
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/economy/ItemType.h"

namespace game {

// One shop item: the pair (uid, itemType). Uids repeat across types: hat 0 and skin 0
// are different items. There is deliberately no equality; callers compare the fields
// they mean.
struct ShopItem {
    ShopItem(int32_t uid, ItemType itemType) : uid(uid), itemType(itemType) {}

    int32_t uid;  // the item's number within its type
    ItemType itemType;
    // Only in the character's worn-item table: the hat's instance on the character.
    engine::Ref<engine::SceneObject> gameObject;
};

}  // namespace game
