#pragma once
// The shop's icons drawn from the catalogue's own models: each hat on the character's
// head, each skin on its whole body, through the stage "Prefabs/Shop/IconStage" (the
// body with its equipment, a camera, and the markers "HatView" and "SkinView" where the
// camera stands for each kind). Drawn where a GL context is current (a window, or a
// headless run that takes screenshots); elsewhere nothing is drawn and the shop shows
// the catalogue's own pictures.
//
// A painter draws one icon at a time, so the shop can draw them a few at a time (one per
// idle frame of the main menu) instead of all in the frame a screen first shows one.
#include <map>
#include <memory>
#include <utility>

#include "engine/core/Fields.h"
#include "engine/render/Material.h"
#include "engine/ui/Sprite.h"
#include "game/economy/ItemType.h"

namespace engine {
class Scene;
class SceneCapture;
class SceneObject;
}  // namespace engine

namespace game {

class CharEquipment;
class ShopManager;

class ShopIcons {
public:
    static constexpr int SIZE = 160;  // pixels, square
    static constexpr const char* STAGE = "Prefabs/Shop/IconStage";

    // The painter, or none where nothing can be drawn (no GL context, a broken stage:
    // logged).
    static std::unique_ptr<ShopIcons> Create();
    ~ShopIcons();
    ShopIcons(const ShopIcons&) = delete;
    ShopIcons& operator=(const ShopIcons&) = delete;

    // The icon of the catalogue item (type, uid); none when its model fails to draw
    // (logged).
    std::shared_ptr<const engine::ui::Sprite> Paint(ItemType type, int uid);

    // Every catalogue item's icon by (type, uid), drawn at once; empty where nothing can
    // be drawn.
    static std::map<std::pair<int, int>, std::shared_ptr<const engine::ui::Sprite>> RenderAll(
        ShopManager& shop);

private:
    ShopIcons() = default;
    std::unique_ptr<engine::SceneCapture> capture_;
    std::unique_ptr<engine::Scene> stage_;
    CharEquipment* body_ = nullptr;
    engine::SceneObject* camera_ = nullptr;
    engine::SceneObject* hatView_ = nullptr;
    engine::SceneObject* skinView_ = nullptr;
    engine::Res<engine::Material> plainSkin_;  // the body's own material, under no skin
};

}  // namespace game
