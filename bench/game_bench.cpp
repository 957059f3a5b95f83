// The whole game, headless: start-up to the first main-menu frame, and the CPU and heap
// allocations of each frame while waiting in the menu, while playing a level (the
// character running through pads, traps and coins, with its interface), on the busy
// level, the frame a full-size sphere catches six enemies, and the bot's headless play.
// Drawing is left out here: the render benchmark measures the submission of a frame.
//
// The busy level is the lowest-numbered level with the most enemies, read from the level
// templates (their spawners). Its scene is set by the bench itself, whatever the rules of
// when an enemy may leap: the character stands at its start, alive and in play (its
// health topped up whenever a landing takes it low); one enemy, the nearest, leaps at it
// again and again (the bench starts each leap), one other is kept lying limp (caught again
// whenever it gets up) and the rest stand facing it and never leap. The catch frame is a
// full-size sphere bursting over six enemies spawned close together around it, away from
// the character: the frame that catches them all (each goes limp, its parts slowed and
// pulled in). Each scene checks that it was what it says and stops the run with a message
// naming what was not so.
//
// `--quick` runs every scene once, briefly (make test does, to keep the bench working).
#define ORB_BENCH_COUNT_ALLOCATIONS
#include "BenchUtil.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "game/character/CharCaster.h"
#include "game/character/CharInputController.h"
#include "game/character/CharMovement.h"
#include "game/character/HPBarController.h"
#include "game/core/LevelManager.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemySpawner.h"

namespace {

using bench::FRAME;
using bench::Game;

// Start-up as the program does it: store, assets, the main scene and its first frame.
double StartUpMs(const std::filesystem::path& data) {
    auto parsed = app::ParseCommandLine({"--headless", "--frames", "1", "--log-level", "error", "--data-dir",
                                         data.string(), "--assets", bench::Assets().string()});
    const auto t0 = std::chrono::steady_clock::now();
    if (app::RunGame(parsed.Value()) != 0) throw std::runtime_error("the game did not start");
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

// The enemies each level template places (its spawners), levels 1 to the last template.
std::vector<int> EnemiesPerLevel() {
    int templates = 0;
    {
        Game g(1);
        templates = game::levelManager()->numLevels;
    }
    game::RegisterGameTypes();
    engine::Resources store(bench::Assets());
    std::vector<int> counts;
    for (int n = 1; n <= templates; ++n) {
        engine::Scene scene{1};
        scene.SetAssets(&store);
        scene.SetHeadless(true);
        scene.Instantiate(*store.Load<engine::Template>("Prefabs/Levels/Level" + std::to_string(n)));
        counts.push_back(int(scene.FindComponents<game::EnemySpawner>().size()));
    }
    return counts;
}

// The lowest-numbered level with the most enemies.
int BusiestLevel(const std::vector<int>& counts) {
    return int(std::max_element(counts.begin(), counts.end()) - counts.begin()) + 1;
}

void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

// The busy level's scene, as the comment at the top of the file describes it.
struct BusyLevel {
    int level;
    int expected;
    Game g;
    game::GameplayManager& gm;
    game::Enemy* attacker = nullptr;
    game::Enemy* limp = nullptr;
    int flightFrames = 0;
    int leaps = 0;

    BusyLevel(int level, int enemies) : level(level), expected(enemies), g(level), gm(*game::gameplayManager()) {
        g.Start();
        g.Step(30);  // the spawners have made their enemies
        Require(int(gm.enemies.size()) == expected, Where() + "has " + std::to_string(gm.enemies.size()) +
                                                        " enemies in play, its template places " +
                                                        std::to_string(expected));
        Require(expected >= 3, Where() + "has fewer than three enemies: no busy scene");
        const engine::Vec3 at = Character();
        std::vector<game::Enemy*> byDistance;
        for (const auto& e : gm.enemies) byDistance.push_back(e.Get());
        std::sort(byDistance.begin(), byDistance.end(), [&](game::Enemy* a, game::Enemy* b) {
            return glm::distance(a->Node().Position(), at) < glm::distance(b->Node().Position(), at);
        });
        attacker = byDistance[0];
        limp = byDistance[1];
        // Only the bench starts a leap.
        for (game::Enemy* e : byDistance) e->jumpAttackDistance = 0.0f;
        KeepBusy();
        for (int i = 0; i < 180; ++i) Frame();  // into the rhythm: leaping, lying, facing
    }
    std::string Where() const { return "the busy level (" + std::to_string(level) + ") "; }
    engine::Vec3 Character() const { return gm.player->transform->Position(); }

    // One frame, and the scene set again where the frame moved it on: the limp enemy
    // caught again, the next leap begun, the character's health topped up.
    void Frame() {
        g.Step();
        KeepBusy();
    }
    void KeepBusy() {
        if (!limp->ragdoll->IsLimp()) limp->GetHit();
        if (attacker->state == game::EnemyState::Idle) {
            attacker->StartJumpAttack();
            ++leaps;
        }
        game::HPBarController& bar = *gm.player->movement->charHp;
        if (bar.currentHp < 120) bar.currentHp = 250;
    }

    // After a frame: the scene is still what it says.
    void Check() {
        Require(g.InPlay(), Where() + "is no longer in play");
        Require(gm.player->movement->charHp->currentHp > 0, Where() + "lost its character");
        Require(limp->ragdoll->IsLimp(), Where() + "let its limp enemy stand");
        int attacking = 0;
        const engine::Vec3 at = Character();
        for (const auto& e : gm.enemies) {
            if (e.Get() == attacker || e.Get() == limp) continue;
            attacking += e->state == game::EnemyState::JumpAttack;
            Require(e->state == game::EnemyState::Idle, Where() + "has an enemy that is not standing (state " +
                                                            std::to_string(int(e->state)) + ")");
            const float side = at.x - e->Node().Position().x;
            Require(std::abs(side) < 0.5f || e->Node().Forward().x * side > 0.0f,
                    Where() + "has an enemy that does not face the character");
        }
        Require(attacker->state == game::EnemyState::JumpAttack, Where() + "has no enemy leaping");
        Require(attacking == 0, Where() + "has a second enemy leaping");
        if (!attacker->isPreparingToJumpAttack && g.scene->Tweens().IsTweening(attacker->Node())) ++flightFrames;
        Require(int(gm.enemies.size()) == expected, Where() + "lost an enemy");
    }
};

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"game_first_launch_ms", "game_cold_start_ms", "menu_frame_allocations", "play_frame_us",
                    "play_frame_allocations", "play_allocating_frames_pct", "headless_play_speed_x",
                    "busy_level_enemies", "busy_level_frame_us", "busy_level_frame_allocations",
                    "sphere_catch_frame_us", "sphere_catch_frame_allocations", "autoplay_speed_x",
                    "peak_memory_mb"});
    engine::Log::SetLevel(engine::LogLevel::Error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    try {
        {
            const bench::TempDir folder;
            const std::filesystem::path& data = folder.path;
            bench::Result("game_first_launch_ms", StartUpMs(data), "ms");  // sounds synthesised and cached
            double best = 1e18;
            for (int i = 0; i < bench::Pick(5, 1); ++i) best = std::min(best, StartUpMs(data));
            bench::Result("game_cold_start_ms", best, "ms");
        }
        {
            Game g(1);
            g.Step(120);
            const bench::PerRun menu = bench::Measure(bench::Pick(600, 60), [&] { g.Step(); });
            bench::Result("menu_frame_allocations", menu.allocations, "count");
        }
        {
            // A whole run through a long level with pads and traps: mean CPU per frame, heap
            // allocations per frame (coins picked up make their flying icons), and how much
            // faster than real time a headless run plays.
            Game g(9);
            g.Play();
            int frames = 0, allocating = 0;
            const int most = bench::Pick(60 * 60, 300);
            const bench::PerRun play = bench::Measure(1, [&] {
                while (g.InPlay() && frames < most) {
                    const long long before = bench::AllocCount().load();
                    g.Step();
                    allocating += bench::AllocCount().load() != before;
                    ++frames;
                }
            });
            Require(frames > 0, "level 9 was not in play");
            const double perFrameUs = play.microseconds / frames;
            bench::Result("play_frame_us", perFrameUs, "us");
            bench::Result("play_frame_allocations", play.allocations / frames, "count");
            // Only events allocate (a coin's flying icon, a pad's sparks); running frames do not.
            bench::Result("play_allocating_frames_pct", 100.0 * allocating / frames, "%");
            bench::Result("headless_play_speed_x", 1e6 * FRAME / perFrameUs, "x");
        }
        {
            const std::vector<int> counts = EnemiesPerLevel();
            const int level = BusiestLevel(counts);
            BusyLevel busy(level, counts[size_t(level - 1)]);
            const int frames = bench::Pick(600, 120);
            double us = 0, allocations = 0;
            for (int i = 0; i < frames; ++i) {
                const bench::PerRun one = bench::Measure(1, [&] { busy.Frame(); });
                us += one.microseconds;
                allocations += one.allocations;
                busy.Check();
            }
            Require(busy.flightFrames > 0, busy.Where() + "never had its leaping enemy in the air");
            Require(busy.leaps > 1, busy.Where() + "had only one leap");
            bench::Result("busy_level_enemies", counts[size_t(level - 1)], "enemies");
            bench::Result("busy_level_frame_us", us / frames, "us");
            bench::Result("busy_level_frame_allocations", allocations / frames, "count");
        }
        {
            // The burst of a full-size sphere over six enemies standing close together, in
            // the first level with the character out of their leaps; ten bursts, each in a
            // level of its own.
            double totalUs = 0, totalAllocations = 0;
            const int bursts = bench::Pick(10, 1);
            for (int k = 0; k < bursts; ++k) {
                Game g(1);
                g.Start();
                g.Step(2);
                game::GameplayManager& gm = *game::gameplayManager();
                for (const auto& e : gm.enemies) e->state = game::EnemyState::Win;  // the level's own looks on
                gm.player->transform->SetPosition({7.0f, 0.0f, 0.0f});
                engine::SceneObject& character = *gm.player->gameObject;
                character.GetComponent<game::CharInputController>()->SetEnabled(false);  // the bench holds the stick
                game::CharCaster& caster = *character.GetComponent<game::CharCaster>();
                caster.kirbyAttackStartScale = caster.kirbyAttackMaxScale;  // full size at once
                std::vector<game::Enemy*> six;
                for (int i = 0; i < 6; ++i) {
                    game::Enemy* e =
                        gm.SpawnEnemy(game::EnemyType::DefaultEnemy, {-5.0f + 0.8f * float(i), 0.05f, 0.0f});
                    Require(e != nullptr, "the catch scene could not spawn its enemies");
                    e->jumpAttackDistance = 0.0f;  // they stand and wait for the sphere
                    six.push_back(e);
                }
                g.Step(60);  // set up, popped in, standing
                for (game::Enemy* e : six)
                    Require(e->state == game::EnemyState::Idle, "an enemy of the catch scene is not standing");
                caster.CastTowards(0.0f, 0.0f);
                g.Step();
                Require(static_cast<bool>(caster.activeKirbyAttack), "the catch scene has no sphere");
                caster.activeKirbyAttack->Node().SetPosition({-3.0f, 1.0f, 0.0f});
                const bench::PerRun burst = bench::Measure(1, [&] {
                    caster.EndCasting();
                    g.Step();
                });
                int caught = 0;
                for (game::Enemy* e : six) caught += e->ragdoll->IsLimp();
                Require(caught == 6, "the full sphere caught " + std::to_string(caught) + " of its six enemies");
                Require(gm.player->movement->charHp->currentHp > 0, "the catch scene lost its character");
                totalUs += burst.microseconds;
                totalAllocations += burst.allocations;
            }
            bench::Result("sphere_catch_frame_us", totalUs / bursts, "us");
            bench::Result("sphere_catch_frame_allocations", totalAllocations / bursts, "count");
        }
        {
            // The bot playing from a fresh store for 20,000 headless frames (over five
            // minutes of game time): how much faster than real time.
            const bench::TempDir folder;
            const std::filesystem::path& data = folder.path;
            const int frames = bench::Pick(20000, 1200);
            auto parsed = app::ParseCommandLine({"--headless", "--autoplay", "--frames", std::to_string(frames),
                                                 "--log-level", "error", "--data-dir", data.string(), "--assets",
                                                 bench::Assets().string()});
            const auto t0 = std::chrono::steady_clock::now();
            if (app::RunGame(parsed.Value()) != 0) throw std::runtime_error("the autoplay run failed");
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            bench::Result("autoplay_speed_x", frames * FRAME / seconds, "x");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "game_bench: %s\n", e.what());
        return 1;
    }
    bench::Result("peak_memory_mb", double(bench::PeakResidentKb()) / 1024.0, "MB");
    return run.Finish();
}
