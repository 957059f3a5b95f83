#include "game/economy/ShopManager.h"

#include "game/core/RootManager.h"

namespace game {

void ShopManager::Awake() {
    RootManager::shopManager = this;
}

}  // namespace game
