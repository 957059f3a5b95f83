#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <thread>
#include <utility>

#include "app/InputRecording.h"

#include "engine/analytics/AnalyticsClient.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/platform/Application.h"
#include "engine/platform/Signals.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameTypes.h"
#include "game/core/GameplayManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"
#include "game/core/RootManager.h"
#include "game/core/StateSnapshot.h"
#include "game/ui/GUIManager.h"

namespace app {

std::filesystem::path ResolveAssets(const Options& options) {
    if (!options.assetsDir.empty()) return options.assetsDir;
    std::error_code ec;
    if (std::filesystem::is_directory("assets/Scenes", ec)) return std::filesystem::absolute("assets");
    return std::filesystem::path(ORB_SOURCE_DIR) / "assets";
}

std::string WriteStateSnapshot(const std::filesystem::path& file, const engine::PrefsStore& prefs) {
    const std::string text = game::StateSnapshot(prefs).dump(2) + "\n";
    // Written beside the target and moved over it, so a reader never sees half a file.
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + partial.string();
        out << text;
        out.close();
        if (!out) return "cannot write " + partial.string();
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return "cannot write " + file.string();
    }
    return {};
}

namespace {

// Runs the recorded frames, each with its own events and duration, then (windowed, or
// with --frames beyond the recording) goes on with live frames.
int RunReplay(engine::Application& application, const Recording& replay, const Options& options) {
    using Clock = std::chrono::steady_clock;
    engine::InstallStopSignals();
    const bool headless = options.headless;
    const int64_t recorded = int64_t(replay.frames.size());
    const int64_t limit = options.frames >= 0 ? options.frames : (headless ? recorded : -1);
    engine::Input& input = application.GetScene().Service<engine::Input>();
    Clock::time_point last = Clock::now();
    for (int64_t k = 0; !engine::StopRequested() && (limit < 0 || k < limit); ++k) {
        float seconds = engine::Application::HEADLESS_FRAME;
        if (k < recorded) {
            for (const engine::InputEvent& e : replay.frames[size_t(k)].events) input.Feed(e);
            seconds = replay.frames[size_t(k)].seconds;
        } else if (!headless) {
            seconds = std::min(0.25f, std::chrono::duration<float>(Clock::now() - last).count());
        }
        const Clock::time_point started = Clock::now();
        last = started;
        if (!application.Step(seconds)) break;
        if (!headless) {
            // A window shows the recorded frames at their own pace.
            const auto spent = Clock::now() - started;
            const auto frame = std::chrono::duration<float>(k < recorded ? seconds : 1.0f / 60.0f);
            if (spent < frame) std::this_thread::sleep_for(frame - spent);
        }
    }
    bool failed = application.ScreenshotFailed();
    for (const auto& s : application.Config().screenshots)
        if (s.frame > application.FrameCount()) {
            engine::Log::Error("the screenshot {} was for frame {}, but the replay ended after frame {}",
                               s.file.string(), s.frame, application.FrameCount());
            failed = true;
        }
    return failed ? 1 : 0;
}

}  // namespace

int RunGame(const Options& options) {
    engine::Log::SetLevel(options.logLevel);
    game::RegisterGameTypes();

    // A replay brings its own seed, so it is read before anything starts.
    Recording replay;
    if (!options.replay.empty()) {
        try {
            replay = LoadRecording(options.replay);
        } catch (const ReplayError& e) {
            std::fprintf(stderr, "orbcast: --replay: %s\n", e.what());
            return 1;
        }
        if (options.seed && *options.seed != replay.seed) {
            std::fprintf(stderr, "orbcast: --seed %llu differs from the seed %llu that %s was recorded with\n",
                         static_cast<unsigned long long>(*options.seed),
                         static_cast<unsigned long long>(replay.seed), options.replay.c_str());
            return 1;
        }
    }

    engine::AppConfig config;
    config.headless = options.headless;
    config.frames = options.frames;
    if (!options.replay.empty())
        config.seed = replay.seed;
    else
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
    InputRecorder* recorder = nullptr;
    if (!options.record.empty()) {
        recorder = &application.GetScene().Service<InputRecorder>();
        const engine::Screen& screen = application.GetScene().Service<engine::Screen>();
        if (std::string error = recorder->Open(options.record, config.seed, screen.Width(), screen.Height());
            !error.empty()) {
            std::fprintf(stderr, "orbcast: --record: %s\n", error.c_str());
            return 1;
        }
    }
    if (!options.replay.empty()) {
        const engine::Screen& screen = application.GetScene().Service<engine::Screen>();
        if (replay.screenWidth > 0 && (replay.screenWidth != screen.Width() || replay.screenHeight != screen.Height()))
            engine::Log::Warning("{} was recorded on a {}x{} screen; this one is {}x{}", options.replay,
                                 replay.screenWidth, replay.screenHeight, screen.Width(), screen.Height());
        engine::Log::Info("replaying {} frames from {}", replay.frames.size(), options.replay);
    }
    // One debug line for every change of the game's or the interface's state, logged after the
    // frame it happened in, so an outside driver knows when the main menu takes the start tap.
    {
        auto before = application.afterFrame;
        using States = std::pair<game::GameState, game::UIState>;
        application.afterFrame = [before, last = std::optional<States>()](engine::Application& a) mutable {
            if (before) before(a);
            const game::GameplayManager* gm = game::RootManager::gameplayManager.Get();
            const game::GUIManager* ui = game::RootManager::uiManager.Get();
            if (!gm || !ui || last == States{gm->gameState, ui->guiActiveState}) return;
            last = States{gm->gameState, ui->guiActiveState};
            engine::Log::Debug("state: game {}, interface {} (frame {})", engine::EnumName(gm->gameState),
                               engine::EnumName(ui->guiActiveState), a.FrameCount());
        };
    }
    // --quit-after-level: the run stops in the frame a win or a loss is counted in the store.
    bool quitAfterLevel = false;
    if (options.quitAfterLevel) {
        using game::PlayerPreferences;
        const engine::PrefsStore& store = *prefs.store;
        const int64_t wins = store.GetInt(PlayerPreferences::WIN_COUNT, 0);
        const int64_t losses = store.GetInt(PlayerPreferences::LOSE_COUNT, 0);
        auto before = application.afterFrame;
        application.afterFrame = [before, &store, wins, losses, &quitAfterLevel](engine::Application& a) {
            if (before) before(a);
            if (quitAfterLevel) return;
            const bool won = store.GetInt(PlayerPreferences::WIN_COUNT, 0) != wins;
            if (!won && store.GetInt(PlayerPreferences::LOSE_COUNT, 0) == losses) return;
            quitAfterLevel = true;
            engine::Log::Info("the level was {}: the run ends after frame {} (--quit-after-level)",
                              won ? "won" : "lost", a.FrameCount());
            engine::RequestStop();
        };
    }
    engine::Log::Info("orbcast started: seed {}, assets {}", config.seed, config.assets.string());
    int code = options.replay.empty() ? application.Run() : RunReplay(application, replay, options);
    if (quitAfterLevel)
        engine::ClearStopRequest();  // ours, not a signal: a later run in this process goes on
    if (!options.stateOut.empty()) {
        if (std::string error = WriteStateSnapshot(options.stateOut, *prefs.store); !error.empty()) {
            std::fprintf(stderr, "orbcast: --state-out: %s\n", error.c_str());
            code = code ? code : 1;
        }
    }
    if (recorder) {
        const int64_t frames = recorder->FramesWritten();
        if (std::string error = recorder->Close(); !error.empty()) {
            std::fprintf(stderr, "orbcast: --record: %s\n", error.c_str());
            return code ? code : 1;
        }
        engine::Log::Info("recorded the input of {} frames to {}", frames, options.record);
    }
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
