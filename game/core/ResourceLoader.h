#pragma once
// The one place the game loads from the resource store. A missing resource raises
// engine::ResourceNotFound with the message "...no file found - please check the
// configuration" (for a sound clip, the path directly followed by that text).
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Template.h"
#include "engine/render/Material.h"
#include "engine/ui/Sprite.h"
#include "game/core/EnemySO.h"

namespace game {

class ResourceLoader {
public:
    ResourceLoader() = delete;
    static constexpr const char* NOT_FOUND = "...no file found - please check the configuration";

    // The store the game loads from, bound once at start-up (and by each test game).
    static void Bind(engine::Resources* store);
    static engine::Resources& Store();

    static engine::Res<engine::Template> LoadPrefab(const std::string& path);
    static engine::Res<EnemySO> LoadEnemySetting(const std::string& path);
    // Every picture under "Canvas/Flags", in name order (empty when there are none).
    static std::vector<engine::Res<engine::ui::Sprite>> LoadFlagIcons();
    // Every template under "Prefabs/Shop/Hats", in name order (empty when there are none).
    static std::vector<engine::Res<engine::Template>> LoadHatObjects();
    static engine::Res<engine::Material> LoadMaterial(const std::string& path);
    // A sound at path, synthesised (.sfx.json, .music.json) or recorded (.wav); when there
    // is none, the message starts with the path.
    static engine::Res<engine::AudioClip> LoadAudioClip(const std::string& path);

    // Loads any kind of resource with the not-found rule above.
    template <class T>
    static engine::Res<T> Load(const std::string& path, const std::string& message = NOT_FOUND) {
        engine::Resources& store = Store();
        if (!store.Exists<T>(path)) throw engine::ResourceNotFound(message, path);
        return store.Load<T>(path);
    }
    // Every resource of kind T directly in `folder` (with suffix `suffix`), in name order.
    template <class T>
    static std::vector<engine::Res<T>> LoadAll(const std::string& folder, const std::string& suffix) {
        std::vector<engine::Res<T>> out;
        for (const auto& p : Store().List(folder, suffix)) out.push_back(Store().Load<T>(p));
        return out;
    }
};

}  // namespace game
