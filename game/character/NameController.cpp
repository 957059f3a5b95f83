#include "game/character/NameController.h"

#include "game/core/PlayerPreferences.h"

namespace game {

void NameController::Start() {
    if (randomizeFlag) RandomizeFlag();
}

void NameController::SetName(const std::string& name, bool isPlayer) {
    charName = name;
    if (isPlayer) {
        PlayerPreferences::Instance().UpdatePlayerName(name);
    } else {
        RandomizeFlag();
    }
}

void NameController::RandomizeFlag() {
    // The flag pictures come with the label's sprite; until then there is none to show.
}

}  // namespace game
