// Interface: layout and batching of the shop screen (60 cells, each a framed picture,
// an icon, a coin and two texts) per frame, and the font atlas bake at start-up.
#define ORB_BENCH_COUNT_ALLOCATIONS
#include "BenchUtil.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/core/Format.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* SCREEN = R"({"name": "Shop", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
  "children": [{"name": "Grid", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]},
      {"type": "GridLayout", "cellSize": [195, 122], "spacing": [17.5, 12], "columns": 3,
       "childAlignment": "UpperCenter"}]}]})";

struct ShopScreen {
    engine::Resources res{std::filesystem::path(ORB_SOURCE_DIR) / "assets"};
    engine::Scene scene;
    std::vector<engine::ui::Text*> prices;
    ShopScreen() {
        game::RegisterGameTypes();
        scene.SetAssets(&res);
        auto cell = res.Load<engine::Template>("Prefabs/UITest/ShopCell");
        engine::LoadContext ctx;
        // The screen itself is built from text so the bench needs no extra asset.
        auto path = std::filesystem::temp_directory_path() / "orbcast-ui-bench";
        std::filesystem::create_directories(path / "Prefabs");
        {
            FILE* f = std::fopen((path / "Prefabs/Shop.prefab.json").string().c_str(), "wb");
            std::fputs(SCREEN, f);
            std::fclose(f);
        }
        engine::Resources local(path);
        auto& root = scene.Instantiate(*local.Load<engine::Template>("Prefabs/Shop"));
        auto* grid = root.Find("Grid");
        for (int i = 0; i < 60; ++i) {
            auto& c = scene.Instantiate(*cell, grid);
            prices.push_back(c.Find("Price")->GetComponent<engine::ui::Text>());
            prices.back()->SetText(engine::Format("{},000", i + 1));
        }
        std::filesystem::remove_all(path);
        for (int i = 0; i < 3; ++i) Frame(i);
    }
    // One frame of interface work: layout, then the draw list. One price changes each
    // frame, as a counter or a purchase would.
    size_t Frame(int i, bool change = true) {
        auto& ui = engine::ui::UiSystem::Of(scene);
        if (change) prices[size_t(i) % prices.size()]->SetText(engine::Format("{},{}00", i % 97, i % 10));
        ui.UpdateLayout();
        return ui.BuildDrawList().vertices.size();
    }
};

void BM_ShopGrid60Frame(benchmark::State& state) {
    ShopScreen s;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.Frame(++i));
}
BENCHMARK(BM_ShopGrid60Frame)->Unit(benchmark::kMicrosecond);

// The interface font as the game loads it at start-up ("Fonts/Main" read from the
// store), and its distance atlas baked as the first text drawn bakes it.
double LoadMainFontMs() {
    engine::Resources res(std::filesystem::path(ORB_SOURCE_DIR) / "assets");
    auto t0 = Clock::now();
    auto font = res.Load<engine::Font>("Fonts/Main");
    benchmark::DoNotOptimize(font->Atlas().get());  // baked when first asked for
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_FontAtlasBake(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadMainFontMs());
}
BENCHMARK(BM_FontAtlasBake)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::Run run(argc, argv,
                   {"ui_grid60_vertices", "ui_grid60_allocs_per_frame", "ui_grid60_allocs_unchanged_frame", "ui_grid60_frame_ms", "text_atlas_bake_ms"});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Headline figures measured directly: the best of a few rounds.
    ShopScreen s;
    double frameMs = 1e18;
    long long before = bench::AllocCount().load();
    const int frames = 200;
    size_t vertices = 0;
    for (int round = 0; round < bench::Pick(5, 1); ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i) vertices = s.Frame(round * frames + i);
        frameMs =
            std::min(frameMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames);
    }
    double allocsPerFrame = double(bench::AllocCount().load() - before) / (5.0 * frames);
    // With nothing changing, a frame allocates nothing.
    before = bench::AllocCount().load();
    for (int i = 0; i < frames; ++i) s.Frame(i, false);
    double allocsStill = double(bench::AllocCount().load() - before) / frames;
    double bakeMs = 1e18;
    for (int round = 0; round < bench::Pick(5, 1); ++round) bakeMs = std::min(bakeMs, LoadMainFontMs());
    bench::Result("ui_grid60_vertices", double(vertices), "count");
    bench::Result("ui_grid60_allocs_per_frame", allocsPerFrame, "count");
    bench::Result("ui_grid60_allocs_unchanged_frame", allocsStill, "count");
    bench::Result("ui_grid60_frame_ms", frameMs, "ms");
    bench::Result("text_atlas_bake_ms", bakeMs, "ms");
    return run.Finish();
}
