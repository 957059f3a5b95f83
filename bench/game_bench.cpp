// The whole game, headless: start-up to the first main-menu frame, and the CPU and heap
// allocations of each frame while waiting in the menu, while playing a level (the
// character running through pads, traps and coins, with its interface) and on the
// busiest level (eight enemies, two of them attacking, one lying limp), the frame a
// full-size sphere catches six enemies, and the bot's headless play. Drawing is left
// out here: the render benchmark measures the submission of a frame.
#define ORB_BENCH_COUNT_ALLOCATIONS
#include "BenchUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/tween/TweenManager.h"
#include "game/GameTypes.h"
#include "game/character/CharCaster.h"
#include "game/character/CharInputController.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/core/GameplayManager.h"
#include "game/core/KeltoExtensions.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/ResourceLoader.h"
#include "game/enemies/Enemy.h"
#include "game/ui/GUIManager.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;
const std::filesystem::path ASSETS = std::filesystem::path(ORB_SOURCE_DIR) / "assets";

std::filesystem::path FreshDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbcast-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return pattern;
}

// The main scene with a store of its own, the saved level set before it loads.
struct Game {
    std::filesystem::path dir = FreshDir();
    std::unique_ptr<engine::PrefsStore> prefs;
    std::unique_ptr<engine::Resources> assets;
    std::unique_ptr<engine::Scene> scene;

    explicit Game(int level) {
        game::RegisterGameTypes();
        auto opened = engine::PrefsStore::Open(dir);
        if (!opened) throw std::runtime_error(opened.error);
        prefs = std::move(opened.store);
        prefs->SetInt("level", level);
        game::PlayerPreferences::UseStore(prefs.get());
        engine::AnalyticsClient::Reset();
        engine::AnalyticsClient::Configure(dir);
        assets = std::make_unique<engine::Resources>(ASSETS);
        scene = std::make_unique<engine::Scene>(1);
        scene->SetAssets(assets.get());
        scene->SetHeadless(true);
        game::ResourceLoader::Bind(assets.get());
        scene->Instantiate(*assets->Load<engine::Template>("Scenes/Main"));
    }
    ~Game() {
        scene.reset();
        game::ResourceLoader::Bind(nullptr);
        game::PlayerPreferences::UseStore(nullptr);
        engine::AnalyticsClient::Configure({});
        prefs.reset();
        std::filesystem::remove_all(dir);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene->Frame(FRAME);
    }
    // From the menu into the level, holding right as a player would.
    void Play() {
        while (game::uiManager()->guiActiveState != game::UIState::MainMenu ||
               game::uiManager()->_isTransition)
            Step();
        game::gameplayManager()->StartGame();
        scene->Service<engine::Input>().Feed(
            engine::InputEvent::KeyEvent(engine::InputEvent::Kind::KeyDown, engine::Key::D));
        Step();
    }
    bool InPlay() const { return game::gameplayManager()->gameState == game::GameState::InGame; }
};

// Start-up as the program does it: store, assets, the main scene and its first frame.
double StartUpMs(const std::filesystem::path& data) {
    auto parsed = app::ParseCommandLine({"--headless", "--frames", "1", "--log-level", "error", "--data-dir",
                                         data.string(), "--assets", ASSETS.string()});
    const auto t0 = std::chrono::steady_clock::now();
    if (app::RunGame(parsed.options) != 0) throw std::runtime_error("the game did not start");
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MenuFrame(benchmark::State& state) {
    Game g(1);
    g.Step(120);
    for (auto _ : state) g.Step();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayFrame(benchmark::State& state) {
    auto g = std::make_unique<Game>(int(state.range(0)));
    g->Play();
    for (auto _ : state) {
        if (!g->InPlay()) {  // the level was won: play it again
            state.PauseTiming();
            g.reset();  // one game at a time: the managers and the store are process-wide
            g = std::make_unique<Game>(int(state.range(0)));
            g->Play();
            state.ResumeTiming();
        }
        g->Step();
    }
}
BENCHMARK(BM_PlayFrame)->Arg(1)->Arg(9)->Unit(benchmark::kMicrosecond);

double PeakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetLevel(engine::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    {
        const std::filesystem::path data = FreshDir();
        bench::Result("game_first_launch_ms", StartUpMs(data), "ms");  // sounds synthesised and cached
        double best = 1e18;
        for (int i = 0; i < 5; ++i) best = std::min(best, StartUpMs(data));
        bench::Result("game_cold_start_ms", best, "ms");
        std::filesystem::remove_all(data);
    }
    {
        Game g(1);
        g.Step(120);
        const bench::PerRun menu = bench::Measure(600, [&] { g.Step(); });
        bench::Result("menu_frame_allocations", menu.allocations, "count");
    }
    {
        // A whole run through the longest level with pads and traps: mean CPU per frame,
        // heap allocations per frame (coins picked up make their flying icons), and how
        // much faster than real time a headless run plays.
        Game g(9);
        g.Play();
        int frames = 0, allocating = 0;
        const bench::PerRun play = bench::Measure(1, [&] {
            while (g.InPlay() && frames < 60 * 60) {
                const long long before = bench::AllocCount().load();
                g.Step();
                allocating += bench::AllocCount().load() != before;
                ++frames;
            }
        });
        const double perFrameUs = play.microseconds / frames;
        bench::Result("play_frame_us", perFrameUs, "us");
        bench::Result("play_frame_allocations", play.allocations / frames, "count");
        // Only events allocate (a coin's flying icon, a pad's sparks); running frames do not.
        bench::Result("play_allocating_frames_pct", 100.0 * allocating / frames, "%");
        bench::Result("headless_play_speed_x", 1e6 * FRAME / perFrameUs, "x");
    }
    {
        // Level 9's eight enemies with the character standing at the start: the two behind
        // it leap at it again and again, a third is kept lying limp (caught again whenever
        // it gets up), the others stand facing it. The character never falls.
        Game g(9);
        while (game::uiManager()->guiActiveState != game::UIState::MainMenu ||
               game::uiManager()->_isTransition)
            g.Step();
        game::gameplayManager()->StartGame();
        g.Step(30);
        game::GameplayManager& gm = *game::gameplayManager();
        if (gm.enemies.size() != 8) throw std::runtime_error("level 9 should have eight enemies");
        game::Enemy* limp = nullptr;
        for (const auto& e : gm.enemies)
            if (e->Node().Position().x > 3.0f && e->Node().Position().x < 6.0f) limp = e.Get();
        if (!limp) throw std::runtime_error("no enemy on the first ledge");
        auto keepBusy = [&] {
            if (!limp->ragdoll->IsLimp()) limp->GetHit();
            game::HPBarController& bar = *gm.player->movement->charHp;
            if (bar.currentHp < 120) bar.currentHp = 250;
        };
        for (int i = 0; i < 180; ++i) {
            keepBusy();
            g.Step();
        }
        int attacking = 0;
        for (const auto& e : gm.enemies) attacking += e->state == game::EnemyState::JumpAttack;
        const bench::PerRun busy = bench::Measure(600, [&] {
            keepBusy();
            g.Step();
        });
        if (!g.InPlay() || attacking < 2) throw std::runtime_error("the busy level was not busy");
        bench::Result("busy_level_frame_us", busy.microseconds, "us");
        bench::Result("busy_level_frame_allocations", busy.allocations, "count");
    }
    {
        // The burst of a full-size sphere over six enemies standing close together: the
        // frame that catches them all (each goes limp, its parts slowed and pulled in).
        // Ten bursts, each in a level of its own.
        double totalUs = 0, totalAllocations = 0;
        const int bursts = 10;
        for (int k = 0; k < bursts; ++k) {
            Game g(1);
            while (game::uiManager()->guiActiveState != game::UIState::MainMenu ||
                   game::uiManager()->_isTransition)
                g.Step();
            game::gameplayManager()->StartGame();
            g.Step(2);
            game::GameplayManager& gm = *game::gameplayManager();
            for (const auto& e : gm.enemies)
                e->state = game::EnemyState::Win;                   // the level's own one looks on
            gm.player->transform->SetPosition({7.0f, 0.0f, 0.0f});  // out of the six's leaps
            engine::SceneObject& character = *gm.player->gameObject;
            character.GetComponent<game::CharInputController>()->SetEnabled(
                false);  // the bench holds the stick
            game::CharCaster& caster = *character.GetComponent<game::CharCaster>();
            caster.kirbyAttackStartScale = caster.kirbyAttackMaxScale;  // full size at once
            std::vector<game::Enemy*> six;
            for (int i = 0; i < 6; ++i)
                six.push_back(
                    gm.SpawnEnemy(game::EnemyType::DefaultEnemy, {-5.0f + 0.8f * float(i), 0.05f, 0.0f}));
            g.Step(60);  // set up, popped in, standing
            caster.CastTowards(0.0f, 0.0f);
            g.Step();
            caster.activeKirbyAttack->Node().SetPosition({-3.0f, 1.0f, 0.0f});
            const bench::PerRun burst = bench::Measure(1, [&] {
                caster.EndCasting();
                g.Step();
            });
            int caught = 0;
            for (game::Enemy* e : six) caught += e->ragdoll->IsLimp();
            if (caught < 6) throw std::runtime_error("the full sphere caught only " + std::to_string(caught));
            totalUs += burst.microseconds;
            totalAllocations += burst.allocations;
        }
        bench::Result("sphere_catch_frame_us", totalUs / bursts, "us");
        bench::Result("sphere_catch_frame_allocations", totalAllocations / bursts, "count");
    }
    {
        // The bot playing from a fresh store for 20,000 headless frames (over five
        // minutes of game time): how much faster than real time.
        const std::filesystem::path data = FreshDir();
        auto parsed =
            app::ParseCommandLine({"--headless", "--autoplay", "--frames", "20000", "--log-level", "error",
                                   "--data-dir", data.string(), "--assets", ASSETS.string()});
        const auto t0 = std::chrono::steady_clock::now();
        if (app::RunGame(parsed.options) != 0) throw std::runtime_error("the autoplay run failed");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bench::Result("autoplay_speed_x", 20000.0 * FRAME / seconds, "x");
        std::filesystem::remove_all(data);
    }
    bench::Result("peak_memory_mb", PeakMemoryMb(), "MB");
    return 0;
}
