#include "app/GameApp.h"

#include <cstdio>
#include <random>

#include "engine/analytics/AnalyticsClient.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameTypes.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"

namespace app {

std::filesystem::path ResolveAssets(const Options& options) {
    if (!options.assetsDir.empty()) return options.assetsDir;
    std::error_code ec;
    if (std::filesystem::is_directory("assets/Scenes", ec)) return std::filesystem::absolute("assets");
    return std::filesystem::path(ORB_SOURCE_DIR) / "assets";
}

int RunGame(const Options& options) {
    engine::Log::SetLevel(options.logLevel);
    game::RegisterGameTypes();

    engine::AppConfig config;
    config.headless = options.headless;
    config.frames = options.frames;
    config.seed = options.seed ? *options.seed : (options.headless ? 1 : std::random_device{}());
    config.assets = ResolveAssets(options);
    std::error_code ec;
    if (!std::filesystem::is_directory(config.assets, ec)) {
        std::fprintf(stderr, "orbcast: the resource folder %s does not exist\n",
                     config.assets.string().c_str());
        return 1;
    }

    // Saved data first: the scene's managers read it while they are created.
    const std::filesystem::path dataDir = engine::ResolveDataDir(options.dataDir);
    auto prefs = engine::PrefsStore::Open(dataDir);
    if (!prefs) {
        std::fprintf(stderr, "orbcast: %s\n", prefs.error.c_str());
        return 1;
    }
    struct StoreInUse {
        explicit StoreInUse(engine::PrefsStore& store) { game::PlayerPreferences::UseStore(&store); }
        ~StoreInUse() { game::PlayerPreferences::UseStore(nullptr); }
    } storeInUse(*prefs.store);
    engine::AnalyticsClient::Configure(dataDir);
    try {
        engine::Log::Info("launch number {}", game::PlayerPreferences::Instance().launchCount);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orbcast: %s\n", e.what());
        return 1;
    }

    engine::Application application(config);
    if (std::string error = application.Open(); !error.empty()) {
        std::fprintf(stderr, "orbcast: %s\n", error.c_str());
        return 1;
    }
    game::ResourceLoader::Bind(&application.GetResources());
    try {
        auto scene = application.GetResources().Load<engine::Template>(options.scene);
        application.GetScene().Instantiate(*scene);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orbcast: cannot load the scene %s: %s\n", options.scene.c_str(), e.what());
        return 1;
    }
    engine::Log::Info("orbcast started: seed {}, assets {}", config.seed, config.assets.string());
    return application.Run();
}

}  // namespace app
