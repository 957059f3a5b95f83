#include "app/GameApp.h"

#include <cstdio>
#include <random>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/GameTypes.h"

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
    for (const auto& shot : options.screenshots) config.screenshots.push_back({shot.frame, shot.file});
    if (options.hasSafeArea)
        config.safeArea = {options.safeArea[0], options.safeArea[1], options.safeArea[2],
                           options.safeArea[3]};
    std::error_code ec;
    if (!std::filesystem::is_directory(config.assets, ec)) {
        std::fprintf(stderr, "orbcast: the resource folder %s does not exist\n",
                     config.assets.string().c_str());
        return 1;
    }

    engine::Application application(config);
    if (std::string error = application.Open(); !error.empty()) {
        std::fprintf(stderr, "orbcast: %s\n", error.c_str());
        return 1;
    }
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
