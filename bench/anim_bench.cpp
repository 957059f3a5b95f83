// Animation: the cost of one character's animator per frame on the real rig, with
// cross-fades and events, and the heap allocations of a steady-state frame.
#define ORB_BENCH_COUNT_ALLOCATIONS
#include "BenchUtil.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/GameTypes.h"
#include "game/character/CharAnimator.h"

namespace {

constexpr int CHARACTERS = 40;
constexpr float FRAME = 1.0f / 60.0f;

struct Crowd {
    std::unique_ptr<engine::Resources> assets;
    std::unique_ptr<engine::Scene> scene;
    std::vector<game::CharAnimator*> characters;

    Crowd() {
        game::RegisterGameTypes();
        assets = std::make_unique<engine::Resources>(std::filesystem::path(ORB_SOURCE_DIR) / "assets");
        scene = std::make_unique<engine::Scene>(3);
        scene->SetAssets(assets.get());
        auto tpl = assets->Load<engine::Template>("Prefabs/Characters/Humanoid");
        for (int i = 0; i < CHARACTERS; ++i) {
            auto& o = scene->Instantiate(*tpl, engine::Vec3(float(i) * 2.0f, 0, 0), engine::QuatIdentity());
            characters.push_back(o.GetComponent<game::CharAnimator>());
        }
    }
    // Switches every character between running and standing now and then, so that
    // fades and transitions are part of the cost.
    void Frame(int n) {
        for (size_t i = 0; i < characters.size(); ++i) {
            bool run = ((n + int(i) * 7) / 45) % 2 == 0;
            characters[i]->SetAnimation(run ? game::AnimationType::Run : game::AnimationType::Idle, -1, true,
                                        true, false);
        }
        scene->Frame(FRAME);
    }
};

void BM_AnimateCrowd(benchmark::State& state) {
    Crowd crowd;
    int n = 0;
    for (int i = 0; i < 120; ++i) crowd.Frame(n++);
    for (auto _ : state) crowd.Frame(n++);
}
BENCHMARK(BM_AnimateCrowd)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"anim_frame_us_per_character", "anim_frame_allocations"});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Crowd crowd;
    int n = 0;
    for (int i = 0; i < 240; ++i) crowd.Frame(n++);  // every character has run and stood
    const bench::PerRun frame = bench::Measure(600, [&] { crowd.Frame(n++); });
    bench::Result("anim_frame_us_per_character", frame.microseconds / double(CHARACTERS), "us");
    bench::Result("anim_frame_allocations", frame.allocations, "count");
    return run.Finish();
}
