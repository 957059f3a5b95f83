#pragma once
// The name label floating above a character: the name with a small country flag
// just left of it. The player's name is saved whenever it is set; an enemy's label
// draws a new flag instead.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace game {

class NameController final : public engine::Component {
public:
    // Draw a random flag before the label's first frame.
    bool randomizeFlag = true;
    // The name last shown.
    std::string charName;

    void Start() override;

    // Shows `name` as plain text (never as markup); for the player also saves it as the
    // player's name, for others draws a new flag.
    void SetName(const std::string& name, bool isPlayer);
    // Shows a flag drawn uniformly from the game's flags.
    void RandomizeFlag();

    static void Reflect(engine::Fields<NameController>& f) {
        f.Add("randomizeFlag", &NameController::randomizeFlag).Add("charName", &NameController::charName);
    }
};

}  // namespace game
