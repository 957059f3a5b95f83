#include "app/GameApp.h"

#include <cstdio>
#include <random>

#include "engine/analytics/AnalyticsClient.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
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
    // Synthesised sounds are rendered on the first run and read back on later ones.
    struct SoundCache {
        explicit SoundCache(const std::filesystem::path& folder) { engine::SetSynthCacheFolder(folder); }
        ~SoundCache() { engine::SetSynthCacheFolder({}); }
    } soundCache(dataDir / "cache" / "sounds");
    // --record-audio: the mix goes to the loopback device, which renders each frame's
    // game time of samples; they are appended to the WAV after every frame.
    engine::WavWriter recording;
    if (!options.recordAudio.empty()) {
        engine::AudioSystem& audio = application.GetScene().Audio();
        std::string error = audio.OpenLoopback(44100, 1);
        if (error.empty())
            error = recording.Open(options.recordAudio, audio.OutputRate(), audio.OutputChannels());
        if (!error.empty()) {
            std::fprintf(stderr, "orbcast: --record-audio: %s\n", error.c_str());
            return 1;
        }
        auto before = application.afterFrame;
        application.afterFrame = [before, &recording](engine::Application& a) {
            if (before) before(a);
            std::vector<float> mixed = a.GetScene().Audio().TakeCaptured();
            recording.Append(mixed.data(), mixed.size());
        };
    }
    try {
        auto scene = application.GetResources().Load<engine::Template>(options.scene);
        application.GetScene().Instantiate(*scene);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orbcast: cannot load the scene %s: %s\n", options.scene.c_str(), e.what());
        return 1;
    }
    engine::Log::Info("orbcast started: seed {}, assets {}", config.seed, config.assets.string());
    int code = application.Run();
    if (recording.IsOpen()) {
        double seconds = double(recording.SamplesWritten()) / application.GetScene().Audio().OutputRate();
        if (std::string error = recording.Close(); !error.empty()) {
            std::fprintf(stderr, "orbcast: --record-audio: %s\n", error.c_str());
            return code ? code : 1;
        }
        engine::Log::Info("recorded {} s of sound to {}", seconds, options.recordAudio);
    }
    return code;
}

}  // namespace app
