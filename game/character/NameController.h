#pragma once
// The name label floating above a character: the name in world text with a small
// country flag just left of it. The name is shown as typed (plain text, never markup).
// The player's name is saved whenever it is set; an enemy's label draws a new flag
// instead.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/ui/Sprite.h"

namespace game {

class NameController final : public engine::Component {
public:
    // Gap between the flag's centre and the text's left edge, in the label's units.
    static constexpr float FLAG_GAP = 0.15f;

    engine::Ref<engine::SpriteRenderer> flagIcon;
    engine::Ref<engine::WorldText> textName;
    // Draw a random flag before the label's first frame.
    bool randomizeFlag = true;
    // The name last shown.
    std::string charName;
    // Half the label's width (flag and name) about its centre, in the label's units, as
    // laid out by the last SetName; 0 before any.
    float halfWidth = 0.0f;

    void Start() override;

    // Shows `name` and moves the flag to the left of it; for the player also saves it as
    // the player's name, for others draws a new flag.
    void SetName(const std::string& name, bool isPlayer);
    // Shows a flag drawn uniformly from the gameplay manager's flagIcons; a label
    // outside any level (no gameplay manager), or with no flags loaded, keeps its picture.
    void RandomizeFlag();

    static void Reflect(engine::Fields<NameController>& f) {
        f.Add("flagIcon", &NameController::flagIcon)
            .Add("textName", &NameController::textName)
            .Add("randomizeFlag", &NameController::randomizeFlag)
            .Add("charName", &NameController::charName);
    }
};

}  // namespace game
