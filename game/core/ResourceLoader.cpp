/*
 * Keeps one store pointer for the whole program and sends the game's typed loads through it. Bind
 * must run before the first load, because Store throws std::logic_error while the pointer is null.
 * The named loaders fix a resource type, and for the lists a folder and suffix, then hand over to
 * the Load and LoadAll templates.
 */
#include "game/core/ResourceLoader.h"

#include <stdexcept>

namespace game {

namespace {
// Held without ownership: the store must outlive the loads made through it.
engine::Resources* g_store = nullptr;
}

void ResourceLoader::Bind(engine::Resources* store) {
    g_store = store;
}

engine::Resources& ResourceLoader::Store() {
    if (!g_store) throw std::logic_error("the game's resource store is not bound");
    return *g_store;
}

engine::Res<engine::Template> ResourceLoader::LoadPrefab(const std::string& path) {
    return Load<engine::Template>(path);
}

engine::Res<EnemySO> ResourceLoader::LoadEnemySetting(const std::string& path) {
    return Load<EnemySO>(path);
}

std::vector<engine::Res<engine::ui::Sprite>> ResourceLoader::LoadFlagIcons() {
    return LoadAll<engine::ui::Sprite>("Canvas/Flags", ".sprite.json");
}

std::vector<engine::Res<engine::Template>> ResourceLoader::LoadHatObjects() {
    return LoadAll<engine::Template>("Prefabs/Shop/Hats", ".prefab.json");
}

engine::Res<engine::Material> ResourceLoader::LoadMaterial(const std::string& path) {
    return Load<engine::Material>(path);
}

engine::Res<engine::AudioClip> ResourceLoader::LoadAudioClip(const std::string& path) {
    engine::Resources& store = Store();
    // A clip may exist under three types, so it counts as missing when all three checks fail.
    if (!store.Exists<engine::SfxClip>(path) && !store.Exists<engine::MusicClip>(path) &&
        !store.Exists<engine::AudioClip>(path))
        throw engine::ResourceNotFound(path + NOT_FOUND, path);
    return engine::LoadAudioClip(store, path);
}

}  // namespace game
