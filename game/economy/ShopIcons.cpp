#include "game/economy/ShopIcons.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/SceneCapture.h"
#include "game/character/CharEquipment.h"
#include "game/core/ResourceLoader.h"
#include "game/economy/ShopManager.h"

namespace game {

std::map<std::pair<int, int>, std::shared_ptr<const engine::ui::Sprite>> ShopIcons::RenderAll(
    ShopManager& shop) {
    std::map<std::pair<int, int>, std::shared_ptr<const engine::ui::Sprite>> icons;
    std::string why;
    std::unique_ptr<engine::SceneCapture> capture = engine::SceneCapture::Create(why);
    if (!capture) {
        engine::Log::Debug("shop icons: the catalogue's pictures are shown ({})", why);
        return icons;
    }
    engine::Scene stage(1);
    stage.SetHeadless(true);
    stage.Service<engine::Screen>().SetResolution(SIZE, SIZE);
    engine::SceneObject& root = stage.Instantiate(*ResourceLoader::LoadPrefab(STAGE));
    auto* body = root.GetComponentInChildren<CharEquipment>();
    engine::SceneObject* camera = root.Find("Camera");
    engine::SceneObject* hatView = root.Find("HatView");
    engine::SceneObject* skinView = root.Find("SkinView");
    if (!body || !camera || !hatView || !skinView) {
        engine::Log::Error(
            "shop icons: the stage \"{}\" needs a CharEquipment, \"Camera\", \"HatView\" and "
            "\"SkinView\"",
            STAGE);
        return icons;
    }
    stage.Frame(0.0f);
    const engine::Res<engine::Material> plainSkin = body->playerRenderer->SharedMaterialResource();
    for (ItemType type : {ItemType::Hat, ItemType::Skin}) {
        const engine::SceneObject& view = type == ItemType::Hat ? *hatView : *skinView;
        camera->Node().SetPositionAndRotation(view.Node().Position(), view.Node().Rotation());
        for (const ShopManager::GameAvailableItem& entry : *shop.GetAvailableItemsFor(type)) {
            try {
                if (type == ItemType::Skin) {
                    // The skin alone: no hat over it.
                    if (auto hat = body->GetEquippedItemFor(ItemType::Hat); hat && hat->gameObject)
                        stage.Destroy(*hat->gameObject);
                    body->equippedItems.erase(ItemType::Hat);
                } else {
                    body->playerRenderer->SetSharedMaterial(plainSkin);
                }
                body->EquipItem(ShopItem(entry.itemUID, type));
                stage.Frame(0.0f);  // a hat taken off goes now
                auto sprite = std::make_shared<engine::ui::Sprite>();
                sprite->name =
                    std::string(type == ItemType::Hat ? "hat " : "skin ") + std::to_string(entry.itemUID);
                sprite->width = SIZE;
                sprite->height = SIZE;
                sprite->SetPixels(capture->Capture(stage, SIZE, SIZE));
                sprite->pixelsPerUnit = 1.0f;
                icons[{int(type), entry.itemUID}] = std::move(sprite);
            } catch (const std::exception& e) {
                engine::Log::Error("shop icons: the {} with uid {} could not be drawn: {}",
                                   type == ItemType::Hat ? "hat" : "skin", entry.itemUID, e.what());
            }
        }
    }
    return icons;
}

}  // namespace game
