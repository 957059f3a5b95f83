/*
 * Draws catalogue items as square sprites by dressing a character in a private headless scene and
 * capturing it. Create returns null when the capture device cannot be made or the stage lacks a
 * required part. Paint reuses one body for every item, so each call first strips what the previous
 * one put on, then equips its own item and captures. RenderAll runs a single painter over the
 * whole catalogue.
 */
#include "game/economy/ShopIcons.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/SceneCapture.h"
#include "game/character/CharEquipment.h"
#include "game/core/ResourceLoader.h"
#include "game/economy/ShopManager.h"

namespace game {

// Defined here because the header only forward-declares Scene and SceneCapture, and unique_ptr
// needs the complete types to delete them.
ShopIcons::~ShopIcons() = default;

std::unique_ptr<ShopIcons> ShopIcons::Create() {
    engine::Result<std::unique_ptr<engine::SceneCapture>> capture = engine::SceneCapture::Create();
    if (!capture) {
        engine::Log::Debug("shop icons: the catalogue's pictures are shown ({})", capture.Text());
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<ShopIcons> p(new ShopIcons());
    p->capture_ = std::move(capture).Value();
    p->stage_ = std::make_unique<engine::Scene>(1);
    engine::Scene& stage = *p->stage_;
    stage.SetHeadless(true);
    stage.Service<engine::Screen>().SetResolution(SIZE, SIZE);
    engine::SceneObject& root = stage.Instantiate(*ResourceLoader::LoadPrefab(STAGE));
    p->body_ = root.GetComponentInChildren<CharEquipment>();
    p->camera_ = root.Find("Camera");
    p->hatView_ = root.Find("HatView");
    p->skinView_ = root.Find("SkinView");
    // Paint dereferences all four pointers untested and relies on this check.
    if (!p->body_ || !p->camera_ || !p->hatView_ || !p->skinView_) {
        engine::Log::Error(
            "shop icons: the stage \"{}\" needs a CharEquipment, \"Camera\", \"HatView\" and "
            "\"SkinView\"",
            STAGE);
        return nullptr;
    }
    stage.Frame(0.0f);
    return p;
}

std::shared_ptr<const engine::ui::Sprite> ShopIcons::Paint(ItemType type, int uid) {
    engine::Scene& stage = *stage_;
    CharEquipment& body = *body_;
    const engine::SceneObject& view = type == ItemType::Hat ? *hatView_ : *skinView_;
    camera_->Node().SetPositionAndRotation(view.Node().Position(), view.Node().Rotation());
    // A throw while dressing or capturing costs this icon alone: the caller gets null, and the
    // next call strips the body again before it starts.
    try {
        // Each icon shows its item alone: a hat on the plain body, a skin with no hat.
        if (auto hat = body.GetEquippedItemFor(ItemType::Hat); hat && hat->gameObject) stage.Destroy(*hat->gameObject);
        // Destroying the instance does not clear the table entry, so it is erased by hand;
        // otherwise a later call would still find the old item worn.
        body.equippedItems.erase(ItemType::Hat);
        if (auto skin = body.GetEquippedItemFor(ItemType::Skin); skin && skin->gameObject)
            stage.Destroy(*skin->gameObject);
        body.equippedItems.erase(ItemType::Skin);
        // Taken once, before this painter equips anything. Later the renderer may hold a skin's
        // material, and a hat painted after it would sit on that skin.
        if (!plainSkin_) plainSkin_ = body.playerRenderer->SharedMaterialResource();
        body.playerRenderer->SetSharedMaterial(plainSkin_);
        body.EquipItem(ShopItem(uid, type));
        stage.Frame(0.0f);  // what was taken off goes now
        auto sprite = std::make_shared<engine::ui::Sprite>();
        sprite->name = std::string(type == ItemType::Hat ? "hat " : "skin ") + std::to_string(uid);
        sprite->width = SIZE;
        sprite->height = SIZE;
        sprite->SetPixels(capture_->Capture(stage, SIZE, SIZE));
        sprite->pixelsPerUnit = 1.0f;
        return sprite;
    } catch (const std::exception& e) {
        engine::Log::Error("shop icons: the {} with uid {} could not be drawn: {}",
                           type == ItemType::Hat ? "hat" : "skin", uid, e.what());
        return nullptr;
    }
}

// Items that fail to draw have no key in the result, so a lookup must allow for a missing entry.
std::map<std::pair<int, int>, std::shared_ptr<const engine::ui::Sprite>> ShopIcons::RenderAll(
    ShopManager& shop) {
    std::map<std::pair<int, int>, std::shared_ptr<const engine::ui::Sprite>> icons;
    std::unique_ptr<ShopIcons> painter = Create();
    if (!painter) return icons;
    for (ItemType type : {ItemType::Hat, ItemType::Skin})
        for (const ShopManager::GameAvailableItem& entry : *shop.GetAvailableItemsFor(type))
            if (auto sprite = painter->Paint(type, entry.itemUID)) icons[{int(type), entry.itemUID}] = std::move(sprite);
    return icons;
}

}  // namespace game
