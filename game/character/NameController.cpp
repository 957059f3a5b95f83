/*
 * Fills and lays out a character's name label. SetName puts the text in place, measures it, hangs
 * the flag off its left edge and records the resulting half width; the flag must be placed after
 * the measuring because its position comes from the text's bounds. RandomizeFlag turns one of the
 * gameplay manager's interface pictures into a world texture through a cache shared by all labels.
 */
#include "game/character/NameController.h"

#include <algorithm>

#include <map>

#include "engine/core/Scene.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"

namespace game {

namespace {
// The world sprite of an interface picture, made once per picture.
engine::Res<engine::Texture> TextureOf(const engine::Res<engine::ui::Sprite>& sprite) {
    // The key owns its sprite, so a cached picture stays alive and its address cannot come back as
    // a different picture's key.
    static std::map<std::shared_ptr<const engine::ui::Sprite>, engine::Res<engine::Texture>> made;
    auto [it, fresh] = made.try_emplace(sprite.Shared());
    if (fresh) {
        it->second = engine::Res<engine::Texture>(
            std::make_shared<engine::Texture>(sprite->width, sprite->height, sprite->Pixels()),
            sprite.Path());
    }
    return it->second;
}
}  // namespace

void NameController::Start() {
    if (randomizeFlag) RandomizeFlag();
}

void NameController::SetName(const std::string& name, bool isPlayer) {
    charName = name;
    if (engine::WorldText* text = textName.Get()) {
        text->SetText(name);
        // The mesh is rebuilt here so that the bounds read next belong to the new name.
        text->ForceMeshUpdate();
        const engine::Bounds bounds = text->TextBounds();
        float left = bounds.Min().x, right = bounds.Max().x;
        if (engine::SpriteRenderer* flag = flagIcon.Get()) {
            engine::Vec3 p = flag->Node().LocalPosition();
            p.x = bounds.Min().x - FLAG_GAP;
            flag->Node().SetLocalPosition(p);
            left = std::min(left, p.x - 0.5f * flag->size.x);
        }
        // The wider side counts: text from -0.5 to 0.5 puts a flag 0.2 wide at -0.65, its edge at
        // -0.75, so this is 0.75.
        halfWidth = std::max(-left, right);
    }
    if (isPlayer) {
        PlayerPreferences::Instance().UpdatePlayerName(name);
    } else {
        RandomizeFlag();
    }
}

void NameController::RandomizeFlag() {
    engine::SpriteRenderer* flag = flagIcon.Get();
    const engine::Ref<GameplayManager> flow = gameplayManager();
    if (!flag || !flow || flow->flagIcons.empty()) return;
    const auto& flags = flow->flagIcons;
    flag->SetSprite(TextureOf(flags[size_t(Scene().Random().Range(0, int(flags.size()) - 1))]));
}

}  // namespace game
