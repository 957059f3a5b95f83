#include "app/GameApp.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <utility>

#include "app/Autoplay.h"
#include "app/InputRecording.h"
#include "app/StateSnapshot.h"
#include "app/WorldHash.h"

#include "engine/analytics/AnalyticsClient.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Format.h"
#include "engine/core/OutputFile.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/platform/Application.h"
#include "engine/platform/Signals.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameTypes.h"
#include "game/core/AnimationManager.h"
#include "game/core/GameplayManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"
#include "game/core/RootManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/PauseController.h"

namespace app {

bool BuiltToBeInstalled() {
#ifdef ORB_PACKAGED
    return true;
#else
    return false;
#endif
}

std::filesystem::path ResolveAssets(const Options& options, const std::filesystem::path& self) {
    if (!options.assetsDir.empty()) return options.assetsDir;
    std::error_code ec;
    const std::filesystem::path installed =
        (self.parent_path() / ".." / "share" / "games" / "orbcast").lexically_normal();
    if (BuiltToBeInstalled() || std::filesystem::is_directory(installed / "Scenes", ec)) return installed;
    if (std::filesystem::is_directory("assets/Scenes", ec)) return std::filesystem::absolute("assets");
    return std::filesystem::path(ORB_SOURCE_DIR) / "assets";
}

std::filesystem::path ResolveAssets(const Options& options) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ResolveAssets(options, ec ? std::filesystem::path() : self);
}

void OnLifeEvent(engine::Scene& scene, engine::PrefsStore& prefs, engine::LifeEvent event) {
    if (event == engine::LifeEvent::Foreground) return;
    if (event == engine::LifeEvent::Background) {
        const game::GameplayManager* gm = game::RootManager::gameplayManager.Get();
        auto* pause = scene.FindComponent<game::PauseController>(true);
        if (gm && gm->gameState == game::GameState::InGame && pause && !pause->Paused()) pause->Pause();
    }
    prefs.Checkpoint();
}

engine::Result<void> WriteStateSnapshot(const std::filesystem::path& file, const engine::PrefsStore& prefs,
                                        const engine::Scene& scene) {
    nlohmann::json snapshot = app::StateSnapshot(prefs);
    snapshot["worldHash"] = HashText(WorldHash(scene));
    // Texts are checked as the store reads them; anything else that is not UTF-8 is shown
    // with its bad bytes replaced rather than ending the run.
    const std::string text = snapshot.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Written beside the target and moved over it, so a reader never sees half a file.
    engine::OutputFile out;
    if (engine::Result<void> opened = out.Open(file); !opened) return opened;
    out.Write(text.data(), text.size());
    return out.Commit();
}

namespace {

// CPU time this thread has used, in microseconds.
long long ThreadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Runs the recorded frames, each with its own events and duration, then (windowed, or
// with --frames beyond the recording) goes on with live frames.
int RunReplay(engine::Application& application, ReplayReader& replay, const Options& options) {
    using Clock = std::chrono::steady_clock;
    engine::InstallStopSignals();
    const bool headless = options.headless;
    const int64_t recorded = replay.FrameCount();
    const int64_t limit = options.frames >= 0 ? options.frames : (headless ? recorded : -1);
    engine::Input& input = application.GetScene().Service<engine::Input>();
    Clock::time_point last = Clock::now();
    RecordedFrame frame;  // one frame read at a time, as it plays
    bool unreadable = false;
    for (int64_t k = 0; !engine::StopRequested() && (limit < 0 || k < limit); ++k) {
        float seconds = engine::Application::HEADLESS_FRAME;
        if (k < recorded) {
            if (engine::Result<void> read = replay.Next(frame); !read) {
                engine::Log::Error("--replay: {}", read.Text());
                unreadable = true;
                break;
            }
            for (const engine::InputEvent& e : frame.events) input.Feed(e);
            seconds = frame.seconds;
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
    bool failed = application.ScreenshotFailed() || unreadable;
    for (const auto& s : application.Config().screenshots)
        if (s.frame > application.FrameCount()) {
            engine::Log::Error("the screenshot {} was for frame {}, but the replay ended after frame {}",
                               s.file.string(), s.frame, application.FrameCount());
            failed = true;
        }
    return failed ? 1 : 0;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "orbcast: %s\n", message.c_str());
    return 1;
}

// A flag whose value cannot be used: one line, exit code 2, as for a malformed one.
int BadFlag(const std::string& message) {
    std::fprintf(stderr, "orbcast: %s\n", message.c_str());
    return 2;
}

// Whether `file` is `dir` or lies anywhere under it, once both are resolved (symbolic
// links, "..", relative paths).
bool ResolvesInside(const std::filesystem::path& file, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    auto resolved = [](const fs::path& p) {
        std::error_code ec;
        fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
        if (ec) r = fs::absolute(p, ec).lexically_normal();
        if (r.filename().empty()) r = r.parent_path();
        return r;
    };
    const fs::path f = resolved(file);
    const fs::path d = resolved(dir);
    auto [inDir, inFile] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return inDir == d.end();
}

// One run of the game, in the steps RunGame takes. Each step returns an exit code; 0 goes
// on to the next. The members are in the order the steps make them and go in reverse:
// the sound recording closes first, the store last.
class GameRun {
public:
    explicit GameRun(const Options& options) : options_(options), errorsBefore_(engine::Log::ErrorCount()) {}

    // A replay brings its own seed, so it is read before anything starts; then the
    // configuration of the application (seed, resources, screenshots, safe area).
    int ReadReplay() {
        if (!options_.replay.empty()) {
            if (engine::Result<void> opened = replay_.Open(options_.replay); !opened)
                return Fail("--replay: " + opened.Text());
            if (options_.seed && *options_.seed != replay_.Seed())
                return Fail("--seed " + std::to_string(*options_.seed) + " differs from the seed " +
                            std::to_string(replay_.Seed()) + " that " + options_.replay +
                            " was recorded with");
        }
        config_.headless = options_.headless;
        config_.frames = options_.frames;
        if (!options_.replay.empty())
            config_.seed = replay_.Seed();
        else
            config_.seed = options_.seed ? *options_.seed : (options_.headless ? 1 : std::random_device{}());
        config_.assets = ResolveAssets(options_);
        for (const auto& shot : options_.screenshots) config_.screenshots.push_back({shot.frame, shot.file});
        if (options_.hasSafeArea)
            config_.safeArea = {options_.safeArea[0], options_.safeArea[1], options_.safeArea[2],
                                options_.safeArea[3]};
        std::error_code ec;
        if (!std::filesystem::is_directory(config_.assets, ec))
            return Fail("the resource folder " + config_.assets.string() + " does not exist");
        return 0;
    }

    // Saved data before the scene: its managers read it while they are created.
    // The data folder is held for the whole run: a second game on it stops here, and no
    // output flag may point into it (a state file or a screenshot over the store would
    // destroy the saved game).
    int OpenStore() {
        dataDir_ = engine::ResolveDataDir(options_.dataDir);
        if (int code = CheckOutputs()) return code;
        engine::Result<std::unique_ptr<engine::DataDirLock>> held = engine::DataDirLock::Acquire(dataDir_);
        if (!held) return Fail(held.Text());
        dataLock_ = std::move(held).Value();
        if (int code = CheckOutputTargets()) return code;
        engine::Result<std::unique_ptr<engine::PrefsStore>> opened = engine::PrefsStore::Open(dataDir_);
        if (!opened) return Fail(opened.Text());
        prefs_ = std::move(opened).Value();
        storeInUse_.emplace(*prefs_);
        engine::AnalyticsClient::Configure(dataDir_);
        try {
            engine::Log::Info("launch number {}", game::PlayerPreferences::Instance().launchCount);
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
        return 0;
    }

    // The window (or offscreen context), the sound cache, the sound capture of
    // --record-audio, and the scene.
    int OpenApplication() {
        application_.emplace(config_);
        if (engine::Result<void> opened = application_->Open(); !opened) return Fail(opened.Text());
        if (options_.hasSafeArea) {
            // An area beyond the screen would squeeze the interface to nothing.
            const engine::Screen& screen = application_->GetScene().Service<engine::Screen>();
            const float* a = options_.safeArea;
            if (a[0] + a[2] > float(screen.Width()) || a[1] + a[3] > float(screen.Height()))
                return BadFlag("--safe-area " + engine::Format("{},{},{},{}", a[0], a[1], a[2], a[3]) +
                               " reaches outside the " + std::to_string(screen.Width()) + "x" +
                               std::to_string(screen.Height()) + " screen");
        }
        game::ResourceLoader::Bind(&application_->GetResources());
        soundCache_.emplace(dataDir_ / "cache" / "sounds");
        // --record-audio: the mix goes to the loopback device, which renders each frame's
        // game time of samples (appended to the WAV by an after-frame hook).
        if (!options_.recordAudio.empty()) {
            engine::AudioSystem& audio = application_->GetScene().Audio();
            engine::Result<void> opened = audio.OpenLoopback(44100, 1);
            if (opened)
                opened =
                    soundRecording_.Open(options_.recordAudio, audio.OutputRate(), audio.OutputChannels());
            if (!opened) return Fail("--record-audio: " + opened.Text());
        }
        try {
            auto scene = application_->GetResources().Load<engine::Template>(options_.scene);
            application_->GetScene().Instantiate(*scene);
        } catch (const std::exception& e) {
            return Fail("cannot load the scene " + options_.scene + ": " + e.what());
        }
        return 0;
    }

    // What watches or records the run: the input recorder, the replay's check of the
    // screen, and the after-frame hooks (the sound recording, the state log,
    // --quit-after-level), run in that order.
    int InstallHooks() {
        engine::Application& application = *application_;
        const engine::Screen& screen = application.GetScene().Service<engine::Screen>();
        if (!options_.record.empty()) {
            inputRecorder_ = &application.GetScene().Service<InputRecorder>();
            if (engine::Result<void> opened =
                    inputRecorder_->Open(options_.record, config_.seed, screen.Width(), screen.Height());
                !opened)
                return Fail("--record: " + opened.Text());
        }
        if (!options_.replay.empty()) {
            if (replay_.ScreenWidth() > 0 &&
                (replay_.ScreenWidth() != screen.Width() || replay_.ScreenHeight() != screen.Height()))
                engine::Log::Warning("{} was recorded on a {}x{} screen; this one is {}x{}", options_.replay,
                                     replay_.ScreenWidth(), replay_.ScreenHeight(), screen.Width(),
                                     screen.Height());
            engine::Log::Info("replaying {} frames from {}", replay_.FrameCount(), options_.replay);
        }
        if (soundRecording_.IsOpen())
            application.AddAfterFrame([&recording = soundRecording_](engine::Application& a) {
                std::vector<float> mixed = a.GetScene().Audio().TakeCaptured();
                recording.Append(mixed.data(), mixed.size());
            });
        application.AddAfterFrame(KeepSaving());
        application.AddAfterFrame(LogStateChanges());
        if (options_.reportFrames)
            application.AddAfterFrame([last = std::chrono::steady_clock::now(),
                                       lastCpu = ThreadCpuMicroseconds()](engine::Application& a) mutable {
                // The frame's number, then the wall time and this thread's CPU time since the
                // last report (the whole frame: simulation, the hooks after this one in the
                // frame before, and those before it in this one), and the frame's own work
                // (wall time from its start to here, without the wait for the next frame's
                // start). CPU time is what the frame costs; wall time also holds whatever
                // else the machine ran meanwhile.
                const auto now = std::chrono::steady_clock::now();
                const long long cpu = ThreadCpuMicroseconds();
                const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
                std::printf("frame %lld %lld us %lld cpu_us %lld work_us\n", static_cast<long long>(a.FrameCount()),
                            us, cpu - lastCpu, static_cast<long long>(a.FrameWorkMicroseconds()));
                std::fflush(stdout);
                last = now;
                lastCpu = cpu;
            });
        // "QUIT" on the pause dialog ends this run as a stop signal would, with its outputs
        // written; the stop is ours, so a later run in this process is not stopped by it.
        if (auto* pause = application.GetScene().FindComponent<game::PauseController>(true))
            pause->quit = [&quit = playerQuit_] {
                engine::Log::Info("the player quit from the pause dialog");
                quit = true;
                engine::RequestStop();
            };
        application.AddLifeCycleHook([&application, &store = *prefs_](engine::LifeEvent event) {
            OnLifeEvent(application.GetScene(), store, event);
        });
        if (options_.autoplay) {
            autoplay_.emplace(config_.seed, options_.autoplayRunner ? Autoplay::Style::Runner : Autoplay::Style::Caster);
            application.AddAfterFrame([&bot = *autoplay_](engine::Application& a) { bot.AfterFrame(a); });
        }
        if (options_.strict) application.AddAfterFrame(StopAtFirstError());
        if (options_.quitAfterLevel) application.AddAfterFrame(QuitAfterLevel());
        return 0;
    }

    int Play() {
        engine::Log::Info("orbcast started: seed {}, assets {}", config_.seed, config_.assets.string());
        int code =
            options_.replay.empty() ? application_->Run() : RunReplay(*application_, replay_, options_);
        if (quitAfterLevel_ || strictStopped_ || playerQuit_)
            engine::ClearStopRequest();  // ours, not a signal: a later run in this process goes on
        if (strictStopped_ || (options_.strict && ErrorsThisRun())) return 3;
        return code;
    }

    // The state snapshot and the recordings closed; returns `code`, or 1 when it was 0
    // and something could not be written (the saved game above all).
    int Finish(int code) {
        if (const std::string& cannotStart = StartError(); !cannotStart.empty()) {
            const int failed =
                Fail("the game could not start play: " + cannotStart.substr(cannotStart.find(':') + 2));
            code = code ? code : failed;
        }
        if (prefs_ && prefs_->Unsaved() && !prefs_->RetryUnsaved()) {
            const int failed = Fail("the run ends with " + std::to_string(prefs_->UnsavedCount()) +
                                    " changes to the saved game not saved: " + prefs_->SaveError());
            code = code ? code : failed;
        }
        if (!options_.stateOut.empty()) {
            if (engine::Result<void> written =
                    WriteStateSnapshot(options_.stateOut, *prefs_, application_->GetScene());
                !written) {
                const int failed = Fail("--state-out: " + written.Text());
                code = code ? code : failed;
            }
        }
        if (inputRecorder_) {
            const int64_t frames = inputRecorder_->FramesWritten();
            if (engine::Result<void> closed = inputRecorder_->Close(); !closed) {
                const int failed = Fail("--record: " + closed.Text());
                return code ? code : failed;
            }
            engine::Log::Info("recorded the input of {} frames to {}", frames, options_.record);
        }
        if (soundRecording_.IsOpen()) {
            const double seconds =
                double(soundRecording_.SamplesWritten()) / application_->GetScene().Audio().OutputRate();
            if (engine::Result<void> closed = soundRecording_.Close(); !closed) {
                const int failed = Fail("--record-audio: " + closed.Text());
                return code ? code : failed;
            }
            engine::Log::Info("recorded {} s of sound to {}", seconds, options_.recordAudio);
        }
        return code;
    }

private:
    std::vector<std::pair<std::string, std::string>> Outputs() const {
        std::vector<std::pair<std::string, std::string>> outputs;
        if (!options_.stateOut.empty()) outputs.emplace_back("--state-out", options_.stateOut);
        if (!options_.record.empty()) outputs.emplace_back("--record", options_.record);
        if (!options_.recordAudio.empty()) outputs.emplace_back("--record-audio", options_.recordAudio);
        for (const auto& shot : options_.screenshots) outputs.emplace_back("--screenshot", shot.file);
        return outputs;
    }

    int CheckOutputs() const {
        if (dataDir_.empty()) return 0;  // no data folder: opening the store reports it
        const std::vector<std::pair<std::string, std::string>> outputs = Outputs();
        for (const auto& [flag, file] : outputs)
            if (ResolvesInside(file, dataDir_) || SameFolderOrStore(file))
                return BadFlag(flag + " " + file + " lies in the data folder " + dataDir_.string() +
                               ", which holds the saved game: write it somewhere else");
        return 0;
    }

    // Every output can be written where it is to go: a target that exists is a regular
    // file, and its folder exists (the recorder makes its own). Checked once the data
    // folder is made (an output may go beside it) and before the store is opened, so a
    // run refused here has counted no launch.
    int CheckOutputTargets() const {
        for (const auto& [flag, file] : Outputs()) {
            const engine::Result<void> checked = engine::CheckOutputTarget(file);
            // The recorder makes its own folders.
            if (!checked && !(flag == "--record" && checked.Kind() == engine::ErrorKind::NotFound))
                return BadFlag(flag + ": " + checked.Text());
        }
        return 0;
    }

    // Whether `file` is one of the store's files (the database, its journal and shared
    // memory, the folder's lock) or lies in the data folder, judged by device and inode:
    // a hard link, a symbolic link or a bind mount of the folder names the same file under
    // another path.
    bool SameFolderOrStore(const std::filesystem::path& file) const {
        namespace fs = std::filesystem;
        engine::FileId target, id;
        if (engine::IdOf(file, target)) {
            const fs::path store = dataDir_ / engine::PrefsStore::FILE_NAME;
            for (const fs::path& own : {store, fs::path(store.string() + "-wal"), fs::path(store.string() + "-shm"),
                                        dataDir_ / engine::DataDirLock::FILE_NAME})
                if (engine::IdOf(own, id) && id == target) return true;
        }
        engine::FileId folder;
        if (!engine::IdOf(dataDir_, folder)) return false;
        std::error_code ec;
        for (fs::path p = fs::absolute(file, ec).parent_path(); !p.empty(); p = p.parent_path()) {
            if (engine::IdOf(p, id) && id == folder) return true;
            if (p == p.root_path()) break;
        }
        return false;
    }

    // A save the store refused is retried once a frame until it goes through; on a full
    // disk the sound cache is deleted first (it is rebuilt, the saved game is not). While
    // anything is unsaved the player sees it on the warning line.
    engine::Application::AfterFrame KeepSaving() {
        return [this](engine::Application&) {
            engine::PrefsStore& store = *prefs_;
            if (store.Unsaved()) {
                if (store.DiskFull() && !cacheCleared_) {
                    cacheCleared_ = true;
                    if (const uint64_t freed = engine::ClearSynthCache())
                        engine::Log::Warning("the disk is full: the sound cache gave way ({} bytes freed)", freed);
                }
                if (store.RetryUnsaved()) cacheCleared_ = false;
            }
            if (game::GUIManager* ui = game::RootManager::uiManager.Get()) {
                const std::string& cannotStart = StartError();
                const char* warning = !cannotStart.empty() ? cannotStart.c_str()
                                      : !store.Unsaved()   ? ""
                                      : store.DiskFull()   ? "Can't save: the disk is full"
                                                           : "Can't save: the saved game cannot be written";
                ui->ShowSaveWarning(warning);
            }
        };
    }

    // Why play cannot start, for the warning line and the exit code; empty while it can.
    static const std::string& StartError() {
        static const std::string none;
        const game::GameplayManager* gameplay = game::RootManager::gameplayManager.Get();
        return gameplay ? gameplay->StartError() : none;
    }

    // Error lines logged, or delayed calls that threw (caught and logged as information
    // by the game's safe mode), since this run began.
    bool ErrorsThisRun() const {
        return engine::Log::ErrorCount() > errorsBefore_ || game::AnimationManager::CaughtCount() > caughtBefore_;
    }

    // --strict: the first error of the run stops it; Finish turns it into exit code 3.
    engine::Application::AfterFrame StopAtFirstError() {
        return [this](engine::Application& a) {
            if (strictStopped_ || !ErrorsThisRun()) return;
            strictStopped_ = true;
            if (engine::Log::ErrorCount() > errorsBefore_)
                engine::Log::Info("--strict: an error was logged; the run ends after frame {}", a.FrameCount());
            else
                engine::Log::Info("--strict: a delayed call threw; the run ends after frame {}", a.FrameCount());
            engine::RequestStop();
        };
    }

    // One debug line for every change of the game's or the interface's state, logged after
    // the frame it happened in, so an outside driver knows when the main menu takes the
    // start tap.
    static engine::Application::AfterFrame LogStateChanges() {
        using States = std::pair<game::GameState, game::UIState>;
        return [last = std::optional<States>()](engine::Application& a) mutable {
            const game::GameplayManager* gm = game::RootManager::gameplayManager.Get();
            const game::GUIManager* ui = game::RootManager::uiManager.Get();
            if (!gm || !ui || last == States{gm->gameState, ui->ActiveUIState()}) return;
            last = States{gm->gameState, ui->ActiveUIState()};
            engine::Log::Debug("state: game {}, interface {} (frame {})", engine::EnumName(gm->gameState),
                               engine::EnumName(ui->ActiveUIState()), a.FrameCount());
        };
    }

    // --quit-after-level: the run stops in the frame a win or a loss is counted in the store.
    engine::Application::AfterFrame QuitAfterLevel() {
        using game::PlayerPreferences;
        const engine::PrefsStore& store = *prefs_;
        const int64_t wins = store.GetInt(PlayerPreferences::WIN_COUNT, 0);
        const int64_t losses = store.GetInt(PlayerPreferences::LOSE_COUNT, 0);
        return [&store, wins, losses, &quit = quitAfterLevel_](engine::Application& a) {
            if (quit) return;
            const bool won = store.GetInt(PlayerPreferences::WIN_COUNT, 0) != wins;
            if (!won && store.GetInt(PlayerPreferences::LOSE_COUNT, 0) == losses) return;
            quit = true;
            engine::Log::Info("the level was {}: the run ends after frame {} (--quit-after-level)",
                              won ? "won" : "lost", a.FrameCount());
            engine::RequestStop();
        };
    }

    struct StoreInUse {
        explicit StoreInUse(engine::PrefsStore& store) { game::PlayerPreferences::UseStore(&store); }
        ~StoreInUse() { game::PlayerPreferences::UseStore(nullptr); }
        StoreInUse(const StoreInUse&) = delete;
        StoreInUse& operator=(const StoreInUse&) = delete;
    };
    // Synthesised sounds are rendered on the first run and read back on later ones.
    struct SoundCache {
        explicit SoundCache(const std::filesystem::path& folder) { engine::SetSynthCacheFolder(folder); }
        ~SoundCache() { engine::SetSynthCacheFolder({}); }
        SoundCache(const SoundCache&) = delete;
        SoundCache& operator=(const SoundCache&) = delete;
    };

    const Options& options_;
    const uint64_t errorsBefore_;  // error lines logged before this run (--strict counts from here)
    const uint64_t caughtBefore_ = game::AnimationManager::CaughtCount();  // throwing delayed calls, likewise
    ReplayReader replay_;  // checked whole at the start, then read a frame at a time
    engine::AppConfig config_;
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::DataDirLock> dataLock_;  // released last, after the store closes
    std::unique_ptr<engine::PrefsStore> prefs_;
    std::optional<StoreInUse> storeInUse_;
    std::optional<engine::Application> application_;
    std::optional<SoundCache> soundCache_;
    engine::WavWriter soundRecording_;
    InputRecorder* inputRecorder_ = nullptr;
    std::optional<Autoplay> autoplay_;
    bool quitAfterLevel_ = false;  // set in the frame --quit-after-level stops the run
    bool strictStopped_ = false;   // set in the frame --strict stops the run
    bool playerQuit_ = false;      // set when "QUIT" on the pause dialog stops the run
    bool cacheCleared_ = false;    // the sound cache gave way to the store since its last save
};

}  // namespace

int RunGame(const Options& options) {
    engine::Log::SetLevel(options.logLevel);
    // From the start: a signal during start-up also ends the run through its last step.
    engine::InstallStopSignals();
    game::RegisterGameTypes();
    GameRun run(options);
    if (int code = run.ReadReplay()) return code;
    if (int code = run.OpenStore()) return code;
    if (int code = run.OpenApplication()) return code;
    if (int code = run.InstallHooks()) return code;
    return run.Finish(run.Play());
}

}  // namespace app
