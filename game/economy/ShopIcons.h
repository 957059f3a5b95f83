#pragma once
// The shop's icons drawn from the catalogue's own models: each hat on the character's
// head, each skin on its whole body, through the stage "Prefabs/Shop/IconStage" (the
// body with its equipment, a camera, and the markers "HatView" and "SkinView" where the
// camera stands for each kind). Drawn where a GL context is current (a window, or a
// headless run that takes screenshots); elsewhere nothing is drawn and the shop shows
// the catalogue's own pictures.
#include <map>
#include <memory>
#include <utility>

#include "engine/ui/Sprite.h"

namespace game {

class ShopManager;

class ShopIcons {
public:
    ShopIcons() = delete;
    static constexpr int SIZE = 160;  // pixels, square
    static constexpr const char* STAGE = "Prefabs/Shop/IconStage";

    // Every catalogue item's icon by (type, uid); empty where nothing can be drawn. A
    // model that fails to draw is logged and left out.
    static std::map<std::pair<int, int>, std::shared_ptr<const engine::ui::Sprite>> RenderAll(
        ShopManager& shop);
};

}  // namespace game
