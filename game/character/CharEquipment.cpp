/*
 * Dresses a character in shop items and, for the player, stores the outfit. Start puts on the
 * saved items, or the basic ones when none are saved, by passing each through EquipItem, which
 * changes the look, records the item under its type and saves the list. One item is worn per type,
 * so equipping replaces the previous one. SetUp must come first, so both Start and EquipItem call
 * it.
 */
#include "game/character/CharEquipment.h"

#include "engine/core/Scene.h"
#include "game/character/CharMovement.h"
#include "game/character/ItemCatalog.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"

namespace game {

const std::vector<ShopItem>& CharEquipment::BASIC_ITEMS() {
    static const std::vector<ShopItem> items{ShopItem(0, ItemType::Hat), ShopItem(0, ItemType::Skin)};
    return items;
}

// Runs its body once; the flag lets EquipItem work even when it is called before Start.
void CharEquipment::SetUp() {
    if (setUp_) return;
    setUp_ = true;
    equipPlaces[ItemType::Hat] = hatPlace;
    playerRenderer = Object().GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    // Enemies move with a CharMovement too: only the player's own one makes this the player.
    const CharMovement* movement = Object().GetComponent<CharMovement>();
    isPlayer = movement && movement->isPlayer;
}

void CharEquipment::Start() {
    SetUp();
    if (!isPlayer) return;
    const std::vector<ShopItem> saved = PlayerPreferences::Instance().GetSavedActiveItems();
    // EquipItem saves after every item, so the stored list is briefly partial; the loop is
    // unaffected because it walks a local vector.
    for (const ShopItem& item : saved.empty() ? BASIC_ITEMS() : saved) EquipItem(item);
}

void CharEquipment::EquipItem(const ShopItem& item) {
    SetUp();
    if (auto worn = equippedItems.find(item.itemType); worn != equippedItems.end() && worn->second.gameObject)
        Scene().Destroy(*worn->second.gameObject);
    // A fresh record of uid and type; only the hat case gives it an object, so a replaced skin
    // leaves nothing to destroy.
    ShopItem wearing(item.uid, item.itemType);
    switch (item.itemType) {
        case ItemType::Skin: {
            engine::Res<engine::Template> skin = itemCatalog()->GetItemObj(item);
            if (!skin)
                throw engine::MissingReference("the skin " + std::to_string(item.uid) + " has no object");
            // The skin object is never placed: its first skinned mesh only lends its material.
            const auto* body = skin->Root().GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
            engine::Res<engine::Material> material =
                body ? body->SharedMaterialResource() : engine::Res<engine::Material>();
            if (!material)
                throw engine::MissingReference("the skin object \"" + skin.Path() +
                                               "\" has no skinned mesh with a material");
            if (!playerRenderer)
                throw engine::MissingReference("the character '" + Object().Name() + "' has no skinned mesh");
            // Into the body's own material instance: colour tweens running on the body
            // keep a live material, and no other renderer shares the change.
            playerRenderer->GetMaterial() = *material;
            break;
        }
        case ItemType::Hat: {
            engine::Res<engine::Template> hat = itemCatalog()->GetItemObj(item);
            if (!hat) throw engine::MissingReference("the hat " + std::to_string(item.uid) + " has no model");
            engine::SceneObject* place = equipPlaces[ItemType::Hat].Get();
            if (!place)
                throw engine::MissingReference("the character '" + Object().Name() + "' has no hat place");
            wearing.gameObject = &Scene().Instantiate(*hat, place);
            break;
        }
        // Other types change nothing visible but are still recorded and saved.
        default:
            break;
    }
    // Must precede the insert, which would make the type look already worn. A replacement keeps
    // its place: hat 0, skin 0, then hat 3 saves as hat 3, skin 0.
    if (!equippedItems.contains(item.itemType)) wornOrder.push_back(item.itemType);
    equippedItems.insert_or_assign(item.itemType, std::move(wearing));
    SaveEquippedItems();
}

std::optional<ShopItem> CharEquipment::GetEquippedItemFor(ItemType type) const {
    auto found = equippedItems.find(type);
    if (found == equippedItems.end()) return std::nullopt;
    return found->second;
}

// Uids are compared within one type, so wearing hat 0 does not count as wearing skin 0.
bool CharEquipment::IsWearingItem(const ShopItem& item) const {
    auto found = equippedItems.find(item.itemType);
    return found != equippedItems.end() && found->second.uid == item.uid;
}

void CharEquipment::SaveEquippedItems() {
    if (!isPlayer) return;
    std::vector<ShopItem> list;
    for (ItemType type : wornOrder) list.push_back(ShopItem(equippedItems.at(type).uid, type));
    PlayerPreferences::Instance().SaveActiveItems(list);
}

}  // namespace game
