#include "game/character/NameController.h"

#include "engine/core/Scene.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"

namespace game {

std::vector<engine::Res<engine::Texture>> NameController::FlagIcons() {
    // The pictures under "Canvas/Flags", in name order (the store keeps them loaded).
    return ResourceLoader::LoadAll<engine::Texture>("Canvas/Flags", ".png");
}

void NameController::Start() {
    if (randomizeFlag) RandomizeFlag();
}

void NameController::SetName(const std::string& name, bool isPlayer) {
    charName = name;
    if (engine::WorldText* text = textName.Get()) {
        text->SetText(name);
        text->ForceMeshUpdate();
        if (engine::SpriteRenderer* flag = flagIcon.Get()) {
            engine::Vec3 p = flag->Node().LocalPosition();
            p.x = text->TextBounds().Min().x - FLAG_GAP;
            flag->Node().SetLocalPosition(p);
        }
    }
    if (isPlayer) {
        PlayerPreferences::Instance().UpdatePlayerName(name);
    } else {
        RandomizeFlag();
    }
}

void NameController::RandomizeFlag() {
    const auto flags = FlagIcons();
    engine::SpriteRenderer* flag = flagIcon.Get();
    if (!flag || flags.empty()) return;
    flag->SetSprite(flags[size_t(Scene().Random().Range(0, int(flags.size()) - 1))]);
}

}  // namespace game
