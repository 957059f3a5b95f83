/*
 * Checks resource loading by path against a running test game: first what happens when nothing is
 * found, then what comes back when something is. Each failing load must throw
 * engine::ResourceNotFound, and its text is compared in full because some kinds put the path
 * before the shared NOT_FOUND text and others do not. The successful loads cover assets from the
 * game's own store and a small temporary store filled just for the test.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/core/GameSettings.h"
#include "game/core/ResourceLoader.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

using game::ResourceLoader;
using testing_support::TestGame;

TEST(ResourceLoader, MissingResourcesRaiseTheNotFoundMessage) {
    TestGame g;
    try {
        (void)ResourceLoader::LoadPrefab("Prefabs/Levels/Level999");
        // FAIL leaves the test at once, so the second load is not tried when the first one fails
        // to throw.
        FAIL();
    } catch (const engine::ResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "...no file found - please check the configuration");
    }
    // The generic Load is handed its complete error text, so the path shows in the message only
    // because the caller puts it there; LoadPrefab above yields the bare text.
    try {
        (void)ResourceLoader::Load<engine::TextAsset>("Audio/Nope",
                                                      std::string("Audio/Nope") + ResourceLoader::NOT_FOUND);
        FAIL();
    } catch (const engine::ResourceNotFound& e) {
        EXPECT_STREQ(e.what(), "Audio/Nope...no file found - please check the configuration");
    }
}

TEST(ResourceLoader, EveryKindNamesWhatIsMissingTheSameWay) {
    TestGame g;
    const std::string notFound = ResourceLoader::NOT_FOUND;
    // The message is the whole expected text: templates, enemy settings and materials give only
    // the shared part, while sounds put their path in front, as in "Audio/Sfx/Nope...no file
    // found".
    struct Case {
        const char* what;
        std::function<void()> load;
        std::string message;
    } cases[] = {
        {"template", [] { (void)ResourceLoader::LoadPrefab("Prefabs/Nope"); }, notFound},
        {"enemy settings",
         [] { (void)ResourceLoader::LoadEnemySetting("Prefabs/Enemy/EnemyAssets/Settings/BigBossEnemy"); },
         notFound},
        {"material", [] { (void)ResourceLoader::LoadMaterial("Materials/Nope"); }, notFound},
        // A template of that name is no material.
        {"material at a template's path", [] { (void)ResourceLoader::LoadMaterial("Prefabs/Player/Player"); },
         notFound},
        {"sound", [] { (void)ResourceLoader::LoadAudioClip("Audio/Sfx/Nope"); }, "Audio/Sfx/Nope" + notFound},
        {"sound at a material's path", [] { (void)ResourceLoader::LoadAudioClip("Materials/SkinBlue"); },
         "Materials/SkinBlue" + notFound},
        {"sound with an empty path", [] { (void)ResourceLoader::LoadAudioClip(""); }, notFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.load();
            // Unlike FAIL this does not return, so the remaining kinds are still tried.
            ADD_FAILURE() << "no error";
        } catch (const engine::ResourceNotFound& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

TEST(ResourceLoader, MaterialsAndSoundsOfEveryKindLoad) {
    // The game inside the lambda is destroyed before the material is looked at, so this also
    // checks that a loaded material stays usable after its game has gone.
    auto material = []() {
        TestGame g;
        return ResourceLoader::LoadMaterial("Materials/SkinBlue");
    }();
    ASSERT_TRUE(material);
    EXPECT_EQ(material.Path(), "Materials/SkinBlue");

    // A store of its own with a recorded sound beside a synthesised effect and a loop.
    testing_support::TempDir store;
    // 800 mono samples at 8000 per second make a tenth of a second of sound.
    store.Write("Audio/Beep.wav", engine::AudioClip(8000, 1, std::vector<int16_t>(800, 1000)).ToWav());
    for (const char* from : {"Audio/Sfx/Bip.sfx.json", "Audio/Loops/CastCharge.music.json"}) {
        const std::filesystem::path src = testing_support::AssetsDir() / from;
        // copy_file does not create missing folders, so the parent folder has to exist first.
        std::filesystem::create_directories((store.Path() / from).parent_path());
        std::filesystem::copy_file(src, store.Path() / from);
    }
    TestGame g("", 1, store.Path());
    auto wav = ResourceLoader::LoadAudioClip("Audio/Beep");
    EXPECT_EQ(wav->SampleRate(), 8000);
    EXPECT_EQ(wav->FrameCount(), 800u);
    // Paths carry no extension: the same call must find a .wav, a .sfx.json or a .music.json file.
    for (const char* path : {"Audio/Sfx/Bip", "Audio/Loops/CastCharge"}) {
        SCOPED_TRACE(path);
        auto clip = ResourceLoader::LoadAudioClip(path);
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->Duration(), 0.0);
        EXPECT_GT(clip->Peak(), 0) << "not silent";
    }
}

TEST(ResourceLoader, EnemySettingsForTheThreeLoadedTypesDiffer) {
    TestGame g;
    auto d = ResourceLoader::LoadEnemySetting("Prefabs/Enemy/EnemyAssets/Settings/DefaultEnemy");
    auto f = ResourceLoader::LoadEnemySetting("Prefabs/Enemy/EnemyAssets/Settings/FasterEnemy");
    auto gi = ResourceLoader::LoadEnemySetting("Prefabs/Enemy/EnemyAssets/Settings/GiantEnemy");
    // The values are compared with each other rather than with fixed numbers, so the assets can be
    // tuned as long as the types stay distinct.
    EXPECT_NE(d->maxHp, gi->maxHp);
    EXPECT_GT(gi->scale.x, d->scale.x);
    EXPECT_LT(f->scale.x, d->scale.x);
    EXPECT_NE(d->skinColor, f->skinColor);
    auto s = ResourceLoader::Load<game::GameSettings>("Settings/GameSettings");
    EXPECT_TRUE(s->UsingPlayerNames && s->UsingEnemyNames && s->UsingHaptic && s->UsingMute);
}
